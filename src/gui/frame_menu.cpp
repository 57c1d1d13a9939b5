// The main menu (its seven menus with their command identifiers and Japanese texts), the
// mouse-mode popup menu, the English texts of the message file, check marks and greying.
#include "gui/frame.h"

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "ext/plugin_state.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "shell/menu_msg.h"
#include "sim/path_run.h"
#include "sim/run_control.h"
#include "view/view_nav.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>

#include <cstring>
#include <vector>

namespace {

// SUB opens a submenu and SUB_END closes it; the entries between the two go into that submenu.
// Only one level can be nested, because SUB_END always returns to the top menu.
enum Kind { ITEM, CHECK, SEPARATOR, SUB, SUB_END };

// Separators and both submenu markers carry id 0, and only SUB among them has a text, the title of
// its submenu.
struct Entry {
    int id;
    const char* japanese;   // UTF-8; made cp932 and then shown
    Kind kind;
};

// The entries stand in display order, and that order is relied on: run_lock addresses items by
// position and menu_translate matches texts to them by sequence.
struct Menu {
    const char* title;
    std::vector<Entry> entries;
};

// The menu resource: items greyed at start are listed in greyed_at_start below.
const std::vector<Menu>& menus()
{
    // Built once, on the first call. Moving, adding or removing an entry in the first five menus
    // means checking the position numbers in run_lock again; separators count as positions, and a
    // submenu counts as one.
    static const std::vector<Menu> table = {
        {"NCデータ(&N)",
         {{ID_NC_SELECT, "選択（&S）", ITEM},
          {ID_NC_SELECT_FIT, "選択して最適被切削材定義(&W)", ITEM},
          {ID_NC_CHECK, "帳票出力（&V）", ITEM},
          {ID_EDITOR, "エディター編集(&E)", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_EXIT, "終了（&X）", ITEM}}},
        {"被切削材(&W)",
         {{ID_WORK_LOAD, "ZEV,DMF,STL,,,読み込み(&L)", ITEM},
          {ID_WORK_TWO_POINTS, "2点指示定義(&D)", ITEM},
          {ID_WORK_BY_ORIGIN, "ワーク座標原点基準定義(&W)", ITEM},
          {ID_WORK_CYLINDER, "円柱定義(&U)", ITEM},
          {ID_WORK_ENABLE, "削除/無効化/有効化(&N)", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_WORK_SAVE, "ZEV,STL,,,保存(&S)", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_WORK_ROTATE, "回転(&R)", ITEM},
          {ID_WORK_MOVE, "移動(&M)", ITEM},
          {ID_WORK_OFFSET, "オフセット(&O)", ITEM},
          {ID_WORK_XYZ_CUT, "XYZ値カット(&Z)", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_WORK_PAINT, "ペンキの全面塗り(&A)", ITEM},
          {ID_WORK_PEEL, "ペンキをはがす(&C)", ITEM},
          {ID_WORK_PEN, "ペンの色をはがす(&E)", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_BASIC_MODEL, "基準形状指定(&B)", ITEM},
          {ID_DIFFERENCE, "差分塗り(&F)", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_VICE_MODEL, "バイス形状(STL)読み込み(&V)", ITEM}}},
        {"加工(&R)",
         {{ID_RUN_REAL, "実加工(&R)", ITEM},
          {ID_RUN_SKIP, "スキップ加工(&S)", ITEM},
          {ID_RUN_RESULT, "加工して結果表示(&T or F5キー)", ITEM},
          {ID_ROTARY_REAL, "回転動作実加工モード(&A)", CHECK},
          {ID_RAPID_REAL, "早送り部実加工モード(&0)", CHECK},
          {0, nullptr, SEPARATOR},
          {ID_PATH, "パス表示(&P or F6キー)", CHECK},
          {ID_PATH_NOROT, "回転成分を補間しないパス表示(&D or F7)", CHECK},
          {0, nullptr, SEPARATOR},
          {ID_BLOCK_SKIP, "オプショナルブロックスキップ設定(&B)", ITEM},
          {0, "停止位置の指定(&N)", SUB},
          {ID_STOP_NONE + 1, "M00停止(&M)　通常モード", CHECK},
          {ID_STOP_NONE + 2, "M01も停止(&O) ｵﾌﾟｼｮﾅﾙｽﾄｯﾌﾟ", CHECK},
          {ID_STOP_NONE + 3, "シングルブロック(&S)", CHECK},
          {ID_STOP_DEFINED, "指定位置で停止(&D) CTLファイルで定義", CHECK},
          {0, nullptr, SEPARATOR},
          {ID_STOP_NONE, "ノンストップ(&N)", CHECK},
          {0, nullptr, SUB_END},
          {0, nullptr, SEPARATOR},
          {ID_CUT_CHECKS, "切削干渉チェックの設定(&I)", ITEM},
          {ID_STRUCT_CHECKS, "構造物干渉チェックの設定(&M)", ITEM},
          {0, nullptr, SEPARATOR},
          {0, "工具先端点制御(&C)", SUB},
          {ID_TCP_OFF, "通常(&N)", CHECK},
          {ID_TCP_MODE1, "強制指定-タイプ1(&1)", CHECK},
          {ID_TCP_MODE2, "強制指定-タイプ2(&2)", CHECK},
          {0, nullptr, SUB_END},
          {0, nullptr, SEPARATOR},
          {ID_CONTROL_POINT, "制御点座標値設定(&X)", ITEM},
          {ID_D_OFFSETS, "工具径補正値設定(&K)", ITEM},
          {ID_H_OFFSETS, "工具長補正値設定(&L)", ITEM},
          {ID_WORK_COORDS, "ワーク座標系設定(&W)", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_MOVIE, "動画保存設定(&V) - 暫定仕様", ITEM}}},
        {"設定ファイル(&T)",
         {{ID_LOAD_TTL, "工具設定ファイルの指定(&T) 編集:F2キー", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_LOAD_CTL, "コントローラー定義ファイルの指定(&C) 編集:F3キー", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_LOAD_MTL, "機械定義ファイルの指定(&M) 編集:F4キー", ITEM}}},
        {"表示制御(&P)",
         {{ID_COMMAND_MENU, "コマンドメニュー表示(&M)", CHECK},
          {ID_TOOL_PANE, "工具表示ダイアログ表示(&T)", CHECK},
          {ID_PATH_POINTS, "パスの構成点表示(&C)", CHECK},
          {ID_AXES, "座標軸表示(&O)", CHECK},
          {0, nullptr, SEPARATOR},
          {ID_COLORS, "色の設定(&W)", ITEM},
          {ID_DISPLAY_ONOFF, "表示ON/OFF/半透明制御(&P)", ITEM},
          {ID_PERSPECTIVE, "遠近感(&@)", CHECK}}},
        {"オプション(&O)",
         {{ID_PITCH, "ピッチ（精度）指定(&P)", ITEM}, {ID_STARTUP_STATE, "起動時の状態設定(&I)", ITEM}}},
        {"ヘルプ(&H)",
         {{ID_HELP, "ヘルプ(&H or F1キー)", ITEM},
          {ID_WEB_PAGE, "ホームページへ(&G)", ITEM},
          {0, nullptr, SEPARATOR},
          {ID_VERSION, "バージョン/環境情報(&V)", ITEM}}},
    };
    return table;
}

// Greyed in the resource: they wait for an NC program, a work or a basic model.
const int GREYED_AT_START[] = {ID_NC_CHECK, ID_EDITOR,  ID_RUN_REAL, ID_RUN_SKIP,
                               ID_RUN_RESULT, ID_PATH,  ID_PATH_NOROT};

// Items that act on an existing work. The ones that load or define a work, and the vice model, are
// left out and stay usable without one. ID_DIFFERENCE is left out too, since menu_enable_items
// gives it a second condition.
const int WORK_ITEMS[] = {ID_WORK_ENABLE, ID_WORK_SAVE, ID_WORK_ROTATE, ID_WORK_MOVE,
                          ID_WORK_OFFSET, ID_WORK_XYZ_CUT, ID_WORK_PAINT, ID_WORK_PEEL,
                          ID_WORK_PEN,    ID_BASIC_MODEL};

// The toolkit keeps menu identifiers below 0x7fff: the command identifiers from 32768 on stand
// in the menus 30000 lower.
constexpr int MENU_ID_SHIFT = 30000;
// Past the shifted command identifiers (up to 33000 - MENU_ID_SHIFT).
constexpr int MENU_PLUGIN_SIM_WX = 3100;

// For texts in cp932, such as those of the message file: they pass through UTF-8 on the way to the
// toolkit's string. The table's own texts are UTF-8 already and go through japanese() instead.
wxString shown(const char* cp932)
{
    return wxString::FromUTF8(enc_to_utf8(cp932));
}

wxString japanese(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Takes a command identifier and shifts it itself, so callers must not pass an already shifted
// one. The lookup comes first because the toolkit asserts when told to enable an item that does
// not exist; a null menu bar or a missing item is simply ignored.
void enable(wxMenuBar* menu, int id, bool on)
{
    if (menu && menu->FindItem(menu_wx_id(id)))
        menu->Enable(menu_wx_id(id), on);
}

// Same lookup as enable(). The IsCheckable test is needed because the toolkit asserts when a plain
// item is given a check mark.
void check(wxMenuBar* menu, int id, bool on)
{
    wxMenuItem* item = menu ? menu->FindItem(menu_wx_id(id)) : nullptr;
    if (item && item->IsCheckable())
        item->Check(on);
}

// Positions count from 0 and include separators. One outside the menu, negative ones included, is
// ignored, so the counts from the end in run_lock do no harm in a short menu. Applied to a
// submenu's entry, it greys the whole submenu.
void enable_position(wxMenu* m, int pos, bool on)
{
    if (m && pos >= 0 && pos < int(m->GetMenuItemCount())) {
        wxMenuItem* item = m->FindItemByPosition(size_t(pos));
        if (!item->IsSeparator())
            item->Enable(on);
    }
}

// The items that a run greys and its end enables again, by position as the menus hold them
// (simulation plug-ins insert theirs into the machining menu, which moves the tail).
void run_lock(wxMenuBar* menu, bool on, bool after_run)
{
    // Menus 0 to 4 are fetched by index below, so at least five must exist.
    if (!menu || menu->GetMenuCount() < 5)
        return;
    // Positions 0 to 2 are the two selections and the report; the editor and exit items behind
    // them are not touched.
    wxMenu* nc = menu->GetMenu(0);
    for (int p = 0; p <= 2; p++)
        enable_position(nc, p, on);
    wxMenu* work = menu->GetMenu(1);
    for (int p = 0; p < int(work->GetMenuItemCount()); p++) {
        // Position 5 is the first separator of the work menu.
        if (p != 5)
            enable_position(work, p, on);
    }
    wxMenu* run = menu->GetMenu(2);
    // These are the three run commands (0 to 2) and the two path displays (6, 7). The two real-cut
    // modes at 3 and 4 keep their state.
    for (int p : {0, 1, 2, 6, 7})
        enable_position(run, p, on);
    // Counted from the end, so that inserted plug-in items do not matter. The table gives 23
    // positions: 23 - 14 = 9 is the block skip, 10 the stop submenu, 12 the cutting checks and 22
    // the movie item. With two plug-in items the count is 25 and the block skip is found at 11.
    // This holds while insertions stand behind position 7 and before the block skip.
    if (after_run) {
        const int count = int(run->GetMenuItemCount());
        for (int back : {14, 13, 11, 1})
            enable_position(run, count - back, true);
    }
    wxMenu* defs = menu->GetMenu(3);
    for (int p = 0; p < int(defs->GetMenuItemCount()); p++)
        enable_position(defs, p, on);
    // Position 5 of the display menu is the colour setting, the first item after the separator.
    enable_position(menu->GetMenu(4), 5, on);
    enable(menu, ID_MOVIE, on);
    menu->Refresh();
}

// The three pictures of the popup menu: a turning arrow (rotate), a ruler (measure) and a line
// with its number (the NC line of a point).
wxBitmap popup_picture(int kind)
{
    wxBitmap bmp(16, 16);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(0, 0, 160), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (kind == 0) {
        // The arc runs counterclockwise from (13,8) to (8,13) about (8,8), three quarters of a
        // circle of radius 5. The two lines that follow form the arrowhead at its starting point.
        dc.DrawArc(13, 8, 8, 13, 8, 8);
        dc.DrawLine(13, 8, 15, 5);
        dc.DrawLine(13, 8, 10, 6);
    } else if (kind == 1) {
        dc.DrawRectangle(1, 5, 14, 6);
        // Ticks at x = 3, 6, 9 and 12, inside the ruler's frame.
        for (int x = 3; x < 15; x += 3)
            dc.DrawLine(x, 5, x, 8);
    } else {
        dc.DrawLine(1, 12, 15, 12);
        dc.SetTextForeground(wxColour(0, 0, 160));
        dc.SetFont(wxFont(wxFontInfo(7)));
        dc.DrawText("N", 4, 0);
    }
    // The bitmap must be released from the drawing context before it is used elsewhere, and this
    // also completes the drawing.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

}  // namespace

// Walks the table once, sending each entry to `target`, which is either the top menu or the open
// submenu. The menus belong to the bar once appended, and the bar belongs to the caller. Greying
// comes last because enable() finds items through the bar, so they must already hang in it.
wxMenuBar* menu_build()
{
    auto* bar = new wxMenuBar;
    for (const Menu& m : menus()) {
        auto* menu = new wxMenu;
        wxMenu* target = menu;
        wxMenu* sub = nullptr;
        wxString sub_title;
        for (const Entry& e : m.entries) {
            switch (e.kind) {
            case SEPARATOR:
                target->AppendSeparator();
                break;
            case SUB:
                sub = new wxMenu;
                // The title is kept until SUB_END, since the submenu is attached only after it has
                // been filled.
                sub_title = japanese(e.japanese);
                target = sub;
                break;
            case SUB_END:
                menu->AppendSubMenu(sub, sub_title);
                target = menu;
                break;
            case CHECK:
                target->AppendCheckItem(menu_wx_id(e.id), japanese(e.japanese));
                break;
            case ITEM:
                target->Append(menu_wx_id(e.id), japanese(e.japanese));
                break;
            }
        }
        bar->Append(menu, japanese(m.title));
    }
    for (int id : GREYED_AT_START)
        enable(bar, id, false);
    // A flag of 1 greys the work items; see menu_enable_items for its inverted sense.
    menu_enable_items(bar, 1);
    return bar;
}

// The caller receives a new menu and must dispose of it. The identifiers 257, 250 and 254 are used
// unshifted; menu_wx_id and menu_command_id would both leave such small numbers unchanged.
wxMenu* menu_build_popup()
{
    auto* popup = new wxMenu;
    const struct {
        int id;
        int picture;
        const char* english;
        const char* japanese;
    } items[] = {{257, 0, "Rotate", "回転"}, {250, 1, "Measure", "計測"}, {254, 2, "NC Line", "NC行"}};
    for (size_t i = 0; i < 3; i++) {
        if (i > 0)
            popup->AppendSeparator();
        auto* item = new wxMenuItem(popup, items[i].id,
                                    g_english_ui ? wxString(items[i].english)
                                                 : japanese(items[i].japanese));
        // Set before the item is appended, because some ports of the toolkit do not show a picture
        // added afterwards.
        item->SetBitmap(popup_picture(items[i].picture));
        popup->Append(item);
    }
    return popup;
}

// Flattens the menu bar into one list, asks for that many texts and assigns them by index. The
// items present at the moment of the call are counted, so one inserted beforehand shifts every
// text after it. Without the English setting or a message file the Japanese texts stay.
void menu_translate(wxMenuBar* menu)
{
    if (!g_english_ui || !g_message_file || !menu)
        return;
    // Every title and item that takes a text, in menu order.
    std::vector<wxMenuItem*> items;
    std::vector<size_t> titles;
    for (size_t i = 0; i < menu->GetMenuCount(); i++) {
        // A title takes a place in the list too, held by a null item. The first menu has its title
        // at 0 and its five items at 1 to 5, so the second title is at 6.
        titles.push_back(items.size());
        items.push_back(nullptr);
        for (wxMenuItem* item : menu->GetMenu(i)->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            // A submenu's own entry comes before its contents, and separators take no text.
            items.push_back(item);
            if (wxMenu* sub = item->GetSubMenu())
                for (wxMenuItem* s : sub->GetMenuItems())
                    if (!s->IsSeparator())
                        items.push_back(s);
        }
    }
    // The texts are indexed up to items.size() - 1 below, so the result must hold at least as many
    // as were asked for.
    const std::vector<std::string> texts = menu_read_translation(items.size());
    for (size_t i = 0; i < titles.size(); i++)
        menu->SetMenuLabel(i, shown(texts[titles[i]].c_str()));
    for (size_t k = 0; k < items.size(); k++)
        if (items[k])
            items[k]->SetItemLabel(shown(texts[k].c_str()));
}

// The flag is inverted: 0 enables the items, any other value greys them.
void menu_enable_items(wxMenuBar* menu, int flag)
{
    for (int id : WORK_ITEMS)
        enable(menu, id, flag == 0);
    // The difference needs a basic model named: without one the item stays greyed whatever
    // the work's items do (a load or a new work drops the model and its name).
    enable(menu, ID_DIFFERENCE, flag == 0 && g_basic_model_path[0] != 0);
}

// Brings the marks in line with the program's state variables. It changes no state itself, so it
// can be called again after any of them changes.
void menu_update_checks(wxMenuBar* menu)
{
    check(menu, ID_PATH_POINTS, g_path_points_shown != 0);
    check(menu, ID_PATH, g_path_display != 0);
    check(menu, ID_PATH_NOROT, g_path_display_norot != 0);
    menu_check_tcp(menu, g_tcp_mode);
    // Compares each mode in turn, so a new choice also clears the old mark: with g_stop_mode at 2
    // only ID_STOP_NONE + 2 is marked. A value outside 0 to 4 clears all five.
    for (int mode = 0; mode <= 4; mode++)
        check(menu, ID_STOP_NONE + mode, g_stop_mode == mode);
    check(menu, ID_ROTARY_REAL, g_rotary_real_cut.load() != 0);
    check(menu, ID_RAPID_REAL, g_rapid_real_cut.load() != 0);
    // Marked when the variable is 0, the reverse of the other switches here.
    if (g_plugin_nccom.handle)
        check(menu, ID_NCCOM, g_nc_comment_tools == 0);
    check(menu, ID_COMMAND_MENU, g_cmd_menu_shown != 0);
    check(menu, ID_TOOL_PANE, g_tool_pane_shown != 0);
    check(menu, ID_AXES, g_settings.basic_axis != 0);
    check(menu, ID_PERSPECTIVE, g_view_perspective != 0);
}

// Exactly one of the three is marked whatever the value: anything other than 0 and 1, such as 3 or
// -1, counts as type 2.
void menu_check_tcp(wxMenuBar* menu, int tcp_mode)
{
    check(menu, ID_TCP_OFF, tcp_mode == 0);
    check(menu, ID_TCP_MODE1, tcp_mode == 1);
    check(menu, ID_TCP_MODE2, tcp_mode != 0 && tcp_mode != 1);
}

// Leaves the block skip, the stop submenu and the checks as they are; only the call after a run
// touches them.
void menu_disable_during_run(wxMenuBar* menu)
{
    run_lock(menu, false, false);
}

void menu_enable_after_run(wxMenuBar* menu)
{
    run_lock(menu, true, true);
}

// Undoes the greying of GREYED_AT_START, so the two lists must be kept the same. Plug-in items are
// enabled as well, if the slot is loaded and its item is really in the menu.
void menu_enable_nc_items(wxMenuBar* menu)
{
    for (int id : {ID_NC_CHECK, ID_EDITOR, ID_RUN_REAL, ID_RUN_SKIP, ID_RUN_RESULT, ID_PATH,
                   ID_PATH_NOROT})
        enable(menu, id, true);
    for (int i = 0; i < PLUGIN_SLOTS; i++) {
        if (g_plugin_sim[i].handle && menu->FindItem(menu_plugin_wx_id(i)))
            menu->Enable(menu_plugin_wx_id(i), true);
    }
}

// Slot 0 gives 3100 and slot 2 gives 3102. The slot is not checked; it must lie within 0 to
// PLUGIN_SLOTS - 1 for menu_plugin_slot to find it again.
int menu_plugin_wx_id(int slot)
{
    return MENU_PLUGIN_SIM_WX + slot;
}

// Gives -1 for an identifier that belongs to no plug-in slot, so it can also serve as the test for
// one.
int menu_plugin_slot(int wx_id)
{
    return wx_id >= MENU_PLUGIN_SIM_WX && wx_id < MENU_PLUGIN_SIM_WX + PLUGIN_SLOTS
               ? wx_id - MENU_PLUGIN_SIM_WX
               : -1;
}

// 32771 becomes 2771, while 257 stays 257. Command identifiers must stay below 33000, or
// menu_command_id will not turn them back.
int menu_wx_id(int id)
{
    return id >= 32768 ? id - MENU_ID_SHIFT : id;
}

// The inverse of menu_wx_id: 2768 to 2999 become 32768 to 32999 and everything else passes
// through, including the plug-in identifiers from 3100 on. An unshifted identifier must therefore
// not lie within 2768 to 2999.
int menu_command_id(int wx_id)
{
    return wx_id >= 32768 - MENU_ID_SHIFT && wx_id < 33000 - MENU_ID_SHIFT ? wx_id + MENU_ID_SHIFT
                                                                          : wx_id;
}
