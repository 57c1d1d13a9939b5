// Word value readers: decimal-point scaling by UNIT, value ends, integer words, the
// least-increment rounding, and values that do not fit the value buffer.
#include <gtest/gtest.h>

#include <string>

#include "defs/ctl.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"
#include "nc_harness.h"

namespace {

TEST(NcWords, ValueScalingFollowsUnitAndDecimalPoint)
{
    struct Case { int unit; int decimal_mode; const char* text; double want; int mode_after; };
    // In mode 0 a value without a point is divided by the unit (1234 / 1000 = 1.234, 15 / 10000 =
    // 0.0015) and the mode becomes 1; a point keeps the value as written and the mode becomes 2.
    // Mode 3 takes 1234 unscaled and stays 3.
    const Case cases[] = {
        {1000, 0, "1234", 1.234, 1},
        {1000, 0, "1234.", 1234.0, 2},
        {1000, 3, "1234", 1234.0, 3},
        {10000, 0, "15", 0.0015, 1},
        {1000, 0, "-5(", -0.005, 1},
        {1000, 0, "2.5Y", 2.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nc_test_defaults();
        g_least_increment = c.unit;
        g_decimal_mode = c.decimal_mode;
        int cur = 0;
        double v = 0.0;
        nc_read_value(&cur, c.text, &v);
        EXPECT_DOUBLE_EQ(c.want, v);
        EXPECT_EQ(c.mode_after, g_decimal_mode);
        // The cursor rests on the character that ended the value, which for "1234" is the
        // terminating null, so that has to count as an end too.
        EXPECT_TRUE(nc_is_value_end(c.text[cur]));
    }
}

TEST(NcWords, ReadersStopWhereTheirRuleSays)
{
    nc_test_defaults();
    int cur = 0;
    double v = 0.0;
    const char* text = "12 X5";
    nc_read_word(&cur, text, &v);
    EXPECT_EQ(2, cur);
    EXPECT_DOUBLE_EQ(12.0, v);

    cur = 0;
    // Unlike the reader above, this one leaves the cursor where it was, so its caller has to move
    // on by itself.
    nc_read_value_1000b(&cur, "2000Y", &v);
    EXPECT_EQ(0, cur);
    EXPECT_DOUBLE_EQ(2.0, v);

    int n = 0;
    const char* block = "GX10.\n";
    // The cursor starts behind the G, where X stands in place of a digit. The result 0 looks the
    // same as a written 0; only nc_value_was_empty tells them apart.
    cur = 1;
    nc_read_word_int(&cur, block, &n);
    EXPECT_EQ(0, n);
    EXPECT_EQ(6, cur);  // an empty integer passes over the rest of the block
    EXPECT_TRUE(nc_value_was_empty());
}

TEST(NcWords, RoundIncrementIsHalfAwayFromZero)
{
    nc_test_defaults();
    EXPECT_EQ(0, nc_round_increment(0.0004));
    EXPECT_EQ(1, nc_round_increment(0.0005));
    // Halves go away from zero on both sides: 0.0005 is half of a 0.001 step and gives 1, its
    // negative gives -1.
    EXPECT_EQ(-1, nc_round_increment(-0.0005));
    EXPECT_EQ(0, nc_round_increment(0.0));
    // Converting a double beyond the int range is undefined in C++, so the value must be limited
    // before the cast.
    EXPECT_EQ(2147483647, nc_round_increment(1e300));
}

TEST(NcWords, OverlongAndHugeValuesAreBoundedAndReported)
{
    nc_test_defaults();
    nc_reset();
    std::string text = "1" + std::string(300, '0') + ".5X";
    int cur = 0;
    double v = 0.0;
    nc_read_value(&cur, text.c_str(), &v);
    // The cursor must reach the X although the digits do not fit the buffer; stopping earlier
    // would leave digits to be read as the next word.
    EXPECT_EQ(static_cast<int>(text.size()) - 1, cur);
    EXPECT_GE(g_nc_warning_count, 1);

    // 401 nines exceed even the range of a double, so the integer reader has to stop at the
    // largest int.
    std::string huge = "9" + std::string(400, '9');
    cur = 0;
    int n = 0;
    nc_read_word_int(&cur, huge.c_str(), &n);
    EXPECT_EQ(2147483647, n);
}

}  // namespace
