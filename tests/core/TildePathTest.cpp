/*
 * Checks how abbreviateHome shortens a path for display, using a table of paths and home folders.
 * The home must match whole folder names from the start of the path, a trailing slash on either
 * one makes no difference, and a home of "/" shortens nothing.
 */
#include "core/TildePath.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TildePath, OnlyTheHomeFolderAndPathsBelowItBecomeTilde) {
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/ann", "/home/ann", "~"},
        {"/home/ann/", "/home/ann", "~"},
        {"/home/ann/Desktop/Shot.png", "/home/ann", "~/Desktop/Shot.png"},
        {"/home/ann/Desktop/Shot.png", "/home/ann/", "~/Desktop/Shot.png"},
        {"/home/annex/Shot.png", "/home/ann", "/home/annex/Shot.png"},
        {"/home/ann2", "/home/ann", "/home/ann2"},
        {"/srv/home/ann/Shot.png", "/home/ann", "/srv/home/ann/Shot.png"},
        {"/tmp/Shot.png", "/", "/tmp/Shot.png"},
        {"/tmp/Shot.png", "", "/tmp/Shot.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(abbreviateHome(c.path, c.home), c.shown) << c.path << " in " << c.home;
}

} // namespace
} // namespace kv
