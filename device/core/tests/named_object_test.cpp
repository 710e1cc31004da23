// Named objects on the device: who holds a name, and when it is free again.

#include "device/core/device.h"

#include <gtest/gtest.h>

namespace {

struct Quiet final : device::ConnectionSink {
    bool Deliver(const ce::Event&) override { return true; }
};

TEST(NamedObjects, ANameIsTakenWhileAnyConnectionHoldsItOpen) {
    device::Device dev;
    Quiet sinkA, sinkB;
    const std::uint32_t a = dev.Connect(&sinkA, 1), b = dev.Connect(&sinkB, 2);
    enum Step { OpenA, OpenB, CloseA, CloseB, GoneB };
    struct Case {
        Step step;
        bool free; // what an open says, or after a close or a disconnect, whether the name is free
    };
    const Case cases[] = {
        {OpenA, true},   // the first claim
        {OpenB, false},  // another program's is told it was taken
        {OpenA, false},  // and so is the same program's second
        {CloseA, false}, // A still holds it once, B too
        {CloseA, false}, // B still does
        {GoneB, true},   // B's going gives it up with its program
        {OpenB, true},   // (a new connection, not the one that went)
    };
    std::uint32_t bNow = b;
    Quiet sinkC;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        switch (c.step) {
        case OpenA:
            EXPECT_EQ(dev.OpenNamedObject(a, u"one"), c.free) << i;
            break;
        case OpenB:
            EXPECT_EQ(dev.OpenNamedObject(bNow, u"one"), c.free) << i;
            break;
        case CloseA:
        case CloseB:
            dev.CloseNamedObject(c.step == CloseA ? a : bNow, u"one");
            break;
        case GoneB:
            dev.Disconnect(bNow);
            bNow = dev.Connect(&sinkC, 3);
            break;
        }
        if (c.step == CloseA || c.step == CloseB || c.step == GoneB) {
            // Whether it is free shows in what the next open of a bystander is told.
            const std::uint32_t probe = dev.Connect(&sinkC, 4);
            EXPECT_EQ(dev.OpenNamedObject(probe, u"one"), c.free) << i;
            dev.Disconnect(probe);
        }
    }
    // Names are told apart exactly.
    EXPECT_TRUE(dev.OpenNamedObject(a, u"One"));
    EXPECT_TRUE(dev.OpenNamedObject(a, u"one "));
}

} // namespace
