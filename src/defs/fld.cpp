/*
 * Reads numbers and quoted strings out of a text line through a byte index that the caller keeps
 * between calls. The numeric reads store a fallback, check the cursor, seek a start byte and
 * convert from there with to_double, to_float or to_int, which clamp values too large for the
 * type. Conversion does not move the cursor, so it rests on the number's first byte. No state is
 * held here: the position in the line lives in the cursor alone.
 */
#include "defs/fld.h"

#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// There is no '+' here, so "+5" is entered at the 5. A '-' inside a word counts as a start: "A-B
// 5" stops at the '-' and reads 0.
const char k_number_start[] = "1234567890-.\n";

bool cursor_ok(const int32_t* cur, const char* line)
{
    // A cursor equal to the length is accepted; it stands on the terminating zero, where the
    // searches find nothing.
    return cur && line && *cur >= 0 && static_cast<size_t>(*cur) <= std::strlen(line);
}

// Index of the first byte of set at or after from, or -1.
int32_t find_any(const char* line, int32_t from, const char* set)
{
    size_t n = std::strcspn(line + from, set);
    // strcspn stops at the terminating zero when no byte of the set occurs, so a zero here means
    // not found.
    return line[from + n] ? from + static_cast<int32_t>(n) : -1;
}

int32_t find_char(const char* line, int32_t from, char c)
{
    const char* p = std::strchr(line + from, c);
    return p ? static_cast<int32_t>(p - line) : -1;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The longest leading prefix of s that forms a decimal number: sign, digits with an optional
// point, and an exponent only when it has digits. Returns its length, 0 when it has no digits.
size_t number_prefix(const char* s, bool allow_fraction)
{
    size_t i = 0;
    if (s[i] == '-' || s[i] == '+')
        ++i;
    size_t digits = 0;
    while (is_digit(s[i]))
        ++i, ++digits;
    if (allow_fraction && s[i] == '.') {
        ++i;
        while (is_digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (allow_fraction && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is scanned with a separate index and taken only once a digit is seen:
        // "12e+" keeps length 2, "12e+3" gives 5.
        size_t j = i + 1;
        if (s[j] == '-' || s[j] == '+')
            ++j;
        if (is_digit(s[j])) {
            while (is_digit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// Where the first significant digit of an unsigned decimal number stands (1 for 1.5, 0 for 0.5,
// -2 for 0.005, 4 for 1e3), saturated; only its sign matters, for numbers out of range.
long long decimal_exponent(const char* b, const char* e)
{
    long long pos = 0;
    bool seen = false;
    const char* p = b;
    for (; p < e && is_digit(*p); ++p) {
        if (*p != '0')
            seen = true;
        if (seen)
            ++pos;
    }
    if (p < e && *p == '.') {
        // Only zeros ahead of the first significant digit lower pos; for 1.5 the digit was already
        // seen and this loop does not run.
        for (++p; p < e && is_digit(*p) && !seen; ++p) {
            if (*p != '0')
                seen = true;
            else
                --pos;
        }
        while (p < e && is_digit(*p))
            ++p;
    }
    long long exp = 0;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        bool neg = false;
        if (*p == '-' || *p == '+')
            neg = *p++ == '-';
        // Growth stops once exp reaches 100000000, so it stays below 1000000000 and a long digit
        // string cannot overflow it.
        for (; p < e && is_digit(*p); ++p)
            exp = exp < 100000000 ? exp * 10 + (*p - '0') : exp;
        if (neg)
            exp = -exp;
    }
    return pos + exp;
}

double to_double(const char* s)
{
    size_t n = number_prefix(s, true);
    if (n == 0)
        return 0.0;
    const char* b = s;
    bool negative = false;
    // from_chars accepts no leading '+', so the sign is taken off here and put back at the end.
    if (*b == '-' || *b == '+') {
        negative = *b == '-';
        ++b;
    }
    double v = 0.0;
    auto r = std::from_chars(b, s + n, v, std::chars_format::general);
    // from_chars leaves v untouched for both overflow and underflow, so the exponent tells them
    // apart: 1e400 gives 401 and becomes DBL_MAX, 1e-400 gives -399 and becomes 0.
    if (r.ec == std::errc::result_out_of_range)
        v = decimal_exponent(b, s + n) > 0 ? DBL_MAX : 0.0;
    return negative ? -v : v;
}

float to_float(const char* s)
{
    double d = to_double(s);
    // The limits are tested before the cast, since converting a double outside float's range is
    // undefined.
    if (d > FLT_MAX)
        return FLT_MAX;
    if (d < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(d);
}

int32_t to_int(const char* s)
{
    // Without fractions the prefix ends at a point or an exponent: "12.7" reads 12 and "1e3" reads
    // 1.
    size_t n = number_prefix(s, false);
    if (n == 0)
        return 0;
    const char* p = s;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long v = 0;
    for (; p < s + n; ++p) {
        v = v * 10 + (*p - '0');
        // Capped at each digit so v cannot overflow. The cap is one above the largest int32_t,
        // which keeps -2147483648 reachable; a positive value is lowered by one below.
        if (v > 2147483648LL)
            v = 2147483648LL;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        v = 2147483647LL;
    return static_cast<int32_t>(v);
}

// The number start at or after *cur; the cursor moves there. -1 when there is none.
int32_t seek_number(int32_t* cur, const char* line)
{
    int32_t at = find_any(line, *cur, k_number_start);
    if (at >= 0)
        *cur = at;
    return at;
}

// The number start after the next comma; the cursor moves to the comma, then to the number.
int32_t seek_after_comma(int32_t* cur, const char* line)
{
    // The search includes the cursor's own byte. If no number follows, the cursor stays on the
    // comma and the next call finds that comma again. Empty fields are passed over: "1,,5" from 0
    // goes to the 5.
    int32_t comma = find_char(line, *cur, ',');
    if (comma < 0)
        return -1;
    *cur = comma;
    return seek_number(cur, line);
}

}  // namespace

void fld_next_double(int32_t* cur, const char* line, double* out)
{
    *out = 0.0;
    // The result is written before this check, so out must be valid even when the cursor or line
    // is not.
    if (!cursor_ok(cur, line))
        return;
    int32_t at = seek_number(cur, line);
    if (at >= 0)
        *out = to_double(line + at);
}

void fld_next_int(int32_t* cur, const char* line, int32_t* out)
{
    *out = 0;
    if (!cursor_ok(cur, line))
        return;
    int32_t at = seek_number(cur, line);
    if (at >= 0)
        *out = to_int(line + at);
}

void fld_next_float(int32_t* cur, const char* line, float* out)
{
    *out = 0.0f;
    if (!cursor_ok(cur, line))
        return;
    int32_t at = seek_number(cur, line);
    if (at >= 0)
        *out = to_float(line + at);
}

void fld_next_double_after_comma(int32_t* cur, const char* line, double* out)
{
    *out = 0.0;
    if (!cursor_ok(cur, line))
        return;
    int32_t at = seek_after_comma(cur, line);
    if (at >= 0)
        *out = to_double(line + at);
}

void fld_next_value(int32_t* cur, const char* line, int32_t* out)
{
    *out = 0;
    if (!cursor_ok(cur, line))
        return;
    int32_t at = seek_after_comma(cur, line);
    if (at >= 0)
        *out = to_int(line + at);
}

void fld_next_float_after_comma(int32_t* cur, const char* line, float* out)
{
    *out = 0.0f;
    if (!cursor_ok(cur, line))
        return;
    int32_t at = seek_after_comma(cur, line);
    if (at >= 0)
        *out = to_float(line + at);
}

void fld_float_or_default(int32_t* cur, const char* line, float* out)
{
    *out = -1.0f;
    if (!cursor_ok(cur, line))
        return;
    int32_t semi = find_char(line, *cur, ';');
    if (semi < 0)
        return;
    int32_t at = find_any(line, semi, k_number_start);
    if (at < 0)
        return;
    // Searched from the cursor, not from the semicolon, so a comma ahead of the ';' also counts:
    // "1,2;3" from 0 gives -1, while "2;7,4" gives 7. The cursor moves only on success.
    int32_t comma = find_char(line, *cur, ',');
    if (comma >= 0 && comma < at)
        return;
    *cur = at;
    *out = to_float(line + at);
}

void fld_token(int32_t* cur, const char* line, char** out)
{
    // Runs before the cursor check, so *out must be null or a malloc'd string on entry, never
    // uninitialised.
    std::free(*out);
    *out = nullptr;
    if (!cursor_ok(cur, line))
        return;
    int32_t q = find_char(line, *cur, '"');
    int32_t from = *cur;
    if (q >= 0) {
        *cur = q + 1;
        int32_t q2 = find_char(line, q + 1, '"');
        if (q2 >= 0) {
            size_t n = static_cast<size_t>(q2 - q - 1);
            char* s = static_cast<char*>(std::malloc(n + 1));
            // If the allocation fails, *out is null but the cursor still moves to the closing
            // quote. An empty pair of quotes gives an empty string, not null.
            if (s) {
                std::memcpy(s, line + q + 1, n);
                s[n] = '\0';
            }
            *out = s;
            *cur = q2;
            // The caller must step past the closing quote before reading another token, or it is
            // taken as the next opening one.
            return;
        }
        from = q + 1;
    }
    int32_t blank = find_any(line, from, " \t");
    *cur = blank >= 0 ? blank : static_cast<int32_t>(std::strlen(line));
}

void fld_skip_blanks_eq(int32_t* cur, const char* line)
{
    if (!cursor_ok(cur, line))
        return;
    // The terminating zero ends the loop, so no length is needed. In "WIDE = 5" a cursor of 4
    // moves to 7.
    while (line[*cur] == ' ' || line[*cur] == '=')
        ++*cur;
}
