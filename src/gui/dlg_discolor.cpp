// The discolouration regions of the work (217, command 32819): up to three nested Z ranges, each
// switched on only after the one inside it. The values are kept and proposed again; what they
// change in the drawing of the work is not decided yet, so nothing else reads them.
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "shell/cmd.h"
#include "view/pick.h"

DlgDiscolorValues g_dlg_discolor = {{0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}};

namespace {

struct Region {
    int box, upper, lower, upper_button, lower_button;
    const char* english;
    const char* japanese;
};
const Region k_regions[3] = {
    {1017, 1018, 1019, 1170, 1169, "Discoloration Mode", "変色域1を指定する"},
    {1020, 1022, 1021, 1172, 1171, "Discoloration Mode 2", "変色域2を指定する"},
    {1023, 1025, 1024, 1174, 1173, "Discoloration Mode 3", "変色域3を指定する"},
};

class DiscolorDialog : public DlgBase {
public:
    explicit DiscolorDialog(wxWindow* parent)
        : DlgBase(parent, "Discoloration Region in Work", "被切削材変色域の指定")
    {
        auto* body = new wxBoxSizer(wxVERTICAL);
        for (int r = 0; r < 3; r++) {
            const Region& g = k_regions[r];
            body->Add(check(this, g.box, g.english, g.japanese), 0, wxALL, 3);
            auto* grid = new wxFlexGridSizer(3, 3, 6);
            grid->Add(label(this, r == 0 ? 1204 : wxID_ANY, "Upper Level", "変色範囲の上限Ｚ値"), 0,
                      wxALIGN_CENTER_VERTICAL);
            grid->Add(edit(this, g.upper, 10));
            grid->Add(measured_button(g.upper_button));
            grid->Add(label(this, r == 0 ? 1205 : wxID_ANY, "Lower Level", "変色範囲の下限Ｚ値"), 0,
                      wxALIGN_CENTER_VERTICAL);
            grid->Add(edit(this, g.lower, 10));
            grid->Add(measured_button(g.lower_button));
            body->Add(grid, 0, wxLEFT | wxBOTTOM, 16);
        }
        finish(body);

        for (int r = 0; r < 3; r++) {
            const Region& g = k_regions[r];
            m_on[r] = g_dlg_discolor.on[r] != 0;
            set_checked(g.box, m_on[r]);
            set_number(g.upper, "%9.3f", g_dlg_discolor.upper[r]);
            set_number(g.lower, "%9.3f", g_dlg_discolor.lower[r]);
            on_click(g.box, [this, r] {
                m_on[r] = !m_on[r];
                apply_rules();
            });
            on_click(g.upper_button, [this, g] { take_measured(g.upper); });
            on_click(g.lower_button, [this, g] { take_measured(g.lower); });
        }
        apply_rules();
        on_ok([this] { return store(); });
    }

private:
    wxButton* measured_button(int id)
    {
        return button(this, id, "from Measured Data", "← 計測値より設定");
    }

    // A region is switched only inside the one around it: region 1 while 2 is off, region 2 while
    // 1 is on and 3 is off, region 3 while 2 is on. Its values are edited while it is on.
    void apply_rules()
    {
        enable(k_regions[0].box, !m_on[1]);
        enable(k_regions[1].box, m_on[0] && !m_on[2]);
        enable(k_regions[2].box, m_on[1]);
        for (int r = 0; r < 3; r++) {
            const Region& g = k_regions[r];
            for (int id : {g.upper, g.lower, g.upper_button, g.lower_button})
                enable(id, m_on[r]);
        }
    }

    void take_measured(int field)
    {
        set_number(field, "%9.3f", double(float(g_pick_point[2])));
    }

    bool store()
    {
        for (int r = 0; r < 3; r++) {
            g_dlg_discolor.on[r] = m_on[r];
            g_dlg_discolor.upper[r] = float(number(k_regions[r].upper));
            g_dlg_discolor.lower[r] = float(number(k_regions[r].lower));
        }
        g_dlg_discolor.mode = m_on[2] ? 3 : m_on[1] ? 2 : m_on[0] ? 1 : 0;
        return true;
    }

    bool m_on[3] = {};
};

int discolor_dialog(int, wxWindow* parent)
{
    DiscolorDialog d(parent);
    return d.run();
}

int discolor_command(int, intptr_t)
{
    if (gui_dialog_open(217, nullptr) == 1)
        dlg_view_changed(true);
    return 1;
}

const int registered = gui_dialog_register(217, discolor_dialog) +
                       gui_cmd_register(ID_DISCOLOR, discolor_command);

}  // namespace
