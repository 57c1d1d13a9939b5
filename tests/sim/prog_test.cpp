// Progress in tenths of a percent, as the unattended caption shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/lang.h"
#include "sim/prog.h"
#include "sim/run_control.h"

namespace {

std::vector<std::string> g_captions;
void record_caption(const char* text) { g_captions.push_back(text); }

TEST(ProgTest, UnattendedCaptionTenths)
{
    g_exit_when_done = 1;
    g_english_ui = 1;
    g_prog_caption_sink = record_caption;
    g_captions.clear();
    prog_begin(1, 0, nullptr, 1.0, "Cut", "cut-ja");   // a total of 0 counts as 1
    EXPECT_EQ(prog_update(0), 0);
    ASSERT_EQ(g_captions.size(), 1u);
    EXPECT_EQ(g_captions[0], "Cut:  0.0%");
    EXPECT_EQ(prog_update(0), 0);                        // nothing new: nothing shown
    EXPECT_EQ(g_captions.size(), 1u);
    prog_add(1);
    EXPECT_EQ(prog_update(0), 1000);                     // 1000 is always shown
    EXPECT_EQ(g_captions.back(), "Cut:100.0%");
    EXPECT_EQ(prog_update(1), 1000);                     // forced: shown again
    EXPECT_EQ(g_captions.size(), 3u);

    prog_begin(1, 2000, nullptr, 1.0, "Cut", "cut-ja");
    prog_update(0);
    prog_add(3);                                         // 1.5 tenths rounds to 2
    EXPECT_EQ(prog_update(0), 2);
    EXPECT_EQ(prog_get_done(), 3u);
    g_prog_caption_sink = nullptr;
}

}  // namespace
