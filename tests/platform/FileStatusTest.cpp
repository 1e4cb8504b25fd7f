/*
 * Checks on real temporary files what fileStatus tells about type, size, times and identity, and
 * how readScreenCaptureTag reads one extended attribute. Failures are compared by errno value. The
 * folder's file system has to keep birth times and accept user attributes, or the tests fail.
 */
#include "platform/FileStatus.h"
#include "platform/ScreenCaptureTag.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

using namespace kv;
using namespace kv::test;
namespace fs = std::filesystem;

namespace {
void writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}
} // namespace

TEST(FileStatus, IdentitySurvivesARenameAndChangesWhenThePathIsReplaced) {
    TempDir tmp;
    const std::string a = tmp.path().toStdString() + "/a.png", b = tmp.path().toStdString() + "/b.png";
    writeFile(a, "12345");
    const auto first = fileStatus(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, FileStatus::Type::regular);
    EXPECT_EQ(first->size, 5);
    ASSERT_TRUE(first->created) << "the build folder's file system keeps birth times";
    ASSERT_TRUE(first->modified);
    // Three colons mean four fields in the identity.
    EXPECT_EQ(std::count(first->identity.begin(), first->identity.end(), ':'), 3);

    fs::rename(a, b);
    EXPECT_EQ(fileStatus(b)->identity, first->identity);
    // The first file still exists as b, so its inode number is taken and the new a cannot be given
    // the same one.
    writeFile(a, "new");
    EXPECT_NE(fileStatus(a)->identity, first->identity);
}

TEST(FileStatus, LinksAreNotFollowedAndFailuresCarryErrno) {
    TempDir tmp;
    const std::string link = tmp.path().toStdString() + "/link";
    ::symlink(tmp.path().toStdString().c_str(), link.c_str());
    // The link points to a folder, so a lookup that followed it would answer directory.
    EXPECT_EQ(fileStatus(link)->type, FileStatus::Type::symlink);
    EXPECT_EQ(fileStatus(tmp.path().toStdString())->type, FileStatus::Type::directory);
    int err = 0;
    EXPECT_FALSE(fileStatus(tmp.path().toStdString() + "/none", &err));
    EXPECT_EQ(err, ENOENT);
}

TEST(ScreenCaptureTag, ReadsTheUserNamespaceAttributeUpTo256Bytes) {
    TempDir tmp;
    const std::string f = tmp.path().toStdString() + "/shot.png";
    writeFile(f, "x");
    EXPECT_EQ(readScreenCaptureTag(f).error, ENODATA);
    ASSERT_EQ(::setxattr(f.c_str(), kScreenCaptureTagAttribute, "abc", 3, 0), 0) << "user xattrs on the build folder";
    EXPECT_EQ(readScreenCaptureTag(f).value, QByteArray("abc"));
    // 300 bytes exceed the 256 that are read, so the answer is ERANGE and not a shortened value.
    // The setxattr below replaces "abc", as flags of 0 allow both creating and replacing.
    const std::string big(300, 'x');
    ASSERT_EQ(::setxattr(f.c_str(), kScreenCaptureTagAttribute, big.data(), big.size(), 0), 0);
    EXPECT_EQ(readScreenCaptureTag(f).error, ERANGE);
}
