// Plug-in state that other subsystems read or clear: the slots the plug-in manager
// (ext/plugin.h) fills, one record per kind. The few values the readers of the definition
// files hand to or take from the plug-ins are in defs/plugin_flags.h.
//
// Every entry of a plug-in takes pointers only and returns nothing that is used; each
// pointer below is null while the module lacks that entry. A slot whose handle is null
// is not in use. The slots are written at start-up and at shut-down on the GUI thread;
// while a run is active they are only read.
#pragma once

#include <atomic>
#include <cstdint>

#include "defs/plugin_flags.h"

enum {
    PLUGIN_SLOTS = 3,          // readers, simulation, loaders, modifiers, savers
    PLUGIN_NAME_SIZE = 50,     // display name filled by KIND or MENUITEM
    PLUGIN_SUFFIX_SIZE = 10,   // ";"-separated suffix list filled by SUFFIX
    PLUGIN_TEXT_SIZE = 256,    // tool text of the reader and the NC comment tool module
    PLUGIN_PATH_COLORS = 5,    // path colours of a reader, 8 bytes each
    PLUGIN_MOVE_TEXT_SIZE = 1024,  // the reader's own output buffer, one block's text
};

// Shapes of the entries.
typedef void (*PluginVoidFn)();
typedef void (*PluginIntFn)(int32_t* value);
typedef void (*PluginTextFn)(char* text);
typedef void (*PluginNameFn)(int32_t* english, char* name);

// Reader entries (NC input, ext/reader.h).
typedef void (*VlReadPathColorFn)(int32_t* flag, unsigned char* colours);
typedef void (*VlReadTotalBlockFn)(char* nc_path, int32_t* blocks);
typedef void (*VlReadToolFn)(int32_t* kind, float* diameter, float* a, float* f3, float* f4,
                             float* f5, float* b, float* c, double* block, char* text,
                             float* shift, int32_t* pen);
typedef void (*VlReadToolLenFn)(int32_t* kind, float* v1, float* v2, float* v3, float* d);
typedef void (*VlReadArborFn)(int32_t* kind, int32_t* mode, int32_t* steps, float* a, float* b,
                              int32_t* c);
typedef void (*VlReadStartPointFn)(double* pos5);
typedef void (*VlReadPathFn)(int32_t* line, int32_t* motion, double* out6, double* move,
                             double* arc, int32_t* plane, double* feed, void* buffer,
                             void* data_word, int32_t* result);
typedef void (*VlReadPathIjkFn)(int32_t* line, int32_t* motion, double* move, double* axis,
                                double* feed, void* buffer, void* data_word, int32_t* result);

struct ReaderPlugin {
    void* handle;
    char name[PLUGIN_NAME_SIZE];
    char suffix[PLUGIN_SUFFIX_SIZE];
    int32_t path_color_flag;
    unsigned char path_colors[PLUGIN_PATH_COLORS][8];
    PluginTextFn suffix_fn;            // VLREADSUFFIX
    PluginIntFn init;                  // VLREADINIT
    PluginNameFn kind;                 // VLREADKIND
    VlReadPathColorFn path_color;      // VLREADPATHCOLOR
    VlReadTotalBlockFn total_block;    // VLREADTOTALBLOCK: progress counts blocks
    PluginTextFn open;                 // VLREADOPEN
    VlReadToolFn tool;                 // VLREADTOOL
    VlReadToolLenFn tool_len;          // VLREADTOOLLEN
    VlReadArborFn arbor;               // VLREADARBOR
    VlReadStartPointFn start_point;    // VLREADSTARTPOINT
    VlReadPathFn path;                 // VLREADPATH
    VlReadPathIjkFn path_ijk;          // VLREADPATHIJK (used when PATH is missing)
    PluginVoidFn close;                // VLREADCLOSE
    PluginVoidFn free;                 // VLREADFREE
};

// Simulation, loaders, modifiers and savers: the program calls only INIT, the name entry
// (KIND or MENUITEM), SUFFIX, SAVEPARAMETER and FREE; the others are resolved so that a
// module lacking a required one is not kept. entry[] follows the kind's entry table in
// ext/plugin.cpp.
enum { PLUGIN_MAX_ENTRIES = 12 };
struct PluginModule {
    void* handle;
    char name[PLUGIN_NAME_SIZE];
    char suffix[PLUGIN_SUFFIX_SIZE];
    void* entry[PLUGIN_MAX_ENTRIES];
};

