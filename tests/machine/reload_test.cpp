// Reload of changed definition files, driven by touched file times, and the start-up
// reading order. The messages go to the run log in headless runs; the tests count them.
#include <chrono>
#include <string>

#include "defs/atl.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/mtl.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/ttl.h"
#include "machine_fixture.h"
#include "plat/path.h"

namespace {

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Moves a file's time on, as an editor saving it would.
void touch(const std::string& path, int seconds) {
    // The step is added to the file's stored time, not to the clock, so two touches add up unless
    // a write in between sets the time anew.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

class Reload : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to change before the next line records it as the start folder, because
        // reloads are checked only there.
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        std::snprintf(g_start_dir, sizeof g_start_dir, "%s", plat_current_dir().c_str());
        std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir_.path().c_str());
        g_english_ui = 1;
        ttl_ = dir_.write("tools.ttl", "MAGAZINE 1 FLAT 10\n");
        ctl_ = dir_.write("c.ctl", "NAME(MAX20)=ONE\nMEMORY D05= 2.0\n");
        mtl_ = dir_.write("m.mtl", "NAME=M1\nROTARY TYPE = HEAD\nROTARY AXIS1 = B\n");
        set_path(g_ttl_path, ttl_);
        set_path(g_ctl_path, ctl_);
        set_path(g_mtl_path, mtl_);
        // Runs last, once the three paths are set; the states and times it leaves are what later
        // reloads compare against.
        cfg_read_definitions();
    }
    void TearDown() override {
        g_english_ui = 0;
        g_dir_log[0] = 0;
        // The arbor list test leaves this at 1, and as a global it would carry over into the next
        // test.
        g_atl_state = 0;
        cwd_.reset();
    }
    std::string log() const { return read_text(dir_.file("velmor.log")); }

    ScratchDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    std::string ttl_, ctl_, mtl_;
};

TEST_F(Reload, StartUpReadsEveryDefinitionInOrder) {
    EXPECT_EQ(g_ttl_state, 1);
    EXPECT_EQ(g_ctl_state, 1);
    EXPECT_EQ(g_mtl_state, 1);
    EXPECT_STREQ(g_machine_name, "M1");
    // The machine was read after the controller: its rotary axis named the blank letter.
    EXPECT_EQ(g_rot_letters[0], 'B');
    EXPECT_EQ(g_reload_state, 1);
}

TEST_F(Reload, AChangedToolTableIsReadOnce) {
    cfg_reload_changed_files();
    // With nothing touched, a check must stay silent, so the single message counted below can only
    // come from the touch.
    EXPECT_EQ(log(), "");
    touch(ttl_, 10);
    cfg_reload_changed_files();
    // Repeating the check shows that the first one stored the new time; otherwise the count would
    // be 2.
    cfg_reload_changed_files();
    EXPECT_EQ(count_of(log(), "Because the TTL-file has been update, it reads."), 1u);
    int64_t now = 0;
    ASSERT_TRUE(cfg_file_time(ttl_.c_str(), &now));
    EXPECT_EQ(g_ttl_time, now);
    EXPECT_EQ(g_reload_state, 1);
}

TEST_F(Reload, AChangedDefaultArborListRereadsTheToolTable) {
    const std::string atl = dir_.write("holder.atl", "ARBOR 40, 50\n");
    dir_.write("tools.ttl", "ATL holder.atl\nMAGAZINE 1 FLAT 10, 30 LENGTH 80\n");
    // The rewrite may fall within the same clock tick as the set-up's write, so the time is pushed
    // on explicitly.
    touch(ttl_, 10);
    cfg_reload_changed_files();
    ASSERT_EQ(g_atl_state, 1);
    EXPECT_FLOAT_EQ(g_tool_arbors[1].diameter[0], 40.0f);

    dir_.write("holder.atl", "ARBOR 63, 50\n");
    touch(atl, 10);
    cfg_reload_changed_files();
    cfg_reload_changed_files();
    EXPECT_EQ(count_of(log(), "Because the ATL-file has been update, it reads."), 1u);
    // This one message dates from the first reload above. The reread caused by the arbor list logs
    // no second one, and only the diameter going from 40 to 63 shows it.
    EXPECT_EQ(count_of(log(), "Because the TTL-file has been update, it reads."), 1u);
    EXPECT_FLOAT_EQ(g_tool_arbors[1].diameter[0], 63.0f);
    int64_t now = 0;
    ASSERT_TRUE(cfg_file_time(atl.c_str(), &now));
    EXPECT_EQ(g_atl_time, now);
}

