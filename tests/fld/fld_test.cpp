// Field parsers: where the cursor lands and what each read yields, on the lines the definition
// readers meet.
#include "defs/fld.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>

namespace {

enum Read { DOUBLE, AFTER_COMMA, INT, VALUE, FLOAT, FLOAT_AFTER_COMMA, FLOAT_OR_DEFAULT };

struct Step {
    Read read;
    double want;
    int32_t cursor_after;
};

struct Case {
    const char* line;
    int32_t cursor;
    std::vector<Step> steps;
};

double run(Read r, int32_t* cur, const char* line)
{
    double d = -99;
    float f = -99;
    int32_t i = -99;
    switch (r) {
    case DOUBLE: fld_next_double(cur, line, &d); return d;
    case AFTER_COMMA: fld_next_double_after_comma(cur, line, &d); return d;
    case INT: fld_next_int(cur, line, &i); return i;
    case VALUE: fld_next_value(cur, line, &i); return i;
    case FLOAT: fld_next_float(cur, line, &f); return f;
    case FLOAT_AFTER_COMMA: fld_next_float_after_comma(cur, line, &f); return f;
    case FLOAT_OR_DEFAULT: fld_float_or_default(cur, line, &f); return f;
    }
    return d;
}

TEST(FieldParsers, NumbersAndCursorTable)
{
    const Case cases[] = {
        // An empty field between commas is skipped; past the last comma reads 0, cursor kept.
        {"1,,3", 0, {{DOUBLE, 1, 0}, {AFTER_COMMA, 3, 3}, {AFTER_COMMA, 0, 3}}},
        // The newline is a number start: the value after a trailing comma reads 0 there.
        {"1,\n", 0, {{DOUBLE, 1, 0}, {AFTER_COMMA, 0, 2}}},
        {"-.5", 0, {{DOUBLE, -0.5, 0}}},
        {"+5", 0, {{DOUBLE, 5, 1}}},
        {"1.5", 0, {{INT, 1, 0}}},
        {"1e3", 0, {{DOUBLE, 1000, 0}}},
        // A keyword with a hyphen must be stepped over first: the read converts from the hyphen.
        {"TOOL-PEN 3", 0, {{DOUBLE, 0, 4}}},
        {"TOOL-PEN 3", 8, {{INT, 3, 9}}},
        // Reading again reads the same number: the cursor stays on its start.
        {"LENGTH 12.5,30,7\n", 6, {{DOUBLE, 12.5, 7}, {DOUBLE, 12.5, 7}, {AFTER_COMMA, 30, 12},
                                   {VALUE, 7, 15}, {VALUE, 0, 15}}},
        {"F 0.1,0.2", 1, {{FLOAT, 0.1f, 2}, {FLOAT_AFTER_COMMA, 0.2f, 6}}},
        // Nothing to find: 0 and the cursor does not move; a comma with nothing behind keeps it.
        {"ABC", 1, {{DOUBLE, 0, 1}, {INT, 0, 1}, {AFTER_COMMA, 0, 1}}},
        {"A,B", 0, {{AFTER_COMMA, 0, 1}}},
        // The exponent counts only with digits; prefixes without digits read 0.
        {"2e", 0, {{DOUBLE, 2, 0}}},
        {"2e+x", 0, {{DOUBLE, 2, 0}}},
        {"2.5E-1", 0, {{DOUBLE, 0.25, 0}}},
        {"-x", 0, {{DOUBLE, 0, 0}}},
        {".", 0, {{DOUBLE, 0, 0}}},
        {"0x10", 0, {{DOUBLE, 0, 0}, {INT, 0, 0}}},
        {"-inf", 0, {{DOUBLE, 0, 0}}},
        {"-12abc", 0, {{INT, -12, 0}}},
        // The ';' field: empty when a comma comes before its number.
        {"100;25", 0, {{FLOAT_OR_DEFAULT, 25, 4}}},
        {"100,2;25", 0, {{FLOAT_OR_DEFAULT, -1, 0}}},
        {"100", 0, {{FLOAT_OR_DEFAULT, -1, 0}}},
        {"100;x", 0, {{FLOAT_OR_DEFAULT, -1, 0}}},
        {"1,2;5", 2, {{FLOAT_OR_DEFAULT, 5, 4}}},
    };
    for (const Case& c : cases) {
        int32_t cur = c.cursor;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const Step& s = c.steps[k];
            double got = run(s.read, &cur, c.line);
            EXPECT_EQ(got, s.want) << '"' << c.line << "\" step " << k;
            EXPECT_EQ(cur, s.cursor_after) << '"' << c.line << "\" step " << k;
        }
    }
}

