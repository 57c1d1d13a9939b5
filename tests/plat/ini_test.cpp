// Profile files read and written as the settings code expects of Windows profile files.
#include "plat/enc.h"
#include "plat/ini.h"
#include "scratch_dir.h"

#include <climits>
#include <cstring>

namespace {

using Profile = ScratchDir;

const char k_settings[] =
    "; Velmor settings\r\n"
    "[Table]\r\n"
    "TOOL_TABLE = atc.ttl  \r\n"
    "Target_TTLdir=\r\n"
    "\r\n"
    "[define]\r\n"
    "  WORK COLOR = \"(1,2,3)01\"\r\n"
    "HEAD(*) COLOR='x y'\r\n"
    "QUOTE1=\"abc\r\n"
    "QUOTE2=\"\r\n"
    "CREATE MODE(LENGTH)\t=\tAPPEND\r\n"
    ";WORK MARGIN(X)=9\r\n"
    "no equals sign here\r\n"
    "[Save]\r\n"
    "X=-120\r\n"
    "Y=+15\r\n"
    "Z=abc\r\n"
    "W=12abc\r\n"
    "BIG=99999999999\r\n"
    "NEG=-99999999999\r\n"
    "DISPLAY=\r\n"
    "[DEFINE]\r\n"
    "WORK COLOR=second\r\n"
    "EXTRA=from the second\r\n";

TEST_F(Profile, ReadsStringsWithWindowsRules)
{
    put("velmor.ini", k_settings);
    std::string ini = at("velmor.ini");
    struct {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"Table", "TOOL_TABLE", "atc.ttl"},          // blanks around value trimmed
        {"TABLE", "tool_table", "atc.ttl"},          // names without regard to case
        {"Table", "Target_TTLdir", ""},              // present but empty: not the default
        {"Define", "WORK COLOR", "(1,2,3)01"},       // quotes dropped; first match wins
        {"define", "head(*) color", "x y"},          // single quotes too
        {"Define", "QUOTE1", "\"abc"},               // an unmatched quote stays
        {"Define", "QUOTE2", "\""},                  // a lone quote is no pair
        {"Define", "CREATE MODE(LENGTH)", "APPEND"}, // tabs trimmed
        {"Define", "EXTRA", "from the second"},      // a later section of the same name
        {"Define", ";WORK MARGIN(X)", "dflt"},       // comments hold no keys
        {"Define", "WORK MARGIN(X)", "dflt"},
        {"Define", "no equals sign here", "dflt"},
        {"Save", "TOOL_TABLE", "dflt"},              // keys belong to their section
        {"Missing", "X", "dflt"},
    };
    for (const auto& c : cases) {
        char out[1024] = "garbage";
        int n = plat_profile_get_string(ini.c_str(), c.section, c.key, "dflt", out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.section << "/" << c.key;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.want))) << c.key;
    }
    char out[16];
    EXPECT_EQ(plat_profile_get_string(at("none.ini").c_str(), "Table", "X", "def", out, 16), 3);
    EXPECT_STREQ(out, "def");
}

TEST_F(Profile, ReadsIntegersWithSign)
{
    put("velmor.ini", k_settings);
    std::string ini = at("velmor.ini");
    struct {
        const char* key;
        int want;
    } cases[] = {
        {"X", -120}, {"Y", 15}, {"Z", 0}, {"W", 12}, {"BIG", INT_MAX}, {"NEG", INT_MIN},
        {"DISPLAY", 77}, {"MISSING", 77},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat_profile_get_int(ini.c_str(), "save", c.key, 77), c.want) << c.key;
}

