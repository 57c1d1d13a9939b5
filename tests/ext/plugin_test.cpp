/*
 * Loads folders of small test modules and checks which slots of the global plug-in tables they
 * fill, which entries get called and what is left afterwards. plugin_load_all finds the entries
 * and reads the suffixes, plugin_init_all then runs INIT and asks for names in the language given,
 * and plugin_free_all and plugin_unload_all release the modules and empty the slots. The tests
 * read the tables directly and use the modules' call log to tell a call made from one left out.
 * The last tests go through mtl_read and ini_read_settings, which reach a plug-in only while it is
 * loaded.
 */
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "defs/mtl.h"
#include "defs/settings.h"

#include "defs/cmdline_state.h"
#include "ext/plugin.h"
#include "ext/plugin_state.h"
#include "ext_fixture.h"
#include "plat/enc.h"

using PluginLoad = ExtTest;

TEST_F(PluginLoad, EveryKindIsFoundByItsModuleName)
{
    load_set("full");
    ASSERT_EQ(g_plugin_read_count, 1);
    const ReaderPlugin& r = g_plugin_read[0];
    ASSERT_NE(r.handle, nullptr);
    EXPECT_STREQ(r.suffix, ".TAX;.TPY");
    EXPECT_EQ(r.path_color_flag, 1);
    EXPECT_EQ(r.path_colors[4][7], 39);
    EXPECT_NE(r.path, nullptr);
    EXPECT_EQ(r.path_ijk, nullptr);
    // The slot after the last loaded reader has a null handle, the mark of an unused slot.
    EXPECT_EQ(g_plugin_read[1].handle, nullptr);

    EXPECT_EQ(g_plugin_sim_count, 2);
    EXPECT_EQ(g_plugin_load_count, 0);
    EXPECT_EQ(g_plugin_mod_count, 0);
    ASSERT_EQ(g_plugin_save_count, 1);
    EXPECT_STREQ(g_plugin_save[0].suffix, ".VSV");
    // The NC comment tool module under its "zudivir" name, with only the whole-file entry.
    ASSERT_NE(g_plugin_nccom.handle, nullptr);
    EXPECT_NE(g_plugin_nccom.tool_f, nullptr);
    EXPECT_EQ(g_plugin_nccom.tool, nullptr);
    EXPECT_NE(g_plugin_editor.find_window, nullptr);
    EXPECT_NE(g_plugin_editor.jump, nullptr);
    EXPECT_EQ(g_plugin_editor.jump2, nullptr);
    EXPECT_NE(g_plugin_sync.get, nullptr);
    EXPECT_EQ(g_plugin_sync.put, nullptr);
    // The equality would also hold with both pointers null, so the next check is needed as well.
    EXPECT_EQ(g_vlsync_getname, g_plugin_sync.get_name);
    EXPECT_NE(g_vlsync_getname, nullptr);
    // Suffixes are read at load time; names only at initialisation.
    EXPECT_TRUE(called("SUFFIX A"));
    EXPECT_FALSE(called("INIT A"));
    EXPECT_STREQ(r.name, "");
}

TEST_F(PluginLoad, InitialisationNamesTheModulesInTheUiLanguage)
{
    load_set("full");
    plugin_init_all(1);
    EXPECT_STREQ(g_plugin_read[0].name, "Test reader A");
    EXPECT_TRUE(called("KIND A 1"));
    // The module writes only "Sim " and its tag. The program appends the key, F8 for slot 0 and F9
    // for slot 1.
    EXPECT_STREQ(g_plugin_sim[0].name, "Sim A or F8");
    EXPECT_STREQ(g_plugin_sim[1].name, "Sim B or F9");
    EXPECT_STREQ(g_plugin_save[0].name, "Saver");
    int32_t result = 0;
    EXPECT_TRUE(plugin_save_parameter(0, &result));
    EXPECT_EQ(result, 7);
    // Only slot 0 holds a saver, so index 1 is an empty slot and -1 lies outside the table; both
    // return false.
    EXPECT_FALSE(plugin_save_parameter(1, &result));
    EXPECT_FALSE(plugin_save_parameter(-1, &result));

    load_set("full");  // loading again starts from empty slots
    plugin_init_all(0);
    EXPECT_STREQ(g_plugin_read[0].name, "Reader A JA");
    // The expected key text is converted to Shift-JIS because the names are compared byte by byte.
    EXPECT_EQ(std::string(g_plugin_sim[0].name), std::string("Sim A") + enc_sjis(" or F8キー"));
    EXPECT_STREQ(plugin_nccom_menu_text(1), "Disable zudivir.dll(&N)");
}

