// Folders opened below a root without following links: by openat2 and by the component walk.
#include "platform/BeneathRoot.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

using namespace kv;
using namespace kv::test;
namespace fs = std::filesystem;

namespace {

using Open = UniqueFd (*)(int, std::string_view, int, int*);

// The parameter is the function under test, so both ways of opening face the same tree and must
// give the same errors. The members depend on their order: base needs tmp, and root needs base.
struct BeneathRoot : ::testing::TestWithParam<Open> {
    TempDir tmp;
    // Resolves links in the temporary folder's own path, so that the only links in play are the
    // two made in SetUp.
    std::string base = fs::canonical(tmp.path().toStdString()).string();
    std::string root = base + "/root";
    UniqueFd rootFd;
    void SetUp() override {
        fs::create_directories(root + "/a/b");
        fs::create_directories(base + "/outside/b");
        // One link leaves the root and the other stays inside it. Both must be refused: the rule
        // is about links as such, not only about where they lead.
        fs::create_directory_symlink(base + "/outside", root + "/link");
        fs::create_directory_symlink(root + "/a", root + "/a/self");
        FILE* f = std::fopen((root + "/a/file").c_str(), "w");
        std::fclose(f);
        rootFd = openRootFolder(root);
        ASSERT_TRUE(rootFd);
    }
    ino_t inodeOf(int fd) const {
        struct stat st {};
        ::fstat(fd, &st);
        return st.st_ino;
    }
};

} // namespace

TEST_P(BeneathRoot, OpensFoldersBelowTheRootAndNothingThroughALink) {
    // A link in the middle of the path gives ELOOP. "../root/a" gives EXDEV although it would end
    // up inside the root again, and doubled or trailing slashes do no harm.
    struct Case {
        const char* relative;
        int error; // 0: opens the folder at root/<relative>
    };
    // A link as the last component is no folder to O_DIRECTORY | O_NOFOLLOW: ENOTDIR.
    const Case cases[] = {
        {"", 0},              {"a", 0},          {"a/b", 0},          {"a//b/", 0},
        {"link", ENOTDIR},    {"link/b", ELOOP}, {"a/self", ENOTDIR}, {"a/self/b", ELOOP},
        {"../root/a", EXDEV}, {"missing", ENOENT}, {"a/file", ENOTDIR}, {"a/file/x", ENOTDIR},
    };
    for (const Case& c : cases) {
        for (int flags : {O_PATH, O_RDONLY}) {
            // Starts at a value no case expects, so success must write 0 explicitly.
            int err = -1;
            const UniqueFd fd = GetParam()(rootFd.get(), c.relative, flags, &err);
            EXPECT_EQ(err, c.error) << "'" << c.relative << "'";
            EXPECT_EQ(bool(fd), c.error == 0) << "'" << c.relative << "'";
            if (fd) {
                struct stat st {};
                ASSERT_EQ(::stat((root + "/" + c.relative).c_str(), &st), 0);
                EXPECT_EQ(inodeOf(fd.get()), st.st_ino) << "'" << c.relative << "'";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, BeneathRoot, ::testing::Values(&openBeneath, &openBeneathByComponents));

TEST(BeneathRootPaths, RelativeToTheRoot) {
    // The root itself becomes the empty path, which the openers above accept as the root folder.
    EXPECT_EQ(relativeTo("/r", "/r"), "");
    EXPECT_EQ(relativeTo("/r", "/r/a/b"), "a/b");
    EXPECT_EQ(relativeTo("/", "/a"), "a");
    EXPECT_EQ(descriptorPath(7), "/proc/self/fd/7");
}
