// Moves of a reader plug-in through the fetch and the block interpreter, with a stand-in
// reader behind the interpreter's hooks: targets, arcs about the reader's centres, line
// numbers, the tool change of code 1000 + n, and codes that are no move.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "defs/ctl.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "nc_harness.h"

namespace {

std::vector<PluginMove> s_moves;
size_t s_next = 0;

PluginMove move(int line, int motion, double x, double y, double z, double feed, int plane = 17)
{
    PluginMove m{};
    m.line = line;
    m.motion = motion;
    m.move[0] = x;
    m.move[1] = y;
    m.move[2] = z;
    m.feed = feed;
    m.plane = plane;
    m.gives_arcs = 1;
    std::snprintf(m.text, sizeof m.text, "move %d", line);
    return m;
}

int next_move(PluginMove* out)
{
    if (s_next >= s_moves.size())
        return 0;
    *out = s_moves[s_next++];
    return 1;
}

}  // namespace

TEST(NcReaderBlock, ReaderMovesBecomeTheRunsMoves)
{
    nc_test_defaults();
    g_eor_char = '%';  // the reader's moves need no EOR line
    PluginMove arc = move(7, 3, 1, -2, 3, 100);
    arc.arc[0] = 1;
    arc.arc[1] = 0;
    arc.arc[2] = 3;
    s_moves = {move(5, 1, 1, 2, 3, 100),
               move(0, 7, 9, 9, 9, 100),  // no motion code: reported, nothing moves
               arc,
               move(8, 1005, 0, 0, 0, 0),  // tool change to tool 5
               move(9, 0, 0, 0, 0, 0, 20)};  // a plane code out of range: the plane stays
    s_next = 0;
    g_nc_reader = NcReaderHooks{[] { return true; }, nullptr, next_move, nullptr, nullptr};
    NcRunResult r = nc_test_run("");
    g_nc_reader = NcReaderHooks{};
    const std::vector<std::string> want = {
        "L5 G1 (0,0,0)->(1,2,3) F100 S0/M5 T0",
        "L7 G3 (1,2,3)->(1,-2,3) F100 S0/M5 T0 C(1,0,3) A3.1416 R2/2 LEN6.2832",
        "L9 G0 (1,-2,3)->(0,0,0) F0 S0/M5 T5",
    };
    EXPECT_EQ(r.moves, want);
    EXPECT_EQ(r.end, 0);
    EXPECT_EQ(r.eof, 2);
    EXPECT_EQ(r.warnings, 2);
    EXPECT_EQ(g_plugin_blocks, 5);
    EXPECT_EQ(g_plugin_line_no, 9);
}
