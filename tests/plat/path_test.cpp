// Names from files and scripts find their files on a case-sensitive UTF-8 disk.
#include "defs/log.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/note.h"
#include "plat/path.h"
#include "scratch_dir.h"

#include <pwd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

using Names = ScratchDir;

std::vector<std::string> g_notes;
void keep_note(const char* text)
{
    g_notes.emplace_back(text);
}

std::string read_via(const std::string& name)
{
    FILE* f = plat_fopen(name.c_str(), "rb");
    if (!f)
        return "<none>";
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return std::string(buf, n);
}

TEST(Separators, Cp932TrailBytesAreNotSeparators)
{
    std::string hyo = enc_sjis("表");  // 0x95 0x5C
    std::string so = enc_sjis("ソ");   // 0x83 0x5C
    std::string name = hyo + "\\a";
    EXPECT_EQ(plat_last_separator(name.c_str()), name.c_str() + 2);
    EXPECT_EQ(plat_first_separator(name.c_str()), name.c_str() + 2);
    EXPECT_EQ(plat_last_separator(so.c_str()), nullptr);
    std::string mixed = "dir/" + so + "/x\\y";
    EXPECT_EQ(plat_last_separator(mixed.c_str()), mixed.c_str() + 8);
    // A UTF-8 name (from the disk) has no trail bytes to step over.
    std::string utf8 = "表\\b";
    EXPECT_EQ(plat_last_separator(utf8.c_str()), utf8.c_str() + 3);
    EXPECT_TRUE(plat_has_drive_prefix("C:\\x"));
    EXPECT_TRUE(plat_has_drive_prefix("d:x"));
    EXPECT_FALSE(plat_has_drive_prefix("1:x"));
    EXPECT_FALSE(plat_has_drive_prefix("C"));
}