TEST_F(PluginLoad, ReleaseAndUnloadReachEveryKind)
{
    load_set("full");
    plugin_init_all(1);
    plugin_free_all();
    for (const char* line : {"FREE A", "SIMFREE A", "SIMFREE B", "SYNCFREE"})
        EXPECT_TRUE(called(line)) << line;
    // Unloading is a separate step after the release calls. The global sync hook has to be cleared
    // along with its slot, or it would keep pointing into a closed library.
    plugin_unload_all();
    EXPECT_EQ(g_plugin_read[0].handle, nullptr);
    EXPECT_EQ(g_plugin_read_count, 0);
    EXPECT_EQ(g_plugin_sim_count, 0);
    EXPECT_EQ(g_plugin_nccom.handle, nullptr);
    EXPECT_EQ(g_plugin_editor.handle, nullptr);
    EXPECT_EQ(g_plugin_sync.handle, nullptr);
    EXPECT_EQ(g_vlsync_getname, nullptr);
}

// PATH, CLOSE and the name are checked besides the suffix, so a loader that accepted the
// underscore spelling for the first entry only would fail here.
TEST_F(PluginLoad, UnderscoreNamesAreUsedForEveryEntry)
{
    load_set("under");
    ASSERT_EQ(g_plugin_read_count, 1);
    EXPECT_STREQ(g_plugin_read[0].suffix, ".TUX;.TPY");
    EXPECT_NE(g_plugin_read[0].path, nullptr);
    EXPECT_NE(g_plugin_read[0].close, nullptr);
    plugin_init_all(1);
    EXPECT_STREQ(g_plugin_read[0].name, "Test reader U");
}

// vlread lacks PATH and PATHIJK, vlread2 declines in INIT, vleditor lacks FINDWINDOW, vlsync
// has no entry, vlsim.so is not a library.
TEST_F(PluginLoad, ModulesWithoutTheirEntriesLeaveTheSlotToTheNextName)
{
    load_set("skip");
    ASSERT_EQ(g_plugin_read_count, 3);
    EXPECT_STREQ(g_plugin_read[0].suffix, ".TBX;.TPY");
    EXPECT_EQ(g_plugin_read[0].path, nullptr);
    // Either PATH or PATHIJK is enough to keep a reader: this one has a null path and is still
    // loaded.
    EXPECT_NE(g_plugin_read[0].path_ijk, nullptr);
    EXPECT_STREQ(g_plugin_read[1].suffix, ".TCX;.TPY");
    EXPECT_STREQ(g_plugin_read[2].suffix, ".TDX;.TPY");
    EXPECT_EQ(g_plugin_editor.handle, nullptr);
    EXPECT_EQ(g_plugin_sync.handle, nullptr);
    EXPECT_EQ(g_vlsync_getname, nullptr);
    EXPECT_EQ(g_plugin_sim_count, 0);

    plugin_init_all(1);
    EXPECT_TRUE(called("INIT C"));
    EXPECT_FALSE(called("KIND C 1"));  // declined before its name is asked for
    EXPECT_EQ(g_plugin_read[1].handle, nullptr);
    // The count falls to 2 but D stays in slot 2, as slots are not closed up. A loop that stopped
    // at the count would miss D.
    EXPECT_EQ(g_plugin_read_count, 2);
    EXPECT_STREQ(g_plugin_read[0].name, "Test reader B");
    EXPECT_STREQ(g_plugin_read[2].name, "Test reader D");
    // An emptied slot never matches, so the next slot's suffix decides.
    EXPECT_EQ(plugin_reader_for_path("a.tcx"), -1);
    EXPECT_EQ(plugin_reader_for_path("a.TDX"), 2);
    // B and D both list .TPY; the lowest matching slot wins, so the answer is 0.
    EXPECT_EQ(plugin_reader_for_path("a.tpy"), 0);
}

TEST_F(PluginLoad, AFourthQualifyingReaderIsNotLoaded)
{
    load_set("four");
    EXPECT_EQ(g_plugin_read_count, 3);
    EXPECT_STREQ(g_plugin_read[2].suffix, ".TCX;.TPY");
    // C takes the third and last slot. D's suffix is never asked for, so the search ends once the
    // slots are full.
    EXPECT_TRUE(called("SUFFIX C"));
    EXPECT_FALSE(called("SUFFIX D"));
}

TEST_F(PluginLoad, MissingOrOverlongFoldersLoadNothing)
{
    // The first folder does not exist; the second is 251 characters long before a module name is
    // joined to it. Initialising, looking up and freeing must all cope with empty tables.
    for (std::string dir : {std::string("/nonexistent/velmor/plugins/"), std::string(250, 'x') + "/"}) {
        std::snprintf(g_plugin_dir, sizeof g_plugin_dir, "%s", dir.c_str());
        plugin_load_all();
        plugin_init_all(1);
        EXPECT_EQ(g_plugin_read_count, 0);
        EXPECT_EQ(g_plugin_editor.handle, nullptr);
        EXPECT_EQ(plugin_reader_for_path("a.tax"), -1);
        plugin_free_all();
    }
}

