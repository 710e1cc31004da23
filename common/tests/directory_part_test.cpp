/*
 * Holds DirectoryPart to a table of paths: the cut falls behind the last '/', so "/a//b" keeps
 * both slashes and "/a/b/" comes back whole.
 */
#include "common/directory_part.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::u16string path;
    std::u16string directory;
};

TEST(DirectoryPart, CutsAfterTheLastSeparator) {
    const Case cases[] = {
        {u"/opt/velmo/Velmo", u"/opt/velmo/"},
        {u"/Velmo", u"/"},
        {u"/a/b/", u"/a/b/"},
        {u"/a//b", u"/a//"},
        {u"Velmo", u"V"},
        {u"/", u"/"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryPart(c.path), c.directory);
    }
}

} // namespace
