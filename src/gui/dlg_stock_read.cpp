// The dialogs asked while a stock file is loaded: the read settings of an STL (282) and of a
// height-field stock (288, its coordinate group only), and the reverse (press) settings (159).
// The stock load of the shell asks for the placement dialogs through g_work_placement_dialog.
#include "defs/ctl.h"
#include "defs/settings.h"
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "models/place.h"
#include "kin/kin_display.h"
#include "shell/cmd_state.h"

// The values proposed the first time: direction 1, which is X (2 is Y), and no colours kept. Each
// OK in reverse_dialog replaces them, so the next use starts from the last confirmed choice.
DlgReverseValues g_dlg_reverse = {1, 0, 0, 0};

namespace {

// Ties a radio button to the number kept in g_settings.stl_axis. The size of the number is the
// axis, 1 to 3 for X to Z, its sign is the direction, and 0 is the standard method: -2 is -Y,
// button 1404.
struct Logic {
    int id;
    int value;
    const char* english;
    const char* japanese;
};
// The button ids do not follow the order of the values, so both directions of the translation
// search this table instead of calculating. The order here is also the order of the buttons on the
// screen.
const Logic k_logic[7] = {
    {1397, 0, "Standard", "標準"},          {1401, 1, "+X Directtion", "+X方向"},
    {1402, -1, "-X Directtion", "-X方向"},  {1403, 2, "+Y Directtion", "+Y方向"},
    {1404, -2, "-Y Directtion", "-Y方向"},  {1399, 3, "+Z Directtion", "+Z方向"},
    {1400, -3, "-Z Directtion", "-Z方向"},
};

// The kinds of stock whose reading asks a dialog: an STL (dialog 282), a height-field stock
// (dialog 288 with the read settings' coordinate group) and a stock that carries its placement
// (dialog 288 as the coordinate choice of the work definitions).
enum Kind { READ_STL, READ_DMF, READ_ZEV };

// Builds one dialog for the three kinds. The coordinate choice is common to them; the scaling,
// mirroring and calculation groups are built, filled and stored for an STL alone, so code that
// touches their controls must stay behind the stl test.
int read_settings_dialog(Kind kind, wxWindow* parent)
{
    const bool stl = kind == READ_STL;
    DlgBase d(parent, stl ? "Setting to read STL" : "Setting to read DMF",
              stl ? "STL読み込み設定" : kind == READ_DMF ? "DMF読み込み設定" : "ZEV読み込み設定",
              false);
    // The buttons work on this local copy, reduced to 0 or 1, and the OK handler stores it. A
    // cancelled dialog leaves g_work_coord_mode alone.
    int mode = g_work_coord_mode ? 1 : 0;
    auto* body = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* coords =
        d.group(&d, 1456, "Select Coordinate", "座標系の選択", wxHORIZONTAL);
    coords->Add(d.coordinate_buttons(coords->GetStaticBox(), &mode, dlg_coordinates_differ()));
    body->Add(coords, 0, wxEXPAND | wxBOTTOM, 4);
    body->Add(d.label(&d, 1457, "Change Coordinate", "座標系の変更"), 0, wxALL, 3);
    StlReadOptions& o = g_stl_read_options;
    if (stl) {
        static const char* const scale[3][2] = {{"X-Scale      ( Rate: ", "X方向の拡大縮小 ( 倍率: "},
                                                {"Y-Scale      ( Rate: ", "Y方向の拡大縮小 ( 倍率: "},
                                                {"Z-Scale      ( Rate: ", "Z方向の拡大縮小 ( 倍率: "}};
        static const char* const mirror[3][2] = {{"X-Mirror  ( Center: ", "X方向の鏡像 ( 中心: "},
                                                 {"Y-Mirror  ( Center: ", "Y方向の鏡像 ( 中心: "},
                                                 {"Z-Mirror  ( Center: ", "Z方向の鏡像 ( 中心: "}};
        auto* grid = new wxFlexGridSizer(4, 4, 6);
        // Each axis a owns one id in five runs of three: scale box 1425 + a, rate 1428 + a, scale
        // centre 1431 + a, mirror box 1434 + a, mirror plane 1437 + a. For Y, a = 1, these are
        // 1426, 1429, 1432, 1435 and 1438.
        for (int a = 0; a < 3; a++) {
            grid->Add(d.check(&d, 1425 + a, scale[a][0], scale[a][1]), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(d.edit(&d, 1428 + a, 10));
            grid->Add(d.label(&d, 1440 + a, "Center:", "中心:"), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(d.edit(&d, 1431 + a, 10));
        }
        for (int a = 0; a < 3; a++) {
            grid->Add(d.check(&d, 1434 + a, mirror[a][0], mirror[a][1]), 0,
                      wxALIGN_CENTER_VERTICAL);
            grid->Add(d.edit(&d, 1437 + a, 10));
            // A mirror row has two controls in a grid of four columns. The two empty cells
            // complete the row; without them the next axis would start in the middle of this one.
            grid->AddSpacer(0);
            grid->AddSpacer(0);
        }
        body->Add(grid, 0, wxALL, 3);
        wxStaticBoxSizer* logic =
            d.group(&d, 1458, "Calculation Logic", "格子点の計算方法", wxVERTICAL);
        wxWindow* on = logic->GetStaticBox();
        // The Japanese note is broken into lines here: a wrap breaks only at blanks.
        wxStaticText* text = d.label(
            on, 1443,
            "Note : When STL isn't closed as solid, When there is a gap in STL, When STL can't "
            "normally be taken in. Please choose below. but the part which isn't seen from "
            "specified direction is buried.",
            "注意：STLがソリッドとして閉じていない時、\nSTLに隙間がある時、"
            "STLが正常に取り込めない時は、\n下から選んで下さい。"
            "ただし、指定した方向から\n見えない部分は埋まります。");
        // Limits the note to the width of 40 letters M. Unwrapped, the English text would be a
        // single very long line and stretch the dialog.
        text->Wrap(text->GetTextExtent(wxString('M', 40)).x);
        logic->Add(text, 0, wxALL, 3);
        auto* buttons = new wxGridSizer(4, 4, 8);
        for (int k = 0; k < 7; k++)
            buttons->Add(
                d.radio(on, k_logic[k].id, k_logic[k].english, k_logic[k].japanese, k == 0));
        logic->Add(buttons, 0, wxALL, 3);
        body->Add(logic, 0, wxEXPAND);
    }
    d.finish(body);

    if (stl) {
        // Greys the numbers of an axis whose box is off. The scale box governs both the rate and
        // the centre, the mirror box its plane. It handles all three axes at once, so the same
        // function serves all six boxes.
        auto follow = [&d] {
            for (int a = 0; a < 3; a++) {
                d.enable(1428 + a, d.checked(1425 + a));
                d.enable(1431 + a, d.checked(1425 + a));
                d.enable(1437 + a, d.checked(1434 + a));
            }
        };
        for (int a = 0; a < 3; a++) {
            d.set_checked(1425 + a, o.scale_on[a] != 0);
            d.set_number(1428 + a, "%8.5f", o.scale[a]);
            d.set_number(1431 + a, "%8.4f", o.scale_centre[a]);
            d.set_checked(1434 + a, o.mirror_on[a] != 0);
            d.set_number(1437 + a, "%8.4f", o.mirror_plane[a]);
            d.on_click(1425 + a, follow);
            d.on_click(1434 + a, follow);
        }
        // Called after the boxes have been set, so that the opening state is greyed by the loaded
        // values.
        follow();
        // A stored number that is not in the table matches no entry, and the buttons then stay as
        // they were built.
        for (const Logic& l : k_logic)
            if (l.value == g_settings.stl_axis)
                d.set_checked(l.id, true);
    }
    d.on_ok([&d, &mode, stl] {
        g_work_coord_mode = mode;
        // For the other two kinds the controls read below were never created, so the handler ends
        // after the coordinate choice.
        if (!stl)
            return true;
        StlReadOptions& o = g_stl_read_options;
        for (int a = 0; a < 3; a++) {
            o.scale_on[a] = d.checked(1425 + a);
            o.mirror_on[a] = d.checked(1434 + a);
            // An axis that is off keeps its numbers for the next time it is switched on.
            if (o.scale_on[a]) {
                o.scale[a] = d.number(1428 + a);
                o.scale_centre[a] = d.number(1431 + a);
            }
            if (o.mirror_on[a])
                o.mirror_plane[a] = d.number(1437 + a);
        }
        // The buttons exclude one another, so at most one entry assigns. With none checked the
        // stored axis stays.
        for (const Logic& l : k_logic)
            if (d.checked(l.id))
                g_settings.stl_axis = l.value;
        return true;
    });
    return d.run();
}

// This function and the next bind a fixed kind to the signature the dialog table takes. READ_ZEV
// has no number of its own and is reached by calling read_settings_dialog directly.
int stl_dialog(int, wxWindow* parent)
{
    return read_settings_dialog(READ_STL, parent);
}

int dmf_dialog(int, wxWindow* parent)
{
    return read_settings_dialog(READ_DMF, parent);
}

int reverse_dialog(bool dmf, wxWindow* parent)
{
    DlgBase d(parent, "Reverse Setting", "反転（プレス）設定");
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(d.radio_group(&d, 160, "Direction", "方向", wxHORIZONTAL,
                            {{161, "X(&X)", "X(&X)"}, {162, "Y(&Y)", "Y(&Y)"}}),
              0, wxEXPAND | wxBOTTOM, 4);
    body->Add(d.check(&d, 1330, "Keep penki", "ペンキを残す"), 0, wxALL, 3);
    body->Add(d.check(&d, 1331, "Keep pen color", "ペンの色を残す"), 0, wxALL, 3);
    body->Add(d.check(&d, 1332, "Keep cut-direction", "切削方向の色を残す"), 0, wxALL, 3);
    d.finish(body, "GO(&G)", "実行(&G)");

    // The choices are edited in this copy and reach g_dlg_reverse on OK. The check box handlers
    // flip the copy without reading the box, so box and copy must start out equal; the four lines
    // below see to that.
    DlgReverseValues work = g_dlg_reverse;
    d.set_checked(work.direction == 2 ? 162 : 161, true);
    d.set_checked(1330, work.keep_paint != 0);
    d.set_checked(1331, work.keep_pen != 0);
    d.set_checked(1332, work.keep_cut_direction != 0);
    // A height-field stock carries no colours to keep.
    for (int id = 1330; id <= 1332; id++)
        d.enable(id, !dmf);
    d.on_click(161, [&work] { work.direction = 1; });
    d.on_click(162, [&work] { work.direction = 2; });
    d.on_click(1330, [&work] { work.keep_paint = !work.keep_paint; });
    d.on_click(1331, [&work] { work.keep_pen = !work.keep_pen; });
    d.on_click(1332, [&work] { work.keep_cut_direction = !work.keep_cut_direction; });
    d.on_ok([&work] {
        g_dlg_reverse = work;
        return true;
    });
    return d.run();
}

// The table's signature has no room for the kind of stock, so it is taken from g_dlg_load_filter,
// where 2 stands for a height field. That global must be set before dialog 159 is opened by
// number.
int reverse_dialog_any(int, wxWindow* parent)
{
    return reverse_dialog(g_dlg_load_filter == 2, parent);
}

// What the stock load asks.
int placement_dialog(int which)
{
    wxWindow* parent = nullptr;
    switch (which) {
    case WORK_ASK_DMF_READ:
        return gui_dialog_open(288, parent);
    case WORK_ASK_ZEV_COORDS:
        // Called directly because number 288 is registered for the height-field kind and would
        // show its title instead.
        return read_settings_dialog(READ_ZEV, parent);
    case WORK_ASK_STL_READ:
        return gui_dialog_open(282, parent);
    default:
        // A question without a dialog here is answered with 1, the result of a confirmed dialog.
        return 1;
    }
}

const int registered = gui_dialog_register(282, stl_dialog) + gui_dialog_register(288, dmf_dialog) +
                       gui_dialog_register(159, reverse_dialog_any);
// The initialiser installs the hook during static initialisation; the comparison merely turns the
// assignment into a value for the constant.
const bool hooked = (g_work_placement_dialog = placement_dialog) != nullptr;

}  // namespace

int dlg_stock_coordinates_run(wxWindow* parent)
{
    return read_settings_dialog(READ_ZEV, parent);
}

// For callers that know the kind of stock: it is passed in, and g_dlg_load_filter plays no part.
int dlg_reverse_run(wxWindow* parent, bool dmf)
{
    return reverse_dialog(dmf, parent);
}
