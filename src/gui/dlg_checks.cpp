// The check settings dialogs: how a run answers each kind of finding of the cutter (272, command
// 32894) and of the 25 pairs of machine parts (287, command 32912). Both change the check
// settings for the rest of the program's run (the settings file keeps its values) and recompute
// the flag that some check records its findings.
#include "defs/define.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/settings.h"
#include "defs/view_hooks.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "shell/cmd.h"

#include <wx/utils.h>

namespace {

struct Choice {
    int id;
    int value;
    const char* english;
    const char* japanese;
};

struct CutGroup {
    int id;
    const char* english;
    const char* japanese;
    // A pointer to the member, so that one loop can load and store four different settings of
    // g_check_switches.
    int32_t CheckSwitches::*setting;
    Choice choices[5];
    // How many entries of choices are in use; the rest are zero and must not be turned into
    // buttons.
    int count;
};

// Buttons in the order the resource lays them out; the value is not always the position.
const CutGroup k_cut_groups[4] = {
    {1337, "Check Rapid(G00)-Cut", "早送り干渉チェック", &CheckSwitches::interference,
     {{1338, 0, "No/Forcible Cut", "しない/強行切削"},
      {1339, 1, "Yes/Break", "する/干渉時中断"},
      {1346, 2, "Yes/Stop", "する/干渉時一時停止"}},
     3},
    {1340, "Check Arbor/Taper", "アーバー/テーパー干渉チェック", &CheckSwitches::arbor_check_mode,
     {{1341, 0, "No/Ignore", "しない/定義形状無視"},
      {1342, 2, "No/Forcible Cut", "しない/定義形状で強行切削"},
      {1343, 1, "No/Output necessary length", "しない/必要な突出し長算出"},
      {1344, 3, "Yes/Break", "する/干渉時中断"},
      {1354, 4, "Yes/Stop", "する/干渉時一時停止"}},
     5},
    {1345, "Check Available-Height", "有効刃長チェック", &CheckSwitches::cut_length_mode,
     {{1347, 0, "No/Forcible Cut", "しない/強行切削"},
      {1348, 1, "No/Output necessary height", "しない/必要な有効刃長算出"},
      {1349, 2, "Yes/Break", "する/干渉時中断"},
      {1355, 3, "Yes/Stop", "する/干渉時一時停止"}},
     4},
    {1350, "Check Chip/VERTICAL or RADIUS Mill", "チップチェック/VERTICAL or RADIUS用",
     &CheckSwitches::cut_chip_mode,
     {{1351, 0, "No/Forcible Cut", "しない/強行切削"},
      {1352, 1, "No/Output necessary width or height", "しない/必要チップ幅or中心高さ算出"},
      {1353, 2, "Yes/Break", "する/干渉時中断"},
      {1356, 3, "Yes/Stop", "する/干渉時一時停止"}},
     4},
};

// Edits a copy: the settings are read into work while the boxes are built, a click changes only
// work, and the OK handler stores all four. Without OK, g_check_switches stays as it was.
int cut_checks_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Check Interference", "切削干渉チェックの設定");
    auto* body = new wxFlexGridSizer(2, 8, 8);
    int work[4];
    for (int g = 0; g < 4; g++) {
        const CutGroup& group = k_cut_groups[g];
        wxStaticBoxSizer* box = d.group(&d, group.id, group.english, group.japanese, wxVERTICAL);
        wxWindow* on = box->GetStaticBox();
        for (int k = 0; k < group.count; k++) {
            const Choice& c = group.choices[k];
            box->Add(d.radio(on, c.id, c.english, c.japanese, k == 0), 0, wxALL, 2);
            // work is captured by reference, so it has to exist until d.run returns; g and c are
            // copied, as they change with each turn of the loops.
            d.on_click(c.id, [&work, g, c] { work[g] = c.value; });
        }
        body->Add(box, 0, wxEXPAND);
        work[g] = g_check_switches.*group.setting;
        // The button is found by value, not position: an arbor setting of 1 marks the third
        // button, 1343. A setting that matches no entry marks none here, and OK stores it back
        // unchanged unless a button is clicked.
        for (int k = 0; k < group.count; k++)
            if (group.choices[k].value == work[g])
                d.set_checked(group.choices[k].id, true);
    }
    d.finish(body);
    d.on_ok([&work] {
        for (int g = 0; g < 4; g++)
            g_check_switches.*k_cut_groups[g].setting = work[g];
        // The flag is derived from the settings, so it is recomputed after they are stored.
        cfg_update_check_flag();
        return true;
    });
    return d.run();
}

