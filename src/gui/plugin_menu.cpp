// The plug-ins' own menu items, inserted once the plug-ins are initialised: the simulation
// plug-ins' items (identifiers of their own, see menu_plugin_wx_id) in the machining menu from
// position 6, the modifiers' items (32951 + slot) in the work menu from position 12, both
// greyed, and the NC communication module's switch (32931, checked while its use is off) at
// the top of the fourth menu.
#include "gui/plugin_menu.h"

#include "ext/plugin.h"
#include "ext/plugin_state.h"
#include "gui/frame.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "defs/lang.h"

#include <wx/menu.h>

#include <algorithm>

namespace {

void insert(wxMenu* menu, int position, int wx_id, const char* cp932, bool enabled, bool check = false)
{
    const size_t at = std::min<size_t>(size_t(position), menu->GetMenuItemCount());
    const wxString label = wxString::FromUTF8(enc_to_utf8(cp932));
    wxMenuItem* item = check ? menu->InsertCheckItem(at, wx_id, label) : menu->Insert(at, wx_id, label);
    item->Enable(enabled);
}

}  // namespace

void gui_plugin_menu_insert(wxMenuBar* bar)
{
    if (!bar || bar->GetMenuCount() < 4)
        return;
    int shown = 0;
    for (int i = 0; i < PLUGIN_SLOTS; i++)
        if (g_plugin_sim[i].handle)
            insert(bar->GetMenu(2), 6 + shown++, menu_plugin_wx_id(i), g_plugin_sim[i].name, false);
    shown = 0;
    for (int i = 0; i < PLUGIN_SLOTS; i++)
        if (g_plugin_mod[i].handle)
            insert(bar->GetMenu(1), 12 + shown++, menu_wx_id(PLUGIN_MOD_MENU_ID + i),
                   g_plugin_mod[i].name, false);
    if (g_plugin_nccom.handle)
        insert(bar->GetMenu(3), 0, menu_wx_id(ID_NCCOM), plugin_nccom_menu_text(g_english_ui), true, true);
}