TEST_F(Profile, ReadsLfFilesAndCutsLongValues)
{
    std::string longv(2000, 'a');
    // A double-byte character straddling the cut is not split in half.
    std::string dbcs = std::string(1022, 'b') + enc_sjis("表") + "tail";
    put("lf.ini", "[A]\nLONG=" + longv + "\nDBCS=" + dbcs + "\n\x83\x61=lower\n");
    std::string ini = at("lf.ini");
    char out[1024];
    EXPECT_EQ(plat_profile_get_string(ini.c_str(), "A", "LONG", "", out, sizeof out), 1023);
    EXPECT_EQ(std::string(out), longv.substr(0, 1023));
    EXPECT_EQ(plat_profile_get_string(ini.c_str(), "A", "DBCS", "", out, sizeof out), 1022);
    char small[4];
    EXPECT_EQ(plat_profile_get_string(ini.c_str(), "A", "LONG", "", small, sizeof small), 3);
    EXPECT_STREQ(small, "aaa");
    // The trail byte of a double-byte name is never case-folded: 0x83 0x41 is another character.
    EXPECT_EQ(plat_profile_get_string(ini.c_str(), "A", "\x83\x41", "no", out, sizeof out), 2);
    EXPECT_EQ(plat_profile_get_string(ini.c_str(), "A", "\x83\x61", "no", out, sizeof out), 5);
}

TEST_F(Profile, WritesInPlaceKeepingEveryOtherByte)
{
    put("velmor.ini", k_settings);
    std::string ini = at("velmor.ini");
    ASSERT_TRUE(plat_profile_write_string(ini.c_str(), "DEFINE", "work color", "(9,8,7)"));
    ASSERT_TRUE(plat_profile_write_string(ini.c_str(), "Save", "X", "5"));
    std::string want = k_settings;
    want.replace(want.find("\"(1,2,3)01\""), 11, "(9,8,7)");
    want.replace(want.find("X=-120"), 6, "X=5");
    EXPECT_EQ(get("velmor.ini"), want);
}

TEST_F(Profile, AppendsMissingKeysAndSections)
{
    const std::string before =
        "[Save]\r\n"
        "DISPLAY=1\r\n"
        "; window\r\n"
        "\r\n"
        "[Define]\r\n"
        "A=1";  // no line end at the end of the file
    put("a.ini", before);
    std::string ini = at("a.ini");
    ASSERT_TRUE(plat_profile_write_string(ini.c_str(), "save", "WIDE", "800"));
    ASSERT_TRUE(plat_profile_write_string(ini.c_str(), "Define", "B", "2"));
    ASSERT_TRUE(plat_profile_write_string(ini.c_str(), "DMEdata", "CYLINDER", "(7,12.5)"));
    EXPECT_EQ(get("a.ini"),
              "[Save]\r\n"
              "DISPLAY=1\r\n"
              "WIDE=800\r\n"
              "; window\r\n"
              "\r\n"
              "[Define]\r\n"
              "A=1\r\n"
              "B=2\r\n"
              "\r\n"
              "[DMEdata]\r\n"
              "CYLINDER=(7,12.5)\r\n");
}

TEST_F(Profile, KeepsLfLineEndsAndCreatesMissingFiles)
{
    put("lf.ini", "[S]\nK=1\n");
    ASSERT_TRUE(plat_profile_write_string(at("lf.ini").c_str(), "S", "L", "2"));
    ASSERT_TRUE(plat_profile_write_string(at("lf.ini").c_str(), "T", "M", "3"));
    EXPECT_EQ(get("lf.ini"), "[S]\nK=1\nL=2\n\n[T]\nM=3\n");

    ASSERT_TRUE(plat_profile_write_string(at("new.ini").c_str(), "Save", "DISPLAY", "1"));
    EXPECT_EQ(get("new.ini"), "[Save]\r\nDISPLAY=1\r\n");
    char out[8];
    plat_profile_get_string(at("new.ini").c_str(), "save", "display", "", out, sizeof out);
    EXPECT_STREQ(out, "1");
}