TEST(FieldParsers, FloatsAreDoublesNarrowed)
{
    int32_t cur = 0;
    float f = 0;
    fld_next_float(&cur, "0.1", &f);
    EXPECT_EQ(f, static_cast<float>(0.1));
    double d = 0;
    fld_next_double(&cur, "0.1", &d);
    EXPECT_EQ(d, 0.1);
}

TEST(FieldParsers, OutOfRangeNumbersStayFinite)
{
    struct {
        const char* line;
        double d;
        float f;
        int32_t i;
    } cases[] = {
        {"1e999", DBL_MAX, FLT_MAX, 1},
        {"-1e999", -DBL_MAX, -FLT_MAX, -1},
        {"1e-999", 0.0, 0.0f, 1},
        {"0.00001e-400", 0.0, 0.0f, 0},
        {"1e300", 1e300, FLT_MAX, 1},
        {"99999999999", 99999999999.0, 99999999999.0f, 2147483647},
        {"-99999999999", -99999999999.0, -99999999999.0f, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        int32_t cur = 0;
        double d;
        float f;
        int32_t i;
        fld_next_double(&cur, c.line, &d);
        fld_next_float(&cur, c.line, &f);
        fld_next_int(&cur, c.line, &i);
        EXPECT_EQ(d, c.d) << c.line;
        EXPECT_EQ(f, c.f) << c.line;
        EXPECT_EQ(i, c.i) << c.line;
    }
}

TEST(FieldParsers, CursorOutsideTheLineFindsNothing)
{
    const char* line = "12,34";
    for (int32_t start : {-1, 6, 1000}) {
        int32_t cur = start;
        double d = 7;
        fld_next_double(&cur, line, &d);
        EXPECT_EQ(d, 0.0);
        fld_next_double_after_comma(&cur, line, &d);
        EXPECT_EQ(d, 0.0);
        float f = 7;
        fld_float_or_default(&cur, line, &f);
        EXPECT_EQ(f, -1.0f);
        char* tok = nullptr;
        fld_token(&cur, line, &tok);
        EXPECT_EQ(tok, nullptr);
        fld_skip_blanks_eq(&cur, line);
        EXPECT_EQ(cur, start);
    }
    // The end of the line itself is inside: nothing more to read there.
    int32_t cur = 5;
    double d = 7;
    fld_next_double(&cur, line, &d);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(cur, 5);
}

TEST(FieldParsers, Tokens)
{
    struct {
        const char* line;
        int32_t cursor;
        const char* want;  // null: no token
        int32_t cursor_after;
    } cases[] = {
        // A quoted path keeps its blank; the cursor lands on the closing quote.
        {"IMPORT \"C:\\my tools\\a.stl\" 5\n", 6, "C:\\my tools\\a.stl", 25},
        // An unquoted word: no token, the cursor moves to the blank behind it.
        {"word 5", 0, nullptr, 4},
        {"word\t5", 0, nullptr, 4},
        {"word", 0, nullptr, 4},
        // Only an opening quote: no token; the cursor goes to the blank after the quote or the end.
        {"\"abc", 0, nullptr, 4},
        {"x \"ab c", 0, nullptr, 5},
        {"\"\" 1", 0, "", 1},
    };
    for (const auto& c : cases) {
        int32_t cur = c.cursor;
        char* tok = nullptr;
        fld_token(&cur, c.line, &tok);
        if (c.want) {
            ASSERT_NE(tok, nullptr) << c.line;
            EXPECT_STREQ(tok, c.want);
        } else {
            EXPECT_EQ(tok, nullptr) << c.line;
        }
        EXPECT_EQ(cur, c.cursor_after) << c.line;
        std::free(tok);
    }
}

TEST(FieldParsers, TokenReleasesTheStringItReplaces)
{
    char* tok = nullptr;
    int32_t cur = 0;
    fld_token(&cur, "\"first\"", &tok);
    ASSERT_NE(tok, nullptr);
    cur = 0;
    fld_token(&cur, "\"second\"", &tok);  // the leak checker sees a lost "first"
    EXPECT_STREQ(tok, "second");
    cur = 0;
    fld_token(&cur, "none", &tok);
    EXPECT_EQ(tok, nullptr);
}

TEST(FieldParsers, SkipBlanksAndEquals)
{
    struct {
        const char* line;
        int32_t from, to;
    } cases[] = {
        {"KEY = \t5", 3, 6},  // stops on the tab
        {"KEY==  7", 3, 7},
        {"KEY7", 3, 3},
        {"KEY  ", 3, 5},
    };
    for (const auto& c : cases) {
        int32_t cur = c.from;
        fld_skip_blanks_eq(&cur, c.line);
        EXPECT_EQ(cur, c.to) << c.line;
    }
}

}  // namespace
