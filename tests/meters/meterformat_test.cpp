/*
 * Checks how meter replies are formatted: voltmeterDisplay and ammeterDisplay each turn a reply
 * into the field text and a live text that carries its unit.
 */
#include "meters/meterformat.h"

#include <gtest/gtest.h>

using namespace rx::meters;

TEST(MeterFormat, VoltmeterShowsThreeDecimalsAndKeepsTextsThatAreNoNumber)
{
    // Numbers are trimmed and rounded to three decimals, and -0.0001 shows as 0.000 rather than
    // -0.000; other text stays as it is, and only "Err" gets no unit, as "OK" becoming "OKV"
    // shows.
    const std::tuple<const char *, const char *, const char *> cases[] = {{"4.5", "4.500", "4.500V"},
                                                                          {"4.5004", "4.500", "4.500V"},
                                                                          {"12.3456", "12.346", "12.346V"},
                                                                          {"0", "0.000", "0.000V"},
                                                                          {"-0.0001", "0.000", "0.000V"},
                                                                          {"-1.25", "-1.250", "-1.250V"},
                                                                          {"Err", "Err", "Err"},
                                                                          {"OK", "OK", "OKV"},
                                                                          {" 2 ", "2.000", "2.000V"}};
    for (const auto &[reply, field, live] : cases) {
        const MeterDisplay d = voltmeterDisplay(QString::fromLatin1(reply));
        EXPECT_EQ(d.field, QString::fromLatin1(field)) << reply;
        EXPECT_EQ(d.live, QString::fromLatin1(live)) << reply;
    }
}

// The limits are tested on the value the adapter sent, before rounding: a
// value just above a limit whose rounded text sits on the limit is above it.
TEST(MeterFormat, AmmeterShowsZeroAtOrBelowATenthOfAMilliampAndErrAboveThirty)
{
    // Replies at or below 0.01, and negative ones, show 0.000, and replies above 30 show err.
    // 29.9996 is not above 30, so it rounds to 30.000 and is shown, while 30.00001 is err.
    // Non-numbers such as nan keep their text.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"0.008", "0.000", "0.000mA"},  {"0.01", "0.000", "0.000mA"},
        {"0.0104", "0.010", "0.010mA"}, {"0.0100001", "0.010", "0.010mA"},
        {"0.011", "0.011", "0.011mA"},  {"12.3456", "12.346", "12.346mA"},
        {"30", "30.000", "30.000mA"},   {"29.9996", "30.000", "30.000mA"},
        {"30.0004", "err", "errmA"},    {"30.00001", "err", "errmA"},
        {"31.2", "err", "errmA"},       {"-3", "0.000", "0.000mA"},
        {"Err", "Err", "Err"},          {"nan", "nan", "nanmA"}};
    for (const auto &[reply, field, live] : cases) {
        const MeterDisplay d = ammeterDisplay(QString::fromLatin1(reply));
        EXPECT_EQ(d.field, QString::fromLatin1(field)) << reply;
        EXPECT_EQ(d.live, QString::fromLatin1(live)) << reply;
    }
}
