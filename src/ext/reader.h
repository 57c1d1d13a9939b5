// NC input through a reader plug-in: when g_reader_plugin selects a reader slot, the run
// drivers open the input with plugin_read_open_nc instead of opening the NC file, the block
// fetch takes one move per call with plugin_read_move, and the drivers close the input
// with plugin_read_close. The reader's tool becomes tool 0 of the tool table.
#pragma once

#include <cstdint>

#include "defs/tool.h"
#include "ext/plugin_state.h"

// One move handed over by the reader.
struct PluginMove {
    int32_t line;          // the reader's line number (0: none given)
    int32_t motion;        // motion code; 1000 + n is a tool change to tool n
    double out6[6];        // the reader's own output area, passed through
    double move[6];        // target X, Y, Z and the tool-axis triple
    double arc[6];         // arc centre X, Y, Z first (readers with PATH)
    double axis[3];        // tool-axis vector (readers with PATHIJK only)
    int32_t plane;         // plane code; 17 for PATHIJK readers
    double feed;
    char text[PLUGIN_MOVE_TEXT_SIZE];  // the reader's output buffer, terminated
    int32_t gives_arcs;    // the reader has PATH: arc centres are given
    int32_t gives_ijk;     // the reader has only PATHIJK: tool vectors are given as I J K
};

// The selected reader slot, or null when g_reader_plugin selects none that is loaded.
ReaderPlugin* plugin_read_selected();

// Opens g_nc_path through the selected reader and takes over its tool, tool length, arbor
// and start point. Does nothing when no reader is selected.
void plugin_read_open_nc();
// Fetches the next move: PATH when the reader has it, else PATHIJK. Returns 1 when a move
// was delivered, 0 at the end of the data (or when no reader is selected or it has
// neither entry).
int plugin_read_move(PluginMove* out);
// The progress callback: the reader's block count of file (at least 1); false when the
// reader has no VLREADTOTALBLOCK, so the progress is not driven by blocks.
bool plugin_read_total_blocks(const char* file, int32_t* total);
// VLREADCLOSE of the selected reader, when present.
void plugin_read_close();

// Completes the derived dimensions of a tool record by its kind (also used for the tools
// of the NC comment tool module).
void plugin_complete_tool_shape(ToolDef* t);