// Dialog 287: a row per moving part, a column per partner.
enum { COL_WORK, COL_VICE, COL_TABLE2, COL_TABLE1, COL_TABLE, COL_BASIC, COLUMNS };

// Places one pair in the grid. Its three buttons have consecutive identifiers, so first + v is the
// button for value v; in the first table entry 1467, 1468 and 1469 stand for 0, 1 and 2.
struct PairCell {
    int pair;      // CheckPair
    int column;
    int group;     // identifier of the group label
    int first;     // first of its three buttons (values 0, 1, 2)
};

// The entries must stand in the order of CheckPair, because the rows find theirs by using the
// enumerator as an index into this table.
const PairCell k_pairs[CHECK_PAIR_COUNT] = {
    {PAIR_TOOL_VICE, COL_VICE, 1476, 1467},     {PAIR_TOOL_TABLE2, COL_TABLE2, 1477, 1470},
    {PAIR_TOOL_TABLE1, COL_TABLE1, 1478, 1473}, {PAIR_TOOL_TABLE, COL_TABLE, 1479, 1483},
    {PAIR_TOOL_BASIC, COL_BASIC, 1480, 1486},   {PAIR_ARBOR_VICE, COL_VICE, 1481, 1489},
    {PAIR_ARBOR_TABLE2, COL_TABLE2, 1482, 1492}, {PAIR_ARBOR_TABLE1, COL_TABLE1, 1519, 1495},
    {PAIR_ARBOR_TABLE, COL_TABLE, 1520, 1498},  {PAIR_ARBOR_BASIC, COL_BASIC, 1521, 1501},
    {PAIR_HEAD2_WORK, COL_WORK, 1504, 1534},    {PAIR_HEAD2_VICE, COL_VICE, 1505, 1537},
    {PAIR_HEAD2_TABLE, COL_TABLE, 1506, 1540},  {PAIR_HEAD2_BASIC, COL_BASIC, 1507, 1543},
    {PAIR_HEAD1_WORK, COL_WORK, 1508, 1546},    {PAIR_HEAD1_VICE, COL_VICE, 1509, 1549},
    {PAIR_HEAD1_TABLE1, COL_TABLE1, 1510, 1552}, {PAIR_HEAD1_TABLE, COL_TABLE, 1511, 1555},
    {PAIR_HEAD1_BASIC, COL_BASIC, 1512, 1561},  {PAIR_HEAD_WORK, COL_WORK, 1513, 1564},
    {PAIR_HEAD_VICE, COL_VICE, 1514, 1567},     {PAIR_HEAD_TABLE2, COL_TABLE2, 1515, 1570},
    {PAIR_HEAD_TABLE1, COL_TABLE1, 1516, 1579}, {PAIR_HEAD_TABLE, COL_TABLE, 1517, 1582},
    {PAIR_HEAD_BASIC, COL_BASIC, 1518, 1585},
};

// A row covers pair_count entries of k_pairs from first_pair on. The five rows together cover all
// 25 pairs, each once, and so fill every element of work in the dialog.
struct PairRow {
    int label;
    const char* english;
    const char* japanese;
    int first_pair;
    int pair_count;
};
const PairRow k_rows[5] = {
    {1522, "TOOL vs", "TOOL 対", PAIR_TOOL_VICE, 5},
    {1523, "ARBOR vs", "ARBOR 対", PAIR_ARBOR_VICE, 5},
    {1524, "HEAD2 vs", "HEAD2 対", PAIR_HEAD2_WORK, 4},
    {1525, "HEAD1 vs", "HEAD1 対", PAIR_HEAD1_WORK, 5},
    {1526, "HEAD vs", "HEAD 対", PAIR_HEAD_WORK, 6},
};
const char* const k_partners[COLUMNS] = {"WORK", "VICE", "TABLE2", "TABLE1", "TABLE", "BASIC"};

enum { ROT_NONE = 0, ROT_HEAD = 1, ROT_TABLE = 2 };

