// Files and paths of the definition readers: joins, locating a user's file, long names, output
// files that create their folder, digit grouping.
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/util.h"
#include "plat/enc.h"
#include "scratch_dir.h"
#include "size_limit.h"

#include <cstring>
#include <iterator>

namespace {

using Files = ScratchDir;

TEST_F(Files, PathJoinTable)
{
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir_.c_str());
    std::string hyo = enc_sjis("表");  // its trail byte is '\', which is no separator
    struct {
        std::string folder, name, want;
    } cases[] = {
        {"dir", "a.ttl", "dir/a.ttl"},
        {"dir/", "a.ttl", "dir/a.ttl"},
        {"dir\\", "a.ttl", "dir\\a.ttl"},
        {"", "a.ttl", "a.ttl"},
        {hyo, "a", hyo + "/a"},
        {hyo + "\\", "a", hyo + "\\a"},
        {std::string(250, 'd'), "abcd", std::string(250, 'd') + "/abcd"},  // 255 bytes fit
        {std::string(250, 'd'), "abcde", ""},  // 256 do not: nothing rather than another name
        {std::string(250, 'd') + "/", "abcdef", ""},
        {"", std::string(256, 'n'), ""},
    };
    for (const auto& c : cases) {
        char out[UTIL_PATH_SIZE];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(util_path_join(c.folder.c_str(), c.name.c_str(), out), out);
        EXPECT_EQ(std::string(out), c.want) << c.folder << " + " << c.name;
    }
    char out[UTIL_PATH_SIZE] = "dir";
    util_path_join(out, "file", out);  // joining onto its own buffer
    EXPECT_STREQ(out, "dir/file");
    // A path too long is no silent other name: the run log says which.
    std::string log = get("velmor.log");
    const std::string said = lang_text("path too long: ", "パスが長すぎます: ");
    EXPECT_NE(log.find(said + std::string(250, 'd') + "/abcde\n"), std::string::npos);
    // It names the path as the join would have made it: one separator between folder and name.
    EXPECT_NE(log.find(said + std::string(250, 'd') + "/abcdef\n"), std::string::npos);
    EXPECT_EQ(log.find("//"), std::string::npos) << log;
    g_dir_log[0] = '\0';
}

// A name its folder makes longer than a path can be: a report is refused with the whole name
// and why, never opened under another name; a file that is there is found too long, not
// missing, and its place is named whole.
TEST_F(Files, NamesBeyondThePathLimit)
{
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir_.c_str());
    const int saved_lang = g_english_ui;
    g_english_ui = 1;
    const std::string fits = at(std::string(255 - at("").size(), 'f'));
    const std::string too_long = at(std::string(256 - at("").size(), 'l'));
    ASSERT_EQ(fits.size(), 255u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(util_open_output_file(0, too_long.c_str(), "", 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), too_long + ": The path is longer than 255 bytes.\n");
    EXPECT_FALSE(fs::exists(too_long));
    FILE* f = util_open_output_file(0, fits.c_str(), "", 1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(util_close_output_file(f, 1));
    EXPECT_TRUE(fs::exists(fits));

    const std::string name(240, 'n');
    put(name, "x");
    const std::vector<std::string> places = util_locate_places(dir_.c_str(), name.c_str());
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places[0], at(name));
    EXPECT_EQ(util_too_long_place(places), at(name));
    EXPECT_EQ(util_too_long_place(util_locate_places(dir_.c_str(), "absent")), "");
    EXPECT_EQ(util_too_long_place({fits}), "");  // there, and it fits
    g_english_ui = saved_lang;
    g_dir_log[0] = '\0';
}

TEST(PathFolder, Table)
{
    std::string so = enc_sjis("ソ");
    struct {
        std::string path, want;
    } cases[] = {
        {"a/b/c.txt", "a/b/"}, {"a\\b\\c.txt", "a\\b\\"}, {"c.txt", ""}, {"C:c.txt", "C:"},
        {"C:\\x\\c.txt", "C:\\x\\"}, {so + ".txt", ""}, {"/c.txt", "/"},
    };
    for (const auto& c : cases) {
        char out[UTIL_PATH_SIZE];
        EXPECT_EQ(std::string(util_path_folder(c.path.c_str(), out)), c.want) << c.path;
    }
}

TEST_F(Files, LocateFileOrder)
{
    put("folder/f1.ttl", "1");
    put("cwd/f2.ttl", "2");
    put("cwd/both.ttl", "cwd");
    put("folder/both.ttl", "folder");
    fs::current_path(dir_ / "cwd");
    std::string cwd = fs::current_path().string() + "/";
    std::string folder = at("folder");
    char saved[UTIL_PATH_SIZE];
    std::strcpy(saved, g_prog_dir);
    std::snprintf(g_prog_dir, sizeof g_prog_dir, "%s", at("prog/").c_str());
    struct {
        const char* name;
        std::string want;
    } cases[] = {
        {"f1.ttl", folder + "/f1.ttl"},
        {"both.ttl", folder + "/both.ttl"},  // the folder comes first
        {"f2.ttl", cwd + "f2.ttl"},
        {"none.ttl", at("prog/none.ttl")},   // untested
        {"sub\\f1.ttl", cwd + "sub/f1.ttl"}, // a folder in the name: never the others
        {"..\\folder\\f1.ttl", folder + "/f1.ttl"},
        {"C:f1.ttl", "C:f1.ttl"},            // a drive: never joined to a folder
    };
    for (const auto& c : cases) {
        char out[UTIL_PATH_SIZE];
        EXPECT_EQ(std::string(util_locate_file(folder.c_str(), c.name, out)), c.want) << c.name;
    }
    std::strcpy(g_prog_dir, saved);
}