TEST_F(Reload, ControllerAndMachineChangedTogether) {
    touch(ctl_, 10);
    touch(mtl_, 20);
    dir_.write("waitfile", "x");
    std::string text = "NAME(MAX20)=TWO\nWAIT M-CODE = 7\n";
    dir_.write("c.ctl", text);
    // Rewriting the file dropped its earlier touch. It now ends up newer than the machine file (30
    // against 20 seconds ahead), yet must still be read first, so the order does not follow the
    // file times.
    touch(ctl_, 30);
    cfg_reload_changed_files();
    std::string l = log();
    size_t ctl_msg = l.find("Because the CTL-file has been update, it reads.");
    size_t mtl_msg = l.find("Because the MTL-file has been update, it reads.");
    ASSERT_NE(ctl_msg, std::string::npos);
    ASSERT_NE(mtl_msg, std::string::npos);
    EXPECT_LT(ctl_msg, mtl_msg);
    // The controller read deleted the wait file its new text named.
    EXPECT_EQ(count_of(l, "waitfile - The wait file was deleted."), 1u);
    EXPECT_EQ(std::string(g_ctl_name, size_t(g_ctl_name_len)), "TWO");
    cfg_reload_changed_files();
    // One message for each of the two files; the extra check adds none.
    EXPECT_EQ(count_of(log(), "has been update"), 2u);
}

TEST_F(Reload, TheProgramsOwnWriteBackIsNoChange) {
    g_rad_offsets[5] = 3.5f;
    ASSERT_EQ(ctl_write_tool_offsets(0), 1);
    cfg_reload_changed_files();
    EXPECT_EQ(count_of(log(), "has been update"), 0u);
    // A reread could replace the value in memory, so it is checked along with the silent log.
    EXPECT_FLOAT_EQ(g_rad_offsets[5], 3.5f);
}

TEST_F(Reload, AMissingFileIsReportedOnce) {
    set_path(g_ttl_path, dir_.file("gone.ttl"));
    ttl_read();  // finds nothing and remembers it
    EXPECT_EQ(g_ttl_state, -1);
    cfg_reload_changed_files();
    cfg_reload_changed_files();
    EXPECT_EQ(count_of(log(), "The TTL-file is not found."), 1u);
    // The state goes from -1 (looked for, missing) to 0 with the report, and the second check then
    // stays quiet.
    EXPECT_EQ(g_ttl_state, 0);

    // A machine file deleted after its reading: reported as changed, then as not found.
    fs::remove(mtl_);
    // This check only turns the state from 1 to -1; the next one logs the missing file and the
    // third adds nothing.
    cfg_reload_changed_files();
    EXPECT_EQ(g_mtl_state, -1);
    cfg_reload_changed_files();
    cfg_reload_changed_files();
    EXPECT_EQ(count_of(log(), "The MTL-file is not found."), 1u);
}

TEST_F(Reload, NothingIsCheckedOutsideTheStartFolder) {
    fs::create_directory(dir_.path() / "elsewhere");
    touch(ttl_, 10);
    {
        ScopedCwd away(dir_.path() / "elsewhere");
        cfg_reload_changed_files();
    }
    EXPECT_EQ(count_of(log(), "has been update"), 0u);
    // The skipped check must not use up the change: the same touch is still reported once the
    // start folder is current again.
    cfg_reload_changed_files();
    EXPECT_EQ(count_of(log(), "Because the TTL-file has been update, it reads."), 1u);
}

}  // namespace
