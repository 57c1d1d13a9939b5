// Definition files that hold nothing their readers know: an empty file is a valid "all defaults"
// file, one of words the reader does not know is named as a warning, and the job goes on with
// the defaults.
#include <string>

using namespace std::string_literals;

#include "defs/colors.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mtl.h"
#include "defs/refusal.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/ttl.h"
#include "machine_fixture.h"
#include "plat/path.h"

namespace {

const char GARBAGE[] = "# nothing here is what the name promises\nonly words in a file\n";
// Lines a reader sees as empty strings, though the file holds more.
const std::string NOTHING_NUL_LED = "\0hello world\n\0nothing\n"s;
const std::string NOTHING_NULS_ONLY(100, '\0');

struct Files {
    std::string ttl, ctl, mtl, ctc;
};

// Reads the four files as the start-up does (the tool table twice) and returns what was said.
std::string said_of(const ScratchDir& dir, const Files& f)
{
    ScopedCwd cwd(dir.path());
    // What earlier tests left unsaid is not this test's.
    testing::internal::CaptureStderr();
    refusal_say();
    testing::internal::GetCapturedStderr();
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir.path().c_str());
    std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", dir.write("t.ttl", f.ttl).c_str());
    std::snprintf(g_ctl_path, sizeof g_ctl_path, "%s", dir.write("c.ctl", f.ctl).c_str());
    std::snprintf(g_mtl_path, sizeof g_mtl_path, "%s", dir.write("m.mtl", f.mtl).c_str());
    const int refused = g_refusal_count.load();
    cfg_read_definitions();
    cfg_read_color_file(dir.write("k.ctc", f.ctc).c_str());
    testing::internal::CaptureStderr();
    refusal_say();
    const std::string err = testing::internal::GetCapturedStderr();
    // A warning is no refusal: nothing ends the job.
    EXPECT_EQ(g_refusal_count.load(), refused);
    g_dir_log[0] = 0;
    return err;
}

TEST(HoldsNothing, ANamedFileOfNoKnownLineIsAWarning)
{
    g_english_ui = 1;
    const std::string caption = "The file holds nothing this program reads: its defaults are used.: ";
    const struct {
        const char* what;
        Files files;
        const char* warned;  // the files named, in the order said
    } cases[] = {
        {"garbage", {GARBAGE, GARBAGE, GARBAGE, GARBAGE}, "t.ttl c.ctl m.mtl k.ctc"},
        {"empty", {"", "", "", ""}, ""},
        {"blank lines", {"\n  \r\n\t\n", "\n\n", " \n", "\r\n"}, ""},
        {"one known line among the words",
         {std::string(GARBAGE) + "MAGAZINE 1 FLAT 10, 30\n", std::string(GARBAGE) + "UNIT = 1/1000\n",
          std::string(GARBAGE) + "NAME=M\n", std::string(GARBAGE) + "HEAD COLOR=(1,2,3)\n"},
         ""},
        {"a tool table of comments and a start tool", {"# tools to come\nI 3\n", "", "", ""}, "t.ttl"},
        {"keys indented or misspelt", {"  MAGAZINE 1 FLAT 10\n", " UNIT = 1/1000\n", "NAM=M\n", "HEAD COLOUR=(1,2,3)\n"},
         "t.ttl c.ctl m.mtl k.ctc"},
        {"lines that begin with NUL bytes", {NOTHING_NUL_LED, NOTHING_NUL_LED, NOTHING_NUL_LED, NOTHING_NUL_LED}, "t.ttl c.ctl m.mtl k.ctc"},
        {"NUL bytes only", {NOTHING_NULS_ONLY, NOTHING_NULS_ONLY, NOTHING_NULS_ONLY, NOTHING_NULS_ONLY}, "t.ttl c.ctl m.mtl k.ctc"},
        {"a NUL-led line beside a known one",
         {NOTHING_NUL_LED + "MAGAZINE 1 FLAT 10, 30\n", NOTHING_NUL_LED + "UNIT = 1/1000\n", NOTHING_NUL_LED + "NAME=M\n",
          NOTHING_NUL_LED + "HEAD COLOR=(1,2,3)\n"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string err = said_of(dir, c.files);
        std::string want;
        for (const std::string name : {"t.ttl", "c.ctl", "m.mtl", "k.ctc"}) {
            if (std::string(c.warned).find(name) != std::string::npos)
                want += caption + dir.file(name) + " (looked for: " + dir.file(name) + ")\n";
        }
        EXPECT_EQ(err, want);
        // The run log keeps the warnings as well.
        EXPECT_EQ(read_text(dir.file("velmor.log")).find("holds nothing") != std::string::npos, !want.empty());
    }
    g_english_ui = 0;
}

}  // namespace
