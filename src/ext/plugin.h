// The plug-in manager: optional shared modules found by fixed names in the plug-in folder
// ("vlread.so", "vlread1.so", ...), their entries resolved by name, kept in the slots of
// ext/plugin_state.h. Loaded at start-up before the command line is parsed, initialised
// when the main window is created, released when it is destroyed and unloaded at the end.
//
// Modules are opened by their full path only, never through the system's library search,
// so that no library of the current folder or of the search path is loaded by accident.
// Text buffers handed to a module are cleared before the call and end in a terminator
// after it, whatever the module wrote.
#pragma once

#include <cstdint>

enum { PLUGIN_DIR_SIZE = 256 };

// Folder of the plug-in modules, ending in '/'; empty: "plugins/" in the program's folder.
extern char g_plugin_dir[PLUGIN_DIR_SIZE];

// Menu items the front end inserts for the initialised plug-ins: simulation slot i gets
// id PLUGIN_SIM_MENU_ID + i at position 6 + i of the third top-level menu, modifier slot i
// PLUGIN_MOD_MENU_ID + i at position 12 + i of the second (both grayed, the slot's name as
// text); the NC comment tool module gets PLUGIN_NCCOM_MENU_ID at the top of the fourth.
enum {
    PLUGIN_SIM_MENU_ID = 32901,
    PLUGIN_MOD_MENU_ID = 32951,
    PLUGIN_NCCOM_MENU_ID = 32931,
};
// Text of the NC comment tool item (cp932 for the Japanese one).
const char* plugin_nccom_menu_text(int english);

// Loads every module of the eight kinds (unloading what was loaded before) and fills the
// suffix lists and reader path colours. A missing module is simply absent; a module that
// lacks its required entries is not kept and leaves its slot to the next name. A process
// confined by plat/sandbox.h loads none.
void plugin_load_all();
// INIT and the name entries (language: 1 English, 0 Japanese); a module whose INIT
// answers 0 is unloaded and its slot emptied.
void plugin_init_all(int english);
// FREE of every used slot (the editor module has none).
void plugin_free_all();
// Unloads every module of the eight kinds and clears their slots.
void plugin_unload_all();
// Releases the editor module, clears its entries and reads "EXEC_OPTION" again.
void plugin_reset_editor();

// 1 when the end of name matches one of the ";"-separated suffixes of list, compared
// without regard to case over the suffix's length; 0 for an unused slot (handle null).
int plugin_suffix_match(const void* handle, const char* name, const char* list);
// The reader slot (0-2) whose suffix list matches path, first in slot order; -1 none.
int32_t plugin_reader_for_path(const char* path);

// Calls SAVEPARAMETER of saver slot i when present; false when the slot or entry is absent.
bool plugin_save_parameter(int i, int32_t* result);