// NC comment tool module: arguments of its TOOL entries as the comment tool definitions use
// them (block text or path, type, diameter, extra values, name text, shift, pen, state).
typedef void (*ZudivirToolFn)(char* text, int32_t* type, float* dia, float* e1, float* f4,
                              float* f5, float* f6, float* e2, float* e3, float* flute,
                              char* name, float* shift, int32_t* pen, int32_t* state);
typedef void (*ZudivirToolLenFn)(char* text, int32_t* kind, float* v1, float* v2, float* v3,
                                 float* d, int32_t* state);
typedef void (*ZudivirArborFn)(char* text, int32_t* kind, int32_t* mode, int32_t* steps,
                               float* a, float* b, int32_t* c, int32_t* state);
struct NcComPlugin {
    void* handle;
    ZudivirToolFn tool;          // ZUDIVIRTOOL: per comment
    ZudivirToolFn tool_f;        // ZUDIVIRTOOLF: whole file
    PluginIntFn init;            // ZUDIVIRINIT
    ZudivirToolLenFn tool_len;   // ZUDIVIRTOOLLEN
    ZudivirToolLenFn tool_len_f; // ZUDIVIRTOOLLENF
    ZudivirArborFn arbor;        // ZUDIVIRARBOR
    ZudivirArborFn arbor_f;      // ZUDIVIRARBORF
    PluginVoidFn free;           // ZUDIVIRFREE
};

// Editor controller (ext/editor.h).
typedef void (*VlEditorFindWindowFn)(char* nc_path, int32_t* follow);
struct EditorPlugin {
    void* handle;
    VlEditorFindWindowFn find_window;  // VLEDITORFINDWINDOW
    PluginTextFn exec_program;         // VLEDITOREXECPROGRAM: the "EXEC_PROGRAM" text
    PluginTextFn exec_option;          // VLEDITOREXECOPTION: the "EXEC_OPTION" text
    PluginVoidFn top;                  // VLEDITORTOP
    PluginIntFn down;                  // VLEDITORDOWN (line)
    PluginIntFn down2;                 // VLEDITORDOWN2 (progress done count)
    PluginIntFn jump;                  // VLEDITORJUMP (line)
    PluginIntFn jump2;                 // VLEDITORJUMP2 (character offset)
    PluginVoidFn exit;                 // VLEDITOREXIT
};

// Synchroniser. GET and PUT exchange the D and H offset tables (geometry and wear, 1,000
// floats each), the work offsets and a success indication.
typedef void (*VlSyncXferFn)(float* d_table, float* h_table, float* work_offsets,
                             int32_t* ok);
struct SyncPlugin {
    void* handle;
    VlSyncXferFn get;            // VLSYNCGET
    VlSyncXferFn put;            // VLSYNCPUT
    PluginIntFn init;            // VLSYNCINIT
    VlSyncGetNameFn get_name;    // VLSYNCGETNAME
    PluginVoidFn free;           // VLSYNCFREE
};

extern ReaderPlugin g_plugin_read[PLUGIN_SLOTS];
extern int32_t g_plugin_read_count;
extern PluginModule g_plugin_sim[PLUGIN_SLOTS];
extern int32_t g_plugin_sim_count;
extern PluginModule g_plugin_load[PLUGIN_SLOTS];
extern int32_t g_plugin_load_count;
extern PluginModule g_plugin_mod[PLUGIN_SLOTS];
extern int32_t g_plugin_mod_count;
extern PluginModule g_plugin_save[PLUGIN_SLOTS];
extern int32_t g_plugin_save_count;
extern NcComPlugin g_plugin_nccom;
extern EditorPlugin g_plugin_editor;
extern SyncPlugin g_plugin_sync;

// Kind of the external editor: 0 other, 1 macro-driven, 2 and 3 editors steered by a
// message of their own, 4 gvim and 5 emacsclient (steered through their remote interface,
// ext/editor_remote.h), 99 when the editor plug-in takes the editor command (the settings
// reader sets it when it hands the plug-in the "EXEC_PROGRAM" text). The run's worker reads it
// to step the editor.
extern std::atomic<int32_t> g_editor_kind;
