// The command menu: a modeless pad of 21 buttons beside the view, each sending the view the key
// of one of its navigation commands, shown and hidden by command 213. Its title and texts are
// the command-menu labels of the current language.
#include "gui/pane_cmd_menu.h"

#include "gui/frame.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "shell/menu_msg.h"
#include "defs/shell_state.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

int32_t g_key_from_cmd_menu = 0;

namespace {

// The buttons in the order of their labels (fields 1-21): control id, key, sent as the menu's.
struct Button {
    int id;
    int key;
    bool flagged;
};
const Button BUTTONS[21] = {
    {165, 'R', true}, {184, 'F', true}, {223, 'Z', true}, {218, 'W', true}, {222, 'S', true},
    {175, '1', true}, {176, '2', true}, {177, '3', true}, {178, '4', true}, {217, '5', true},
    {214, '6', true}, {215, '7', true}, {216, '8', true}, {219, '9', true}, {224, '0', true},
    {182, 'U', true}, {183, 'D', true}, {185, 'P', true}, {186, 64, true}, {221, 'C', false},
    {220, 'B', false},
};

wxString label(int field)
{
    return wxString::FromUTF8(enc_to_utf8(g_cmd_menu_labels[field]));
}

class CommandMenu : public wxDialog {
public:
    explicit CommandMenu(wxWindow* parent)
        : wxDialog(parent, 226, label(0), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX)
    {
        auto* grid = new wxGridSizer(3, 2, 2);
        for (int i = 0; i < 21; ++i) {
            auto* b = new wxButton(this, BUTTONS[i].id, label(i + 1), wxDefaultPosition,
                                   wxDefaultSize, wxBU_EXACTFIT);
            grid->Add(b, 0, wxEXPAND);
            const Button sent = BUTTONS[i];
            b->Bind(wxEVT_BUTTON, [sent](wxCommandEvent&) { cmd_menu_send_key(sent.key, sent.flagged); });
        }
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(grid, 1, wxALL | wxEXPAND, 4);
        SetSizerAndFit(outer);
        // The close box hides the pad as its menu item does, and unchecks the item.
        Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent&) { gui_frame_command(ID_COMMAND_MENU, 0); });
    }
    ~CommandMenu() override;
};

CommandMenu* s_menu = nullptr;

// The pad also goes with its owner, the main window.
CommandMenu::~CommandMenu()
{
    if (s_menu == this) {
        s_menu = nullptr;
        gui_frame_set_pane(GUI_PANE_CMD_MENU, nullptr);
    }
}

// 213: shows the pad docked at the lower right of the main window, or hides it. Made at its
// first showing, it lives until the main window closes. The keys stay with the main window.
int menu_command(int, intptr_t)
{
    if (g_cmd_menu_shown && s_menu) {
        g_cmd_menu_shown = 0;
        s_menu->Hide();
    } else {
        if (!s_menu)
            s_menu = new CommandMenu(gui_main_window());
        g_cmd_menu_shown = 1;
        gui_frame_set_pane(GUI_PANE_CMD_MENU, s_menu);
        gui_frame_show_pane(s_menu);
    }
    return 1;
}

const int registered = gui_cmd_register(ID_COMMAND_MENU, menu_command);

}  // namespace

void cmd_menu_send_key(int key, bool flagged)
{
    g_key_from_cmd_menu = flagged ? 1 : 0;
    frame_send_key_to_view(key);
    g_key_from_cmd_menu = 0;
}

wxWindow* cmd_menu_window()
{
    return g_cmd_menu_shown ? s_menu : nullptr;
}
