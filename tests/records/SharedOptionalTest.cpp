// A history entry's capture file lives in a shared block: copies of an entry share it until one of
// them changes it, and the field compares and reads like the std::optional it stands in for.
#include "records/WatchEvent.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(SharedOptional, CopiesShareUntilOneChangesAndCompareByValue) {
    WatchEvent a;
    EXPECT_FALSE(a.captureFile);
    EXPECT_EQ(a.captureFile, std::nullopt);

    CaptureFile f;
    f.path = QStringLiteral("/home/me/Shot.png");
    a.captureFile = f;
    WatchEvent b = a;
    EXPECT_EQ(&*std::as_const(a).captureFile, &*std::as_const(b).captureFile) << "a copy shares the block";

    b.captureFile->path = QStringLiteral("/home/me/Other.png");
    EXPECT_EQ(a.captureFile->path, QStringLiteral("/home/me/Shot.png")) << "changing the copy leaves the original";
    EXPECT_NE(a, b);
    b.captureFile->path = f.path;
    EXPECT_EQ(a, b) << "equal values in different blocks are equal";
    EXPECT_EQ(a.captureFile, f);
    EXPECT_EQ(a.captureFile, std::optional<CaptureFile>(f));

    b.captureFile.reset();
    EXPECT_NE(a, b);
    EXPECT_EQ(b.captureFile, std::optional<CaptureFile>());
    EXPECT_THROW((void)b.captureFile.value(), std::bad_optional_access);
}

} // namespace
