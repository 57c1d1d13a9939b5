// Progress in tenths of a percent, as the unattended caption shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/lang.h"
#include "sim/prog.h"
#include "sim/run_control.h"
#include "nc/nc_state.h"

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
    ASSERT_EQ(g_captions.size(), 1u);                    // the beginning shows the label alone
    EXPECT_EQ(g_captions[0], "Cut");
    EXPECT_EQ(prog_update(0), 0);
    ASSERT_EQ(g_captions.size(), 2u);
    EXPECT_EQ(g_captions[1], "Cut:  0.0%");
    EXPECT_EQ(prog_update(0), 0);                        // nothing new: nothing shown
    EXPECT_EQ(g_captions.size(), 2u);
    prog_add(1);
    EXPECT_EQ(prog_update(0), 1000);                     // 1000 is always shown
    EXPECT_EQ(g_captions.back(), "Cut:100.0%");
    EXPECT_EQ(prog_update(1), 1000);                     // forced: shown again
    EXPECT_EQ(g_captions.size(), 4u);

    prog_begin(1, 2000, nullptr, 1.0, "Cut", "cut-ja");
    prog_update(0);
    prog_add(3);                                         // 1.5 tenths rounds to 2
    EXPECT_EQ(prog_update(0), 2);
    EXPECT_EQ(prog_get_done(), 3u);
    g_prog_caption_sink = nullptr;
}

std::vector<std::pair<int, std::string>> g_status;
std::vector<int> g_inner;

// Attended: the status bar's bar and percent cell, the percent text kept for the caption, and
// the inner bar of a sub-program, which the interpreter drives through its hooks.
TEST(ProgTest, AttendedBarsAndTexts)
{
    g_exit_when_done = 0;
    g_prog_status_sink = [](int t, const char* text) { g_status.emplace_back(t, text); };
    g_prog_inner_sink = [](int t) { g_inner.push_back(t); };
    g_status.clear();
    g_inner.clear();
    prog_begin(1, 1000, nullptr, 1.0, "Cut", "cut-ja");
    EXPECT_EQ(prog_update(0), 0);
    prog_add(505);
    EXPECT_EQ(prog_update(0), 505);
    EXPECT_EQ(prog_update(0), 505);                      // not grown: not shown again
    const std::vector<std::pair<int, std::string>> want = {
        {0, ""}, {0, "  0.0%"}, {505, " 50.5%"}};
    EXPECT_EQ(g_status, want);
    EXPECT_EQ(prog_percent_text(), " 50.5%");
    prog_restore_status_text();
    EXPECT_EQ(g_status.back(), (std::pair<int, std::string>{505, " 50.5%"}));

    EXPECT_EQ(g_nc_inner_begin, &prog_begin_program);
    g_nc_inner_begin(nullptr, 200);
    g_nc_inner_add(50);
    EXPECT_EQ(prog_update_inner(0), 250);
    EXPECT_EQ(prog_update_inner(0), 250);
    g_nc_inner_add(1000);                                 // beyond the total: full
    EXPECT_EQ(prog_update_inner(0), 1000);
    g_nc_inner_end();
    EXPECT_EQ(g_inner, (std::vector<int>{0, 250, 1000, -1}));

    prog_end();
    EXPECT_EQ(g_status.back(), (std::pair<int, std::string>{-1, ""}));
    EXPECT_EQ(prog_percent_text(), "");
    g_prog_status_sink = nullptr;
    g_prog_inner_sink = nullptr;
}

}  // namespace
