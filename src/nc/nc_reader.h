// NC input from a reader plug-in. The plug-in layer (ext/reader.h) installs the hooks of
// g_nc_reader; while a loaded reader is selected for the NC file, the block fetch takes one
// move per call from it instead of a line of text, the block interpreter takes the move's
// values instead of words, and the run drivers open and close the input through it.
#pragma once

#include <cstddef>
#include <cstdint>

enum { NC_READER_TEXT_SIZE = 1024 };  // the reader's own output buffer: one block's text

// One move handed over by the reader.
struct PluginMove {
    int32_t line;          // the reader's line number (0: none given)
    int32_t motion;        // motion code 0-3; 1000 + n is a tool change to tool n
    double out6[6];        // the reader's own output area, passed through
    double move[6];        // target X, Y, Z and the tool-axis triple
    double arc[6];         // arc centre X, Y, Z first (readers with PATH)
    double axis[3];        // tool-axis vector (readers with PATHIJK only)
    int32_t plane;         // plane code; 17 for PATHIJK readers
    double feed;
    char text[NC_READER_TEXT_SIZE];  // the reader's output buffer, terminated
    int32_t gives_arcs;    // the reader has PATH: arc centres are given
    int32_t gives_ijk;     // the reader has only PATHIJK: tool vectors are given as I J K
};

struct NcReaderHooks {
    bool (*selected)();                                      // a loaded reader is selected
    void (*open)();                                          // opens g_nc_path, takes its tool
    int (*move)(PluginMove* out);                            // 1 = a move, 0 = end of data
    bool (*total_blocks)(const char* file, int32_t* total);  // false: no block count
    void (*close)();
};
extern NcReaderHooks g_nc_reader;

// The move of the block being interpreted (filled by the fetch).
extern PluginMove g_plugin_move;
// Moves the reader delivered in this run: the run drivers' progress counts them.
extern int g_plugin_blocks;
// Reader plug-in slot of the selected NC file, -1 none; set when the file is selected.
extern int32_t g_reader_plugin;

// True while the NC input comes from a reader plug-in.
bool nc_reader_active();
// The reader's block count of file for the progress (at least 1); false without one or
// without a reader.
bool nc_reader_total_blocks(const char* file, int32_t* total);

// The run drivers' opening and closing: nc_reader_open opens the input through the
// selected reader (after nc_reset, since the reader's tool and start point are taken over;
// the NC file itself is opened by nc_open_input); nc_input_close closes whichever is open.
void nc_reader_open();
void nc_input_close();

// What the panel's NC line shows of a reader's move (motion 0 rapid, 1 line, 2 and 3 arcs,
// any other code "OTHER"; end point in program coordinates): the run's current move with its
// feed and, from readers that give them, its I J K tool vector; and a picked line's move.
void nc_reader_move_text(const PluginMove& m, char* out, size_t size);
void nc_reader_picked_text(const PluginMove& m, char* out, size_t size);

// End of the block for a reader's move (the block interpreter's last step): tool change,
// or target, motion, rotaries, plane, arc and feed from g_plugin_move.
void nc_plugin_block();
