/*
 * Reads the number behind an address letter in three steps shared by the readers: find where the
 * value ends, copy it into a bounded buffer, convert it. They differ in what ends the value, how a
 * number without a point is scaled and whether the cursor moves. Each read overwrites one shared
 * empty flag, so nc_value_was_empty has to be asked before the next read.
 */
#include "nc/nc_words.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "nc/nc_state.h"

static bool s_value_empty = false;

bool nc_value_was_empty() { return s_value_empty; }

bool nc_is_value_end(char c)
{
    // E is a letter like the others here, so "1E3" ends after the 1.
    return c == 0 || c == '(' || c == '\n' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static int value_end(const char* text, int cur)
{
    int i = cur;
    while (!nc_is_value_end(text[i]))
        i++;
    return i;
}

// Copies text[from, to) into buf (at most NC_VALUE_MAX characters); a longer value is
// reported and only its first characters are converted.
static void copy_value(const char* text, int from, int to, char* buf)
{
    int len = to - from;
    if (len > NC_VALUE_MAX) {
        nc_warn(lang_text("value longer than %d characters", "%d 文字を超える値です"), NC_VALUE_MAX);
        len = NC_VALUE_MAX;
    }
    std::memcpy(buf, text + from, static_cast<size_t>(len));
    buf[len] = 0;
    s_value_empty = true;
    for (int i = 0; i < len; i++)
        if (buf[i] >= '0' && buf[i] <= '9') {
            // One digit clears the flag for now; convert sets it again for text such as "#1",
            // which has a digit but does not begin with a number.
            s_value_empty = false;
            break;
        }
}

// A value that does not begin with a number ("#1", "[#1+2]", "=5") counts as empty: taking
// it as 0 would move the axis to 0 without a word of warning.
static double convert(const char* buf)
{
    char* end;
    double v = std::strtod(buf, &end);
    if (end == buf) {
        s_value_empty = true;
        return 0.0;
    }
    // strtod returns infinity on overflow and also accepts words such as "INF" and "NAN".
    if (!std::isfinite(v)) {
        nc_warn(lang_text("value out of range", "値が範囲外です"));
        v = 0.0;
    }
    return v;
}

double nc_read_value(int* cur, const char* text, double* out)
{
    char buf[NC_VALUE_MAX + 1];
    int end = value_end(text, *cur);
    copy_value(text, *cur, end, buf);
    double v = convert(buf);
    bool point = std::strchr(buf, '.') != nullptr;
    if (g_decimal_mode != 3) {
        // With an increment of 1000, "12500" and "12.5" both give 12.5; the mode records which
        // form was written.
        if (!point && g_least_increment > 0)
            v /= g_least_increment;
        g_decimal_mode = point ? 2 : 1;
    }
    *cur = end;
    *out = v;
    return v;
}

static double read_div(int* cur, const char* text, double divisor, double* out)
{
    char buf[NC_VALUE_MAX + 1];
    copy_value(text, *cur, value_end(text, *cur), buf);
    double v = convert(buf);
    // The test for a point ignores g_decimal_mode, and a zero divisor leaves the number as
    // written.
    if (!std::strchr(buf, '.') && divisor != 0.0)
        v /= divisor;
    *out = v;
    return v;
}

double nc_read_value_div(int* cur, const char* text, int divisor, double* out)
{
    return read_div(cur, text, divisor, out);
}

double nc_read_value_1000b(int* cur, const char* text, double* out)
{
    return read_div(cur, text, 1000.0, out);
}

double nc_read_word(int* cur, const char* text, double* out)
{
    const char* rest = text + *cur;
    const char* stop = std::strpbrk(rest, " \t");
    if (!stop)
        stop = std::strchr(rest, ';');
    // With a blank, tab or ";" ahead, letters no longer end the value, so "1E3 " reads as 1000
    // here.
    int end = stop ? static_cast<int>(stop - text) : value_end(text, *cur);
    char buf[NC_VALUE_MAX + 1];
    copy_value(text, *cur, end, buf);
    *out = convert(buf);
    *cur = end;
    return *out;
}

int nc_read_word_int(int* cur, const char* text, int* out)
{
    int end = value_end(text, *cur);
    char buf[NC_VALUE_MAX + 1];
    copy_value(text, *cur, end, buf);
    char* digits_end;
    // Stops at a decimal point, so "12.7" gives 12; without leading digits the result is 0 and the
    // value counts as empty.
    long v = std::strtol(buf, &digits_end, 10);
    if (digits_end == buf)
        s_value_empty = true;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *out = static_cast<int>(v);
    *cur = end == *cur ? static_cast<int>(std::strlen(text)) : end;
    return *out;
}

double nc_read_word_int2(int* cur, const char* text, double* out)
{
    int end = value_end(text, *cur);
    char buf[NC_VALUE_MAX + 1];
    copy_value(text, *cur, end, buf);
    *out = convert(buf);
    *cur = end;
    return *out;
}

int nc_round_increment(double value)
{
    double v = value * g_least_increment;
    // floor alone would take -2.5 to -2 after adding one half; working on the magnitude gives -3,
    // matching 2.5 to 3.
    v = v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    // The limits are tested before the cast, which is undefined outside the int range; the negated
    // test also sends NaN to INT_MAX.
    if (!(v < 2147483647.0)) return INT_MAX;
    if (!(v > -2147483648.0)) return INT_MIN;
    return static_cast<int>(v);
}