// Pairs the machine's rotary type cannot have: a second head only on HEAD machines, a second
// table only on TABLE machines, no first head on TABLE machines, no first table on HEAD machines.
bool pair_possible(const PairCell& p, int rot_type)
{
    if (p.pair >= PAIR_HEAD2_WORK && p.pair <= PAIR_HEAD2_BASIC)
        return rot_type == ROT_HEAD;
    if (p.pair >= PAIR_HEAD1_WORK && p.pair <= PAIR_HEAD1_BASIC && rot_type == ROT_TABLE)
        return false;
    if (p.column == COL_TABLE2)
        return rot_type == ROT_TABLE;
    // The first head against the first table also reaches this test, so on a HEAD machine that
    // cell is ruled out although the rest of its row is allowed.
    if (p.column == COL_TABLE1)
        return rot_type != ROT_HEAD;
    // For ROT_NONE 18 of the 25 pairs remain possible: the four of the second head and the three
    // others with TABLE2 drop out.
    return true;
}

// Works on a copy as the cutter dialog does. Pairs the machine cannot have are disabled, not left
// out, so their stored values pass through work and come back unchanged on OK.
int machine_checks_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Interference of Machine", "構造物干渉チェックの設定");
    auto* grid = new wxFlexGridSizer(COLUMNS + 1, 6, 6);
    int work[CHECK_PAIR_COUNT];
    for (const PairRow& row : k_rows) {
        grid->Add(d.label(&d, row.label, row.english, row.japanese), 0, wxALIGN_CENTER_VERTICAL);
        // The pairs are sorted by column first, as a row lacks some partners: TOOL has no WORK
        // cell, and HEAD2 has neither TABLE2 nor TABLE1.
        const PairCell* cells[COLUMNS] = {};
        for (int k = 0; k < row.pair_count; k++)
            cells[k_pairs[row.first_pair + k].column] = &k_pairs[row.first_pair + k];
        for (int col = 0; col < COLUMNS; col++) {
            const PairCell* p = cells[col];
            if (!p) {
                // An empty cell still takes its place; without it the boxes after it would slide
                // one column to the left.
                grid->AddSpacer(0);
                continue;
            }
            wxStaticBoxSizer* box =
                d.group(&d, p->group, k_partners[col], k_partners[col], wxVERTICAL);
            wxWindow* on = box->GetStaticBox();
            box->Add(d.radio(on, p->first, "No", "無視", true), 0, wxALL, 1);
            box->Add(d.radio(on, p->first + 1, "Yes", "中断"), 0, wxALL, 1);
            box->Add(d.radio(on, p->first + 2, "Stop", "一時停止"), 0, wxALL, 1);
            grid->Add(box, 0, wxEXPAND);
            const int pair = p->pair;
            work[pair] = g_check_switches.pair[pair];
            for (int v = 0; v < 3; v++) {
                d.on_click(p->first + v, [&work, pair, v] { work[pair] = v; });
                if (work[pair] == v)
                    d.set_checked(p->first + v, true);
            }
        }
    }
    d.finish(grid);

    for (const PairCell& p : k_pairs) {
        const bool on = pair_possible(p, g_rot_type);
        d.enable(p.group, on);
        for (int v = 0; v < 3; v++)
            d.enable(p.first + v, on);
    }
    // These two row labels follow the rule of their pairs; TOOL, ARBOR and HEAD keep possible
    // pairs on every rotary type and need no such line.
    d.enable(1524, g_rot_type == ROT_HEAD);
    d.enable(1525, g_rot_type != ROT_TABLE);
    d.on_ok([&work] {
        for (int k = 0; k < CHECK_PAIR_COUNT; k++)
            g_check_switches.pair[k] = work[k];
        cfg_update_check_flag();
        return true;
    });
    return d.run();
}

int cut_checks_command(int, intptr_t)
{
    if (gui_dialog_open(272, gui_main_window()) == 1)
        gui_frame_update_caption();
    return 1;
}

int machine_checks_command(int, intptr_t)
{
    if (gui_dialog_open(287, gui_main_window()) != 1)
        return 1;
    // The busy cursor lasts until wait is destroyed at the end of the function, so it covers the
    // loading of the models.
    wxBusyCursor wait;
    mach_load_models();
    g_parts_redraw = 1;
    g_basic_redraw = 1;
    return 1;
}

// Initialising this constant is what makes the registrations run at program start; the sum itself
// carries no meaning.
const int registered = gui_dialog_register(272, cut_checks_dialog) +
                       gui_dialog_register(287, machine_checks_dialog) +
                       gui_cmd_register(ID_CUT_CHECKS, cut_checks_command) +
                       gui_cmd_register(ID_STRUCT_CHECKS, machine_checks_command);

}  // namespace
