/*
 * Keeps one map for commands and one for dialogs, filled by registration and searched by number
 * when a command runs or a dialog opens.
 */
#include "gui/gui_cmd.h"

#include <unordered_map>

namespace {

std::unordered_map<int, GuiCmdFn>& commands()
{
    static std::unordered_map<int, GuiCmdFn> table;
    return table;
}

std::unordered_map<int, GuiDialogFn>& dialogs()
{
    static std::unordered_map<int, GuiDialogFn> table;
    return table;
}

} // namespace

int gui_cmd_register(int id, GuiCmdFn fn)
{
    // Registering an id again replaces its earlier handler.
    commands()[id] = fn;
    return 1;
}

int gui_dialog_register(int dialog_id, GuiDialogFn fn)
{
    dialogs()[dialog_id] = fn;
    return 1;
}

int gui_cmd_run(int id, intptr_t arg)
{
    auto it = commands().find(id);
    return it == commands().end() ? 0 : it->second(id, arg);
}

int gui_dialog_open(int dialog_id, wxWindow* parent)
{
    // Looked up with find, since indexing would insert a null handler for an unknown number.
    auto it = dialogs().find(dialog_id);
    return it == dialogs().end() ? -1 : it->second(dialog_id, parent);
}