TEST_F(Profile, ReadsAndWritesFilesWhoseLinesEndInACrAlone)
{
    put("cr.ini", "; old editor\r[Table]\rTOOL_TABLE=demo.ttl\r[Save]\rX=7\r");
    const std::string ini = at("cr.ini");
    char out[32];
    plat_profile_get_string(ini.c_str(), "Table", "TOOL_TABLE", "atc.ttl", out, sizeof out);
    EXPECT_STREQ(out, "demo.ttl");
    EXPECT_EQ(plat_profile_get_int(ini.c_str(), "Save", "X", 0), 7);
    ASSERT_TRUE(plat_profile_write_string(ini.c_str(), "Save", "Y", "8"));
    ASSERT_TRUE(plat_profile_write_string(ini.c_str(), "Video", "NAME MODE", "AUTO"));
    EXPECT_EQ(get("cr.ini"), "; old editor\r[Table]\rTOOL_TABLE=demo.ttl\r[Save]\rX=7\rY=8\r\r"
                             "[Video]\rNAME MODE=AUTO\r");
    // Mixed ends, as a file edited on several systems has them.
    put("mixed.ini", "[A]\r\nK=1\rL=2\nM=3");
    for (const auto& [key, want] : {std::pair<const char*, int>{"K", 1}, {"L", 2}, {"M", 3}})
        EXPECT_EQ(plat_profile_get_int(at("mixed.ini").c_str(), "a", key, 0), want) << key;
}

TEST_F(Profile, AHeldFileIsReadOnceForAllItsKeys)
{
    put("held.ini", "[S]\r\nK=1\r\n[s]\r\nL=2\r\n");
    const std::string ini = at("held.ini");
    plat_profile_hold(ini.c_str());
    // Another program changes the file: the held reading still answers, keys of a later section of
    // the same name included, and a write of the file itself is seen.
    put("held.ini", "[S]\r\nK=9\r\n");
    EXPECT_EQ(plat_profile_get_int(ini.c_str(), "S", "K", 0), 1);
    EXPECT_EQ(plat_profile_get_int(ini.c_str(), "s", "l", 0), 2);
    ASSERT_TRUE(plat_profile_write_string(ini.c_str(), "S", "K", "5"));
    EXPECT_EQ(plat_profile_get_int(ini.c_str(), "S", "K", 0), 5);
    EXPECT_EQ(plat_profile_get_int(ini.c_str(), "S", "L", 0), 0);
    put("held.ini", "[S]\r\nK=9\r\n");
    // Other files are read as ever; after the release, the file as it now is.
    put("other.ini", "[S]\r\nK=3\r\n");
    EXPECT_EQ(plat_profile_get_int(at("other.ini").c_str(), "S", "K", 0), 3);
    plat_profile_release();
    EXPECT_EQ(plat_profile_get_int(ini.c_str(), "S", "K", 0), 9);
    // A file that cannot be read gives the defaults while held.
    plat_profile_hold(at("none.ini").c_str());
    EXPECT_EQ(plat_profile_get_int(at("none.ini").c_str(), "S", "K", 4), 4);
    plat_profile_release();
}

TEST_F(Profile, RefusesWritesThatWouldBreakTheFile)
{
    put("a.ini", "[S]\r\nK=1\r\n");
    std::string ini = at("a.ini");
    EXPECT_FALSE(plat_profile_write_string(ini.c_str(), "S", "K", "1\r\n[Evil]"));
    EXPECT_FALSE(plat_profile_write_string(ini.c_str(), "S", "K=J", "1"));
    EXPECT_FALSE(plat_profile_write_string(ini.c_str(), "S]", "K", "1"));
    EXPECT_FALSE(plat_profile_write_string(at("missing/dir.ini").c_str(), "S", "K", "1"));
    EXPECT_EQ(get("a.ini"), "[S]\r\nK=1\r\n");
    // Something that exists but does not read as a file is not replaced by one key.
    fs::create_directories(dir_ / "folder.ini" / "inside");
    EXPECT_FALSE(plat_profile_write_string(at("folder.ini").c_str(), "S", "K", "1"));
    EXPECT_TRUE(fs::exists(dir_ / "folder.ini" / "inside"));
}

TEST_F(Profile, FindsTheFileByItsProgramName)
{
    put("Conf/VELMOR.INI", "[Save]\r\nX=3\r\n");
    // Backslash separators and another case, as a name read from a file or a command line.
    std::string name = at("conf\\velmor.ini");
    EXPECT_EQ(plat_profile_get_int(name.c_str(), "Save", "X", 0), 3);
    ASSERT_TRUE(plat_profile_write_string(name.c_str(), "Save", "X", "4"));
    EXPECT_EQ(get("Conf/VELMOR.INI"), "[Save]\r\nX=4\r\n");
    EXPECT_FALSE(fs::exists(dir_ / "conf"));
}

}  // namespace