TEST_F(PluginLoad, TextsFilledToTheLastByteAreCutAtTheirBuffer)
{
    load_set("overlong");
    ASSERT_EQ(g_plugin_read_count, 1);
    // One byte goes to the terminating zero, so a buffer of PLUGIN_SUFFIX_SIZE holds one character
    // less.
    EXPECT_EQ(std::string(g_plugin_read[0].suffix), std::string(PLUGIN_SUFFIX_SIZE - 1, 'X'));
    plugin_init_all(1);
    EXPECT_EQ(std::string(g_plugin_read[0].name), std::string(PLUGIN_NAME_SIZE - 1, 'N'));
}

TEST(PluginSuffix, MatchesTheEndOfTheNameWithoutRegardToCase)
{
    int dummy = 0;
    // Any non-null address stands for a loaded module here, so no plug-in and no fixture are
    // needed.
    const void* h = &dummy;
    struct Case {
        const void* handle;
        const char* name;
        const char* list;
        int want;
    } cases[] = {
        {h, "prog.tax", ".TAX;.TPY", 1},
        {h, "PROG.TPY", ".tax;.tpy", 1},
        {h, "prog.nc", ".TAX;.TPY", 0},
        {h, "x", ".TAX", 0},            // suffix longer than the name
        {h, "prog.nc", ";;", 0},        // empty entries match nothing
        {h, "prog.nc", "", 0},
        {nullptr, "prog.tax", ".TAX", 0},  // an unused slot never matches
    };
    for (const Case& c : cases)
        EXPECT_EQ(plugin_suffix_match(c.handle, c.name, c.list), c.want) << c.name << " " << c.list;
}

TEST_F(PluginLoad, TheSyncPluginHearsTheMachineName)
{
    load_set("full");
    plugin_init_all(1);
    const std::string mtl = (scratch_ / "m.mtl").string();
    {
        std::ofstream out(mtl);
        out << "NAME=SYNCMACH\n";
    }
    std::snprintf(g_mtl_path, sizeof g_mtl_path, "%s", mtl.c_str());
    mtl_read(1);
    EXPECT_TRUE(called("GETNAME SYNCMACH 1"));
    plugin_unload_all();
    mtl_read(1);  // after unloading, nothing is called
    const std::vector<std::string> log = calls();
    // The log still holds the line from the first mtl_read, so called() could not reveal a second
    // call. Counting exactly one does.
    EXPECT_EQ(std::count(log.begin(), log.end(), "GETNAME SYNCMACH 1"), 1);
}

TEST_F(PluginLoad, TheSettingsReaderHandsTheEditorCommandToTheEditorPlugin)
{
    const std::string ini = (scratch_ / "velmor.ini").string();
    {
        std::ofstream out(ini);
        // The %2 and %1 reach the plug-in unexpanded, as the OPTION line checked below shows.
        out << "[ExecEditor]\nEXEC_PROGRAM=/opt/ed/ed -q\nEXEC_OPTION=+%2 %1\n";
    }
    // The fixture does not restore the settings file name, so the test saves it here and puts it
    // back at its end.
    const std::string saved_name = g_cmd_ini_name;
    std::snprintf(g_cmd_ini_name, sizeof g_cmd_ini_name, "%s", ini.c_str());
    g_editor_kind = 0;
    ini_read_settings();  // no editor plug-in yet: nothing is handed over
    EXPECT_EQ(g_editor_kind, 0);
    load_set("full");
    ini_read_settings();
    EXPECT_TRUE(called("PROGRAM /opt/ed/ed -q"));
    EXPECT_TRUE(called("OPTION +%2 %1"));
    // Kind 99 appears only after the hand-off to a plug-in; the same file read without one left
    // the kind at 0.
    EXPECT_EQ(g_editor_kind, 99);
    EXPECT_STREQ(g_editor_paths.program, "/opt/ed/ed -q");
    plugin_unload_all();
    // The kind is still 99 from the hand-off, so it is cleared first; otherwise the last check
    // could not show that nothing was handed over.
    g_editor_kind = 0;
    ini_read_settings();  // unloaded: the hand-off is gone with the plug-in
    EXPECT_EQ(g_editor_kind, 0);
    std::snprintf(g_cmd_ini_name, sizeof g_cmd_ini_name, "%s", saved_name.c_str());
}
