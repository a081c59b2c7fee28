/*
 * Checks rx::dashToWire: the name before the first dash passes through, and each dash-separated
 * hexadecimal field becomes a decimal value behind the next of the letters A, N, D, E, F, G.
 */
#include "link/pccommand.h"

#include <gtest/gtest.h>

struct WireCase {
    const char *dash;
    const char *wire;
};

class DashToWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(DashToWire, EncodesFieldsBehindTheirLetters)
{
    EXPECT_EQ(rx::dashToWire(QString::fromLatin1(GetParam().dash)), QString::fromLatin1(GetParam().wire));
}

// "OWIR--" shows that empty fields read as 0, and the X case shows that fields past the sixth
// letter are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DashToWire,
    ::testing::Values(WireCase{"OWIR-00-00", "OWIRA=0N=0"}, WireCase{"EGR", "EGR"},
                      WireCase{"OWIW-30-0-33", "OWIWA=48N=0D=51"}, WireCase{"OWIR-80-03", "OWIRA=128N=3"},
                      WireCase{"OWIW-A1-1-4B-08", "OWIWA=161N=1D=75E=8"}, WireCase{"OWIW-a5-0-ff", "OWIWA=165N=0D=255"},
                      WireCase{"OWIR--", "OWIRA=0N=0"}, WireCase{"X-1-2-3-4-5-6-7-8", "XA=1N=2D=3E=4F=5G=6"},
                      WireCase{"OWIW-F0-3-1-2-3-4", "OWIWA=240N=3D=1E=2F=3G=4"}));
