// The device against clients that misbehave or simply ask too much: what one
// connection may cost it, and that everyone else is served meanwhile.
#include "device/automation/automation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace ce::wire;
using automation::TestDevice;
using automation::WindowState;

std::string Program(const char* name) {
    return ExecutableDirectory() + "/" + name;
}

struct CtlRun {
    int status = -1;
    std::string out;
};
CtlRun Ctl(const std::string& socket, const std::string& args) {
    CtlRun r;
    const std::string cmd = Program("ce-ctl") + " --socket " + socket + " " + args + " 2>&1";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class DeviceHardening : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    void Start(const automation::DeviceStartOptions& options) {
        std::string error;
        device_ = TestDevice::Start(options, &error);
        ASSERT_TRUE(device_) << error;
    }
    automation::Session& s() { return device_->session(); }

    // A program connection played by hand.
    std::unique_ptr<DeviceConnection> Program() {
        return DeviceConnection::Connect(device_->socketPath(), Role::Program);
    }
    static bool CreateWindow(DeviceConnection& c, int index, const char16_t* className, RECT r) {
        CreateTopLevelFields f;
        f.hwnd = (static_cast<std::uint64_t>(c.connectionId()) << 16) |
                 (static_cast<std::uint64_t>(index) << 1);
        f.rect = {r.left, r.top, r.right, r.bottom};
        f.className.assign(className);
        auto reply = c.Request<Kind::CreateTopLevel>(f);
        return reply && reply->frame.As<SurfaceFields>().ok;
    }

    std::unique_ptr<TestDevice> device_;
};

TEST_F(DeviceHardening, ThreeHundredTopLevelWindowsAreAllListed) {
    auto program = Program();
    ASSERT_TRUE(program);
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE(CreateWindow(*program, i, u"MANY", {i % 200, 30, i % 200 + 4, 34})) << i;

    CtlRun list = Ctl(device_->socketPath(), "windows");
    EXPECT_EQ(list.status, 0) << list.out.substr(0, 400);
    EXPECT_EQ(Count(list.out, "\"class\":\"MANY\""), 300);

    int many = 0;
    for (const automation::WindowEntry& w : s().Windows())
        many += w.className == u"MANY";
    EXPECT_EQ(many, 300);
    // Nor does a wait for one of them to go end as if it had.
    EXPECT_EQ(Ctl(device_->socketPath(), "wait-window MANY --gone --timeout 200").status, 1);
    EXPECT_TRUE(program->alive()) << "the program with many windows was not dropped";
}

} // namespace
