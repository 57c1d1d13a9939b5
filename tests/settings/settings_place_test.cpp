// Where the settings are read from and written to: the start folder's file, else the user's
// ($XDG_CONFIG_HOME/velmor), else the program folder's own; what the window writes back never
// goes into the program's folder unless the command line named the file there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "defs/ini_write.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/settings.h"
#include "plat/path.h"
#include "settings_fixture.h"

namespace {

// The program folder of a test program is the build folder, shared by every test: its own file
// gets a name no other test reads (the default name stays "velmor.ini" for the others). The
// user's folder lies in the test's folder.
class SettingsPlace : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        static int n = 0;
        name_ = "velmor_own_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".ini";
        std::strcpy(g_cmd_ini_name, name_.c_str());
        g_cmd_ini_given = 0;
        prog_ = fs::path(plat_program_dir()) / name_;
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        saved_xdg_ = xdg ? xdg : "";
        setenv("XDG_CONFIG_HOME", at("cfg").c_str(), 1);
    }
    void TearDown() override
    {
        fs::remove(prog_);
        setenv("XDG_CONFIG_HOME", saved_xdg_.c_str(), 1);
        g_cmd_ini_given = 0;
        g_ini_user_path[0] = 0;
        SettingsTest::TearDown();
    }
    std::string user() const { return at("cfg/velmor/" + name_); }
    void put_own(const std::string& text) const { std::ofstream(prog_, std::ios::binary) << text; }
    std::string own() const
    {
        std::ifstream in(prog_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string name_;
    fs::path prog_;
    std::string saved_xdg_;
};

TEST_F(SettingsPlace, TheStartFolderThenTheUsersThenTheProgramsOwn)
{
    struct Case {
        bool here, users, programs;
        int skip_block;         // which file was read: 1 here, 2 the user's, 3 the program's, 5 none
        const char* read;       // the file in use: "here", "user", "program"
        bool write_to_user;     // what the window writes goes to the user's file
    };
    const Case cases[] = {
        {true, true, true, 1, "here", false},
        {false, true, true, 2, "user", false},
        {true, false, true, 1, "here", false},
        {false, false, true, 3, "program", true},
        {false, false, false, 5, "program", true},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "cfg");
        fs::remove(dir_ / name_);
        fs::remove(prog_);
        if (c.here)
            put(name_, "[Define]\nSKIP BLOCK=1\n");
        if (c.users)
            put("cfg/velmor/" + name_, "[Define]\nSKIP BLOCK=2\n");
        if (c.programs)
            put_own("[Define]\nSKIP BLOCK=3\n");
        ini_read_settings();
        const std::string where = std::string(c.read) == "here" ? at(name_)
                                  : std::string(c.read) == "user" ? user()
                                                                  : prog_.string();
        EXPECT_EQ(g_settings.skip_block, c.skip_block) << c.read;
        EXPECT_EQ(std::string(g_ini_path), where);
        EXPECT_EQ(std::string(g_ini_user_path), c.write_to_user ? user() : "") << c.read;
    }
}