TEST_F(Files, LongPath)
{
    put("Dir/File Name.TXT", "x");
    std::string listed = dir_.string() + "/Dir/File Name.TXT";
    std::string name = at("dir\\file name.txt");
    char out[UTIL_PATH_SIZE];
    EXPECT_EQ(util_long_path(name.c_str(), out, sizeof out), 1);
    EXPECT_EQ(std::string(out), listed);
    int exact = static_cast<int>(listed.size()) + 1;
    EXPECT_EQ(util_long_path(name.c_str(), out, exact), 1);
    EXPECT_EQ(util_long_path(name.c_str(), out, exact - 1), 0);
    EXPECT_EQ(util_long_path(at("dir/none.txt").c_str(), out, sizeof out), 0);
    EXPECT_EQ(util_long_path("C:\\Dir", out, sizeof out), 0);
}

TEST_F(Files, OutputFileCreatesOneFolderLevel)
{
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir_.c_str());
    FILE* f = util_open_output_file(0, at("new/report.txt").c_str(), at("new").c_str(), 1);
    ASSERT_NE(f, nullptr);
    std::fputs("first\n", f);
    EXPECT_TRUE(util_close_output_file(f, 1));
    f = util_open_output_file(1, at("new/report.txt").c_str(), at("new").c_str(), 1);
    ASSERT_NE(f, nullptr);
    std::fputs("second\n", f);
    EXPECT_TRUE(util_close_output_file(f, 1));
    EXPECT_EQ(get("new/report.txt"), "first\nsecond\n");

    // Two missing levels fail, and say so when asked to.
    int saved_lang = g_english_ui;
    g_english_ui = 1;
    testing::internal::CaptureStderr();
    f = util_open_output_file(0, at("x/y/r.txt").c_str(), at("x/y").c_str(), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(err, at("x/y/r.txt") + ": Write protect\n");
    g_english_ui = 0;
    testing::internal::CaptureStderr();
    f = util_open_output_file(0, at("x/y/r.txt").c_str(), at("x/y").c_str(), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, at("x/y/r.txt") + ": 書き込み禁止\n");
    testing::internal::CaptureStderr();
    f = util_open_output_file(0, at("x/y/r.txt").c_str(), at("x/y").c_str(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    g_english_ui = saved_lang;
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    // The messages went to the run log as well.
    std::string log = get("velmor.log");
    EXPECT_NE(log.find("Write protect\n"), std::string::npos);
    EXPECT_NE(log.find(std::string(enc_sjis("書き込み禁止")) + "\n"), std::string::npos);
    g_dir_log[0] = '\0';
}

// A report reaches its file whole or not at all: one that cannot be written (the file-size limit
// stands for a full disk here) leaves what the file held, appended to or not, and says so.
TEST_F(Files, AReportIsWrittenWholeOrNotAtAll)
{
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir_.c_str());
    const int saved_lang = g_english_ui;
    g_english_ui = 1;
    for (int append : {0, 1}) {
        SCOPED_TRACE(append);
        put("r.txt", "old\n");
        FILE* f = util_open_output_file(append, at("r.txt").c_str(), "", 1);
        ASSERT_NE(f, nullptr);
        std::fputs(std::string(5000, 'x').c_str(), f);
        bool written = true;
        std::string err;
        under_file_size_limit(1000, [&] {
            testing::internal::CaptureStderr();
            written = util_close_output_file(f, 1);
            err = testing::internal::GetCapturedStderr();
        });
        EXPECT_FALSE(written);
        EXPECT_EQ(err, at("r.txt") + ": The report could not be written.\n");
        EXPECT_EQ(get("r.txt"), "old\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // r.txt and the log
    }
    g_english_ui = saved_lang;
    g_dir_log[0] = '\0';
}

TEST(ThousandsCommas, Table)
{
    struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"", ""}, {"7", "7"}, {"999", "999"}, {"1000", "1,000"}, {"12345", "12,345"},
        {"1000000", "1,000,000"}, {"1234567", "1,234,567"},
        {"123456789012345678", "123,456,789,012,345,678"},
        {"1234567890123456789", "1234567890123456789"},  // beyond the work buffer: unchanged
        {"-1234", "-1,234"}, {"-123", "-123"},
    };
    for (const auto& c : cases) {
        char buf[40];
        std::strcpy(buf, c.in);
        util_thousands_commas(buf);
        EXPECT_STREQ(buf, c.want) << c.in;
    }
}

TEST(Util, TrimRightDropsTrailingBlanksAndTabs)
{
    EXPECT_EQ(util_trim_right(7, "G10.9 \t"), 5);
    EXPECT_EQ(util_trim_right(5, "G10.9 \t"), 5);   // only the first len characters count
    EXPECT_EQ(util_trim_right(3, " \t "), 0);
    EXPECT_EQ(util_trim_right(0, ""), 0);
    EXPECT_EQ(util_trim_right(4, " X1 "), 3);      // leading blanks stay
}

}  // namespace
