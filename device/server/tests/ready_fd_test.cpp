// The descriptor a program hands the device it starts, to learn that the
// device listens.
#include "device/server/options.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace device;

// Both spellings of the option must give back the number of the pipe's write end. Its read end is
// already closed by then, so the check must not depend on a reader.
TEST(ServerArgs, TheReadinessDescriptorMustBeAnOpenPipeNotAStandardStream) {
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    const std::string open = std::to_string(p[1]);
    ::close(p[0]);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--ready-fd", open},
                                                 std::vector<std::string>{"--ready-fd=" + open}}) {
        auto parsed = ParseServerArgs(args);
        ASSERT_TRUE(parsed.args) << parsed.error;
        EXPECT_EQ(parsed.args->readyFd, p[1]);
    }
    EXPECT_EQ(ParseServerArgs({}).args->readyFd, -1) << "nobody waits";
    ::close(p[1]);
    for (const char* bad : {"0", "1", "2", "x", "", "-4", "1000000"}) {
        auto parsed = ParseServerArgs({"--ready-fd", bad});
        EXPECT_FALSE(parsed.args) << bad;
    }
    // The same number passed above while it was open, so the parser has to look at the descriptor
    // itself and not just at the digits.
    EXPECT_FALSE(ParseServerArgs({"--ready-fd", open}).args) << "closed by now";
}

// Both ends of the range, 0 and 60000, are accepted and 60001 is the first value refused; without
// the option the wait is 250.
TEST(ServerArgs, TheFirstFrameWaitIsMillisecondsUpToAMinute) {
    EXPECT_EQ(ParseServerArgs({}).args->firstFrameMs, 250);
    EXPECT_EQ(ParseServerArgs({"--first-frame-ms", "0"}).args->firstFrameMs, 0);
    EXPECT_EQ(ParseServerArgs({"--first-frame-ms=60000"}).args->firstFrameMs, 60000);
    for (const char* bad : {"60001", "-1", "x", "", "999999"})
        EXPECT_FALSE(ParseServerArgs({"--first-frame-ms", bad}).args) << bad;
}

} // namespace
