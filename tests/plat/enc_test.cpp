// Encodings: the program's Japanese texts as cp932 bytes, and the conversions at the edges.
#include "plat/enc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Encoding, ProgramTextsBecomeCp932Once)
{
    const char* a = enc_sjis("表示");
    EXPECT_EQ(std::string(a), "\x95\x5c\x8e\xa6");
    EXPECT_EQ(enc_sjis("表示"), a);  // the same stored text
    EXPECT_STREQ(enc_sjis("ドリル"), "\x83\x68\x83\x8a\x83\x8b");
    EXPECT_STREQ(enc_sjis("："), "\x81\x46");
    EXPECT_STREQ(enc_sjis("Drill"), "Drill");
    // No cp932 form: the text is kept rather than lost.
    EXPECT_STREQ(enc_sjis("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(Encoding, ConversionsAtTheEdges)
{
    std::string u;
    ASSERT_TRUE(enc_sjis_to_utf8("\x95\x5c\x8e\xa6.txt", &u));
    EXPECT_EQ(u, "表示.txt");
    std::string s = "kept";
    EXPECT_FALSE(enc_sjis_to_utf8("\x81", &u));     // a lead byte without its trail
    EXPECT_FALSE(enc_utf8_to_sjis("\xF0\x9F\x98\x80", &s));
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(enc_to_utf8("a\x81"), "a?");
    EXPECT_EQ(enc_to_utf8("\x83\x5c"), "ソ");
}

// A shown text is the program's cp932 with names in it as they were given: a name that already
// is UTF-8 (from the terminal or a UTF-8 script) is shown as it stands, a cp932 one converted.
TEST(Encoding, ShownTextsKeepUtf8NamesAsGiven)
{
    const std::string missing = enc_sjis("NCデータが存在しません");
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"無い.nc - The NC data does not exist.", "無い.nc - The NC data does not exist."},
        {"é.zev: Write protect", "é.zev: Write protect"},
        {"café_m.zev", "café_m.zev"},
        {"カナ/表.zev - " + missing, "カナ/表.zev - NCデータが存在しません"},
        {std::string(enc_sjis("図面.zev")) + " - " + missing, "図面.zev - NCデータが存在しません"},
        {std::string(enc_sjis("ｶﾅ")) + ".zev", "ｶﾅ.zev"},
        {"plain.zev: " + missing, "plain.zev: NCデータが存在しません"},
        {"a\x81", "a?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enc_to_utf8(c.text.c_str()), c.shown) << c.shown;
}

TEST(Encoding, ByteClassesAndCaseFolding)
{
    EXPECT_TRUE(enc_is_lead_byte(0x81));
    EXPECT_TRUE(enc_is_lead_byte(0x9F));
    EXPECT_TRUE(enc_is_lead_byte(0xE0));
    EXPECT_TRUE(enc_is_lead_byte(0xFC));
    EXPECT_FALSE(enc_is_lead_byte(0xA0));  // half-width katakana are single bytes
    EXPECT_FALSE(enc_is_lead_byte('\\'));
    EXPECT_TRUE(enc_is_utf8_text("表", 3));
    EXPECT_FALSE(enc_is_utf8_text("\x95\x5c", 2));
    EXPECT_FALSE(enc_is_utf8_text("abc", 3));

    EXPECT_EQ(enc_stricmp("Tool-Pen", "TOOL-PEN"), 0);
    EXPECT_NE(enc_stricmp("\x83\x41", "\x83\x61"), 0);  // trail bytes are not letters
    EXPECT_EQ(enc_stricmp("\x83\x41x", "\x83\x41X"), 0);
    EXPECT_EQ(enc_strnicmp("YESTERDAY", "yes", 3), 0);
    EXPECT_LT(enc_stricmp("abc", "abd"), 0);
    EXPECT_GT(enc_stricmp("abc", "ab"), 0);
}

}  // namespace