// The user's file starts as the program's own, so that it keeps the tables and every other key
// the window does not write; the program's file keeps every byte, and the next start reads the
// user's.
TEST_F(SettingsPlace, WrittenBackIntoTheUsersCopyOfTheProgramsOwnFile)
{
    const std::string shipped = "; what comes with the program\n[Table]\nTOOL_TABLE=mine.ttl\n"
                                "[Define]\nSKIP BLOCK=3\n[Save]\nDISPLAY=0\n";
    put_own(shipped);
    ini_read_settings();
    g_settings.box_max[2] = 42.5;
    ini_write_settings(nullptr);
    EXPECT_EQ(own(), shipped);
    EXPECT_EQ(std::string(g_ini_path), user());
    EXPECT_STREQ(g_ini_user_path, "");
    const std::string written = get("cfg/velmor/" + name_);
    EXPECT_EQ(written.rfind(shipped.substr(0, shipped.find("[Save]")), 0), 0u) << written;
    EXPECT_NE(written.find("INITIAL SIZE=(0,0,0,100,100,42.5)\n"), std::string::npos) << written;
    EXPECT_NE(written.find("VIEW_T=0\n"), std::string::npos) << written;

    // A key a dialog keeps at once lands there too.
    ASSERT_TRUE(ini_write_key("Define", "NEW CONTROL POINT", "CURRENT"));
    EXPECT_EQ(own(), shipped);
    EXPECT_NE(get("cfg/velmor/" + name_).find("NEW CONTROL POINT=CURRENT\n"), std::string::npos);

    ini_read_settings();
    EXPECT_EQ(std::string(g_ini_path), user());
    EXPECT_STREQ(g_ini_user_path, "");
    EXPECT_EQ(g_settings.skip_block, 3);
    EXPECT_EQ(g_settings.box_max[2], 42.5);
    EXPECT_EQ(std::string(g_ttl_path).substr(std::string(g_ttl_path).rfind('/') + 1), "mine.ttl");
}

// Without a file anywhere the user's file takes the written keys alone.
TEST_F(SettingsPlace, WithoutAnyFileTheUsersFileIsMade)
{
    ini_read_settings();
    ini_write_settings(nullptr);
    EXPECT_FALSE(fs::exists(prog_));
    // A new file has the line ends of a profile file made on its own system, CR LF.
    EXPECT_NE(get("cfg/velmor/" + name_).find("[DMEdata]\r\nINITIAL SIZE=(0,0,0,100,100,30)\r\n"),
              std::string::npos) << get("cfg/velmor/" + name_);
}

// A file the command line named is written where it was found, the program's folder included;
// so is a file of the start folder.
TEST_F(SettingsPlace, ANamedFileAndTheStartFoldersAreWrittenWhereTheyWereFound)
{
    put_own("[Define]\nSKIP BLOCK=3\n");
    g_cmd_ini_given = 1;
    ini_read_settings();
    EXPECT_STREQ(g_ini_user_path, "");
    ini_write_settings(nullptr);
    EXPECT_NE(own().find("INITIAL SIZE="), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "cfg"));

    g_cmd_ini_given = 0;
    put(name_, "[Define]\nSKIP BLOCK=1\n");
    ini_read_settings();
    ini_write_settings(nullptr);
    EXPECT_NE(get(name_).find("INITIAL SIZE="), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "cfg"));
}

// Started in the program's folder: its file there is still the program's own, read after the
// user's and never written.
TEST_F(SettingsPlace, StartedInTheProgramsFolderTheUsersFileComesFirst)
{
    put_own("[Define]\nSKIP BLOCK=3\n");
    fs::current_path(plat_program_dir());
    ini_read_settings();
    EXPECT_EQ(g_settings.skip_block, 3);
    EXPECT_EQ(std::string(g_ini_user_path), user());
    ini_write_settings(nullptr);
    EXPECT_EQ(own(), "[Define]\nSKIP BLOCK=3\n");
    ini_read_settings();
    EXPECT_EQ(std::string(g_ini_path), user());
    EXPECT_EQ(g_settings.skip_block, 3);
}

// A user's folder that cannot be made: nothing is written anywhere, the run log says so.
TEST_F(SettingsPlace, AUsersFolderThatCannotBeMadeWritesNothing)
{
    put_own("[Define]\nSKIP BLOCK=3\n");
    put("cfg", "a file where the folder would be");
    const int english = g_english_ui;
    g_english_ui = 1;
    ini_read_settings();
    ini_write_settings(nullptr);
    EXPECT_FALSE(ini_write_key("Define", "NEW CONTROL POINT", "CURRENT"));
    g_english_ui = english;
    EXPECT_EQ(own(), "[Define]\nSKIP BLOCK=3\n");
    EXPECT_EQ(std::string(g_ini_path), prog_.string());
    EXPECT_NE(get("velmor.log").find(user() + ": the settings file cannot be made"), std::string::npos)
        << get("velmor.log");
}

}  // namespace
