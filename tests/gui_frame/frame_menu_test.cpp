// The main window as it opens: its menus in both languages, the caption and the status bar's
// parts, the placement rule and the part edges.
#include "frame_fixture.h"

#include "shell/menu_msg.h"

#include <wx/statusbr.h>

namespace {

std::string menu_title(int i)
{
    return g_main_frame->GetMenuBar()->GetMenuLabel(size_t(i)).utf8_str().data();
}

std::string item_label(int id)
{
    return g_main_frame->GetMenuBar()->FindItem(menu_wx_id(id))->GetItemLabel().utf8_str().data();
}

TEST_F(FrameTest, JapaneseMenusWithoutTheMessageFile)
{
    start();
    EXPECT_EQ(g_english_ui, 0);
    const char* titles[] = {"NCデータ(&N)", "被切削材(&W)", "加工(&R)", "設定ファイル(&T)",
                            "表示制御(&P)", "オプション(&O)", "ヘルプ(&H)"};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(menu_title(i), titles[i]);
    EXPECT_EQ(item_label(ID_NC_SELECT), "選択（&S）");
    EXPECT_EQ(item_label(ID_VERSION), "バージョン/環境情報(&V)");
    EXPECT_EQ(item_label(ID_STOP_NONE), "ノンストップ(&N)");
    // Before a program is selected its commands are greyed, and so are the work's before a work.
    for (int id : {ID_NC_CHECK, ID_EDITOR, ID_RUN_REAL, ID_RUN_SKIP, ID_RUN_RESULT, ID_PATH,
                   ID_WORK_SAVE, ID_WORK_MOVE, ID_DIFFERENCE})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {ID_NC_SELECT, ID_WORK_LOAD, ID_EXIT, ID_MOVIE, ID_VERSION})
        EXPECT_TRUE(enabled(id)) << id;
    // Check marks from the options: non-stop, tool-centre control normal.
    EXPECT_TRUE(checked(ID_STOP_NONE));
    EXPECT_FALSE(checked(ID_STOP_NONE + 1));
    EXPECT_TRUE(checked(ID_TCP_OFF));
}

// The message file's texts land on every item in menu order, then the command-menu labels.
TEST_F(FrameTest, EnglishMenusFromTheMessageFile)
{
    start({}, true);
    EXPECT_EQ(g_english_ui, 1);
    const char* titles[] = {"NC Data(&N)", "Work(&W)", "Cutting(&R)", "Definition Files(&T)",
                            "Display(&P)", "Options(&O)", "Help(&H)"};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(menu_title(i), titles[i]);
    EXPECT_EQ(item_label(ID_NC_SELECT), "Select(&S)");
    EXPECT_EQ(item_label(ID_VICE_MODEL), "Load Vice Model (STL)(&V)");
    EXPECT_EQ(item_label(ID_STOP_NONE), "Non-stop(&N)");
    EXPECT_EQ(item_label(ID_TCP_MODE2), "Forced Type 2(&2)");
    EXPECT_EQ(item_label(ID_MOVIE), "Movie Settings(&V)");
    EXPECT_EQ(item_label(ID_PERSPECTIVE), "Perspective(&@)");
    EXPECT_EQ(item_label(ID_VERSION), "Version/Environment(&V)");
    EXPECT_STREQ(g_cmd_menu_labels[0], "Menu");
    EXPECT_STREQ(g_cmd_menu_labels[1], "Init(&R)");
    EXPECT_STREQ(g_cmd_menu_labels[13], " XZ (&8)");
    EXPECT_STREQ(g_cmd_menu_labels[21], "Save(&B)");
}

// A message file with one text: every menu and item takes it, and every command-menu button
// its first four bytes with the button's own mnemonic.
TEST_F(FrameTest, AShortMessageFileRepeatsItsLastText)
{
    put("velmor5000.mes", "[File(&F)]\n");
    start();
    EXPECT_EQ(g_english_ui, 1);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(menu_title(i), "File(&F)");
    EXPECT_EQ(item_label(ID_VERSION), "File(&F)");
    EXPECT_STREQ(g_cmd_menu_labels[0], "File(&F)");
    EXPECT_STREQ(g_cmd_menu_labels[1], "File(&R)");
    EXPECT_STREQ(g_cmd_menu_labels[21], "File(&B)");
}

