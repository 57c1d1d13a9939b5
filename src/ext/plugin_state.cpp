/*
 * Defines the plug-in slots and their counts with static storage, so all handles start null and no
 * slot counts as in use until one is filled.
 */
#include "ext/plugin_state.h"

ReaderPlugin g_plugin_read[PLUGIN_SLOTS];
int32_t g_plugin_read_count = 0;
PluginModule g_plugin_sim[PLUGIN_SLOTS];
int32_t g_plugin_sim_count = 0;
PluginModule g_plugin_load[PLUGIN_SLOTS];
int32_t g_plugin_load_count = 0;
PluginModule g_plugin_mod[PLUGIN_SLOTS];
int32_t g_plugin_mod_count = 0;
PluginModule g_plugin_save[PLUGIN_SLOTS];
int32_t g_plugin_save_count = 0;
NcComPlugin g_plugin_nccom;
EditorPlugin g_plugin_editor;
SyncPlugin g_plugin_sync;

std::atomic<int32_t> g_editor_kind{0};