TEST_F(Names, ProgramNamesFindDiskNames)
{
    put("Tools/ATC.ttl", "ttl");
    put("表示/ファイル.txt", "jp");
    put("plain.txt", "plain");
    struct {
        std::string name;
        std::string want;
    } cases[] = {
        {at("Tools/ATC.ttl"), "ttl"},
        {at("tools\\atc.TTL"), "ttl"},             // backslash and another case
        {at("TOOLS/atc.ttl"), "ttl"},
        {at("Tools/./../Tools/ATC.ttl"), "ttl"},
        {at(enc_sjis("表示\\ファイル.txt")), "jp"},   // cp932, '\' also as the trail byte of 表
        {at("表示/ファイル.txt"), "jp"},               // already UTF-8
        {at("Tools/missing.ttl"), "<none>"},
        {at("Missing/ATC.ttl"), "<none>"},
        {at("Tools"), "<none>"},                    // a folder is not a file
        {"", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_via(c.name), c.want) << c.name;
}

TEST_F(Names, DrivePrefixedNamesAreNeverFound)
{
    put("C:/x.txt", "literal");  // a folder really named "C:" in the current folder
    fs::current_path(dir_);
    EXPECT_EQ(read_via("C:/x.txt"), "<none>");
    EXPECT_EQ(read_via("C:\\x.txt"), "<none>");
    EXPECT_EQ(plat_fopen("C:\\new.txt", "w"), nullptr);
    EXPECT_FALSE(fs::exists(dir_ / "C:" / "new.txt"));
    EXPECT_EQ(plat_full_path("C:\\a\\..\\b"), "C:\\a\\..\\b");
    EXPECT_EQ(read_via("x.txt"), "<none>");
}

TEST_F(Names, SeveralCaseMatchesTakeTheFirstAndSaySo)
{
    put("a.txt", "lower");
    put("A.TXT", "upper");
    g_notes.clear();
    plat_set_note_writer(keep_note);
    EXPECT_EQ(read_via(at("A.txt")), "upper");  // sorted: "A.TXT" < "a.txt"
    plat_set_note_writer(log_entry);
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_NE(g_notes[0].find("A.TXT"), std::string::npos);
}

// A write finds its folders as a read does, but its file only under the name given (or that
// name in the disk's encoding): a file whose name differs in case is another file, and stays.
TEST_F(Names, WritesTakeTheNameGivenInTheFolderFound)
{
    put("Out/Report.TXT", "old");
    FILE* f = plat_fopen(at("out\\report.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(get("Out/report.txt"), "new");
    EXPECT_EQ(get("Out/Report.TXT"), "old");
    EXPECT_EQ(read_via(at("OUT/Report.TXT")), "old");
    // A new file in an existing folder gets its name in the disk's encoding.
    f = plat_fopen(at("OUT\\" + std::string(enc_sjis("結果.txt"))).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(dir_ / "Out" / "結果.txt"));
    errno = 0;
    EXPECT_EQ(plat_fopen(at("none/x.txt").c_str(), "w"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// The file a write and a read take for a name, among files whose names differ only in case.
TEST_F(Names, OnlyReadsIgnoreCase)
{
    for (const char* name : {"X.ZEV", "sub/Data.ZEV", "Keep.stl", "LENGTH.TXT", "VELMOR.LOG", "a.stl", "表.txt"})
        put(name, name);
    const struct {
        std::string name;
        const char* write;  // the disk name a write takes
        const char* read;   // the disk name a read finds ("" none)
    } cases[] = {
        {"x.zev", "x.zev", "X.ZEV"},
        {"X.ZEV", "X.ZEV", "X.ZEV"},
        {"sub/data.zev", "sub/data.zev", "sub/Data.ZEV"},
        {"SUB\\data.zev", "sub/data.zev", "sub/Data.ZEV"},
        {"keep.STL", "keep.STL", "Keep.stl"},
        {"length.txt", "length.txt", "LENGTH.TXT"},
        {"velmor.log", "velmor.log", "VELMOR.LOG"},
        {"A.STL", "A.STL", "a.stl"},
        {enc_sjis("表.txt"), "表.txt", "表.txt"},
        {enc_sjis("表.TXT"), "表.TXT", "表.txt"},
        {"none.txt", "none.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        std::string disk;
        ASSERT_TRUE(plat_resolve_for_write(at(c.name).c_str(), &disk));
        EXPECT_EQ(disk, at(c.write));
        disk.clear();
        EXPECT_EQ(plat_resolve_existing(at(c.name).c_str(), &disk), c.read[0] != '\0');
        EXPECT_EQ(disk, c.read[0] ? at(c.read) : "");
    }
    // Replaced through a staged file and made as a folder alike.
    PlatStagedFile staged;
    ASSERT_TRUE(plat_stage_open(at("x.zev").c_str(), false, &staged));
    std::fputs("new", staged.file);
    ASSERT_TRUE(plat_stage_commit(&staged));
    EXPECT_EQ(get("x.zev"), "new");
    EXPECT_EQ(get("X.ZEV"), "X.ZEV");
    EXPECT_TRUE(plat_mkdir(at("SUB").c_str()));
    EXPECT_TRUE(fs::is_directory(dir_ / "SUB"));
    EXPECT_EQ(get("sub/Data.ZEV"), "sub/Data.ZEV");
}

// A name that is UTF-8 (the terminal's, a UTF-8 script's) names the file as it stands, whatever
// else the folder holds; only a name that is not UTF-8 is cp932 (a cp932 file's or script's).
TEST_F(Names, NamesAreWrittenAndFoundAsGiven)
{
    const struct {
        std::string name;
        std::string disk;
    } cases[] = {
        {"plain.zev", "plain.zev"},
        {"表.zev", "表.zev"},
        {"図面.zev", "図面.zev"},
        {"カナ.zev", "カナ.zev"},
        {"é.zev", "é.zev"},
        {"café_m.zev", "café_m.zev"},
        {enc_sjis("図面2.zev"), "図面2.zev"},
        {enc_sjis("ｶﾅ2.zev"), "ｶﾅ2.zev"},
    };
    // What the old lookup made of the UTF-8 names read as cp932: such files must not be taken.
    put("陦ｨ.zev", "other");
    put("ﾃｩ.zev", "other");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disk);
        FILE* f = plat_fopen(at(c.name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.disk.c_str(), f);
        std::fclose(f);
        EXPECT_EQ(get(c.disk), c.disk);
        EXPECT_EQ(read_via(at(c.name)), c.disk);
        EXPECT_EQ(plat_disk_name(at(c.name).c_str()), at(c.disk));
        EXPECT_EQ(enc_to_utf8(c.name.c_str()), c.disk);
    }
    EXPECT_EQ(get("陦ｨ.zev"), "other");
    EXPECT_EQ(get("ﾃｩ.zev"), "other");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 10);
    // A name not yet on the disk is handed to other programs as it will be written.
    EXPECT_EQ(plat_disk_name(at("表/無い.zev").c_str()), at("表/無い.zev"));
}

// What another program is handed: the name as it stands on the disk, also for a file not yet
// written; a name that is no file name at all passes as it is.
TEST_F(Names, OtherProgramsGetTheDiskNames)
{
    put("表示/突出し長.txt", "jp");
    put("Out/Report.TXT", "r");
    const struct {
        std::string name;
        std::string want;
    } cases[] = {
        {at(enc_sjis("表示\\突出し長.txt")), at("表示/突出し長.txt")},
        {at("out/report.txt"), at("Out/Report.TXT")},
        {at(enc_sjis("表示/新しい.txt")), at("表示/新しい.txt")},   // not yet written
        {at(enc_sjis("無い/新しい.txt")), at("無い/新しい.txt")},   // not even its folder
        {"https://velmor.example.com/", "https://velmor.example.com/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat_disk_name(c.name.c_str()), c.want) << c.name;
    fs::current_path(dir_);
    EXPECT_EQ(plat_disk_name(enc_sjis("表示/突出し長.txt")), "表示/突出し長.txt");
}

TEST_F(Names, FullPaths)
{
    fs::create_directories(dir_ / "cwd");
    fs::current_path(dir_ / "cwd");
    std::string cwd = plat_current_dir();
    EXPECT_EQ(cwd, fs::current_path().string() + "/");
    std::string parent = cwd.substr(0, cwd.size() - 4);  // without "cwd/"
    struct {
        const char* name;
        std::string want;
    } cases[] = {
        {"a.txt", cwd + "a.txt"},
        {"a/b/../c", cwd + "a/c"},
        {"..\\x.ini", parent + "x.ini"},
        {".\\sub\\", cwd + "sub/"},
        {"/abs/./y", "/abs/y"},
        {"\\abs\\..\\..\\z", "/z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat_full_path(c.name), c.want) << c.name;
}

TEST_F(Names, ListedNames)
{
    put("Dir/File.TXT", "x");
    std::string listed;
    ASSERT_TRUE(plat_listed_name(at("dir\\file.txt").c_str(), &listed));
    EXPECT_EQ(listed, dir_.string() + "/Dir/File.TXT");
    EXPECT_FALSE(plat_listed_name(at("dir/none.txt").c_str(), &listed));
    EXPECT_FALSE(plat_listed_name("C:\\Dir", &listed));
}

TEST_F(Names, OneFolderLevelAtATime)
{
    EXPECT_FALSE(plat_mkdir(at("a/b").c_str()));
    EXPECT_TRUE(plat_mkdir(at("a").c_str()));
    EXPECT_TRUE(plat_mkdir(at("A\\b").c_str()));  // into the existing "a"
    EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b"));
    EXPECT_TRUE(plat_mkdir(at("a").c_str()));  // already there
    put("file", "x");
    EXPECT_FALSE(plat_mkdir(at("file").c_str()));
    EXPECT_TRUE(plat_is_dir(at("A").c_str()));
    EXPECT_FALSE(plat_is_dir(at("file").c_str()));
    EXPECT_TRUE(plat_file_exists(at("FILE").c_str()));
}

TEST_F(Names, FoldersAllTheWayDownAndOneEntryByTwoNames)
{
    EXPECT_TRUE(plat_make_folders(at("u/.config/velmor/").c_str()));
    EXPECT_TRUE(fs::is_directory(dir_ / "u/.config/velmor"));
    EXPECT_TRUE(plat_make_folders(at("u/.config/velmor").c_str()));  // already there
    put("file", "x");
    EXPECT_FALSE(plat_make_folders(at("file/sub").c_str()));
    EXPECT_TRUE(plat_same_entry(at("u/.config/").c_str(), at("u/./.config").c_str()));
    fs::create_directory_symlink(dir_ / "u", dir_ / "link");
    EXPECT_TRUE(plat_same_entry(at("link/.config/velmor/").c_str(), at("u/.config/velmor").c_str()));
    EXPECT_FALSE(plat_same_entry(at("u").c_str(), at("u/.config").c_str()));
    EXPECT_FALSE(plat_same_entry(at("none").c_str(), at("none").c_str()));
}

// A file made once: the first writer's content stays, no temporary is left behind.
TEST_F(Names, AFileMadeOnceKeepsWhatIsThere)
{
    ASSERT_TRUE(plat_create_file_once(at("c.ini").c_str(), "first", 5));
    EXPECT_EQ(get("c.ini"), "first");
    EXPECT_TRUE(plat_create_file_once(at("C.INI").c_str(), "second", 6));
    EXPECT_TRUE(plat_create_file_once(at("c.ini").c_str(), "second", 6));
    EXPECT_EQ(get("c.ini"), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_FALSE(plat_create_file_once(at("none/c.ini").c_str(), "x", 1));
}

// $XDG_CONFIG_HOME when set, not empty and absolute; else .config in the home folder, from $HOME
// when that is absolute, else from the password database.
TEST(UserConfig, TheFolderOfTheUsersSettings)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
    struct passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::string db = std::string(pw->pw_dir) + (std::string(pw->pw_dir) == "/" ? "" : "/");
    struct Case {
        const char* xdg;   // null: unset
        const char* home;  // null: unset
        std::string dir;
    };
    const Case cases[] = {
        {"/x/cfg", "/h", "/x/cfg/velmor/"},
        {"/x/cfg/", "/h", "/x/cfg/velmor/"},
        {"", "/h", "/h/.config/velmor/"},
        {"cfg", "/h/", "/h/.config/velmor/"},
        {nullptr, "/h", "/h/.config/velmor/"},
        {nullptr, "h", db + ".config/velmor/"},
        {nullptr, nullptr, db + ".config/velmor/"},
    };
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(plat_user_config_dir(), c.dir) << (c.xdg ? c.xdg : "(unset)") << " "
                                                 << (c.home ? c.home : "(unset)");
    }
    xdg ? setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
}

TEST_F(Names, RemoveRenameReplace)
{
    put("p.ctl", "old");
    put("P.CTL.new", "new");
    ASSERT_TRUE(plat_rename(at("p.ctl").c_str(), at("p.ctl.bak").c_str()));
    ASSERT_TRUE(plat_rename(at("p.ctl.new").c_str(), at("p.ctl").c_str()));
    EXPECT_EQ(get("p.ctl"), "new");
    EXPECT_EQ(get("p.ctl.bak"), "old");
    EXPECT_TRUE(plat_remove(at("P.CTL.BAK").c_str()));
    EXPECT_FALSE(plat_remove(at("p.ctl.bak").c_str()));

    ::chmod(at("p.ctl").c_str(), 0640);
    ASSERT_TRUE(plat_replace_file(at("p.ctl").c_str(), "whole", 5));
    EXPECT_EQ(get("p.ctl"), "whole");
    struct stat st;
    ASSERT_EQ(::stat(at("p.ctl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir_)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // no temporary left behind
    EXPECT_FALSE(plat_replace_file(at("none/x").c_str(), "x", 1));
}

TEST_F(Names, LastWriteTimesAtFullResolution)
{
    put("t.ttl", "x");
    auto base = fs::last_write_time(dir_ / "t.ttl");
    PlatFileTime a, b;
    ASSERT_TRUE(plat_file_time(at("T.TTL").c_str(), &a));
    fs::last_write_time(dir_ / "t.ttl", base + std::chrono::nanoseconds(1));
    ASSERT_TRUE(plat_file_time(at("t.ttl").c_str(), &b));
    EXPECT_FALSE(a == b);
    fs::last_write_time(dir_ / "t.ttl", base);
    ASSERT_TRUE(plat_file_time(at("t.ttl").c_str(), &b));
    EXPECT_TRUE(a == b);
    PlatFileTime kept{7, 8};
    EXPECT_FALSE(plat_file_time(at("none.ttl").c_str(), &kept));
    EXPECT_EQ(kept.sec, 7);
    EXPECT_EQ(kept.nsec, 8);
}

}  // namespace