// A message file whose menu texts come out empty, or hold bytes that are no text, gives the
// built-in English texts (those of the file that comes with the program) and says so, instead
// of a menu bar of empty or garbage labels.
TEST_F(FrameTest, AnUnusableMessageFileGivesTheBuiltInEnglishMenus)
{
    std::string noise;
    uint32_t x = 7;
    for (int i = 0; i < 20000; i++) {
        x = x * 1103515245u + 12345u;
        noise += char(x >> 24);
    }
    for (const std::string& text : {std::string("[]\n"), noise}) {
        put("velmor5000.mes", text);
        testing::internal::CaptureStderr();
        start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_english_ui, 1);
        EXPECT_EQ(menu_title(0), "NC Data(&N)");
        EXPECT_EQ(menu_title(6), "Help(&H)");
        EXPECT_EQ(item_label(ID_DIFFERENCE), "Paint Difference(&F)");
        EXPECT_EQ(item_label(ID_STOP_NONE), "Non-stop(&N)");
        EXPECT_EQ(item_label(ID_VERSION), "Version/Environment(&V)");
        EXPECT_STREQ(g_cmd_menu_labels[0], "Menu");
        EXPECT_STREQ(g_cmd_menu_labels[2], "Max (&F)");
        EXPECT_NE(err.find("velmor5000.mes: "), std::string::npos) << err;
        EXPECT_EQ(err.find("empty label"), std::string::npos) << err;
        EXPECT_EQ(close_window(), 0);
    }
}

struct CaptionCase {
    bool english;
    const char* before;     // no program selected
    const char* selected;   // part.nc selected
    const char* parts[5];   // status parts 5, 6, 7, 8, 9
};

TEST_F(FrameTest, CaptionAndStatusBarInBothLanguages)
{
    const CaptionCase cases[] = {
        {false, "OGUMA VMC - NCデータ未選択(atc,hanuc,oguma) 干渉チェック-YOON",
         "OGUMA VMC - part.nc(atc,hanuc,oguma) 干渉チェック-YOON",
         {"座標系(G54)", "通常加工モード", "基準:NONE", "描画 ◎ ", ""}},
        {true, "OGUMA VMC - Not Selected(atc,hanuc,oguma)Check-YOON",
         "OGUMA VMC - part.nc(atc,hanuc,oguma)Check-YOON",
         {"Workpiece(G54)", "Normal", "Basic:NONE", "Disp ◎ ", ""}},
    };
    for (const CaptionCase& c : cases) {
        start({}, c.english);
        EXPECT_EQ(caption(), c.before);
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(status(5 + k), c.parts[k]) << 5 + k;
        select_nc("part.nc");
        gui_pump(50);
        EXPECT_EQ(caption(), c.selected);
        EXPECT_TRUE(enabled(ID_RUN_REAL));
        EXPECT_TRUE(enabled(ID_NC_CHECK));
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

// Part edges: 140 and 190, then the rest in eighths rounded toward zero, the last to the edge.
TEST(FrameStatus, PartEdges)
{
    int edges[10];
    frame_status_edges(1000, edges);
    const int want[10] = {140, 190, 291, 392, 493, 595, 696, 797, 898, -1};
    for (int k = 0; k < 10; k++)
        EXPECT_EQ(edges[k], want[k]) << k;
}

// The stored placement is used only when it fits the one screen.
TEST(FramePlacement, FitsTheScreen)
{
    struct Case {
        int left, top, width, height;
        bool fits;
    };
    const Case cases[] = {
        {0, 0, 1024, 768, true},      {1600, 1200, 1, 1, true},   {1601, 0, 100, 100, false},
        {0, 0, 1601, 100, false},     {0, 1201, 100, 100, false}, {0, 0, 0, 100, false},
        {-100, 0, 100, 100, false},   {-99, 0, 100, 100, true},   {0, -99, 100, 100, true},
        {0, -100, 100, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_placement_fits(1600, 1200, c.left, c.top, c.width, c.height), c.fits)
            << c.left << "," << c.top << "," << c.width << "," << c.height;
}

// The stored "Save" placement opens the window there and is written back at the close.
TEST_F(FrameTest, StoredPlacementRoundTrip)
{
    put("velmor.ini", get("velmor.ini") + "\n[Save]\nDISPLAY=1\nX=60\nY=40\nWIDE=900\nHEIGHT=700\nSHOW=1\n");
    start();
    const wxSize size = g_main_frame->GetSize();
    EXPECT_EQ(size.GetWidth(), 900);
    EXPECT_EQ(size.GetHeight(), 700);
    close_window();
    const std::string ini = get("velmor.ini");
    EXPECT_NE(ini.find("WIDE=900"), std::string::npos);
    EXPECT_NE(ini.find("HEIGHT=700"), std::string::npos);
    EXPECT_NE(ini.find("SCREENS=1"), std::string::npos);
}

}  // namespace
