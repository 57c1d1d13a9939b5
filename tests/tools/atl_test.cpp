// Arbor lines and arbor list files.
#include <cstring>
#include <string>

#include "defs/atl.h"
#include "defs/lang.h"
#include "defs/refusal.h"
#include "tool_fixture.h"

namespace {

// Matches the keyword first and then hands the mode and the offset after it to the parser. A line
// that does not match comes back as a zeroed ArborDef, present 0. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value.
ArborDef parse(const char* line) {
    ArborDef a{};
    int32_t after = 0;
    int mode = atl_match_arbor(line, 0, &after);
    EXPECT_GE(mode, 0) << line;
    if (mode >= 0) atl_parse_arbor(mode, line, after, &a);
    return a;
}

TEST(ArborLine, SectionsOfEachMode) {
    // Mode is one less than the keyword's number, with plain ARBOR as 0. Numbers run diameter,
    // length, next diameter: 40, 50, 30, 20 gives d0 40, l0 50, d1 30 and, with the second length
    // 20, two sections. ARBOR3 puts a flag after each length.
    struct Case {
        const char* line;
        uint32_t mode;
        int count;
        float d0, d1, l0;
    } cases[] = {
        {"ARBOR 40, 50, 30, 20\n", 0, 2, 40, 30, 50},
        {"ARBOR 40, 50, 0\n", 0, 1, 40, 0, 50},
        {"ARBOR2 40, 50, 30, 0, 0\n", 1, 1, 40, 30, 50},
        {"ARBOR2 0, 0\n", 1, 0, 0, 0, 0},
        {"arbor3 40, 50, 1, 30, 0, 0, 0\n", 2, 1, 40, 30, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ArborDef a = parse(c.line);
        EXPECT_EQ(a.present, 1u);
        EXPECT_EQ(a.mode, c.mode);
        EXPECT_EQ(a.count, c.count);
        EXPECT_FLOAT_EQ(a.diameter[0], c.d0);
        EXPECT_FLOAT_EQ(a.diameter[1], c.d1);
        EXPECT_FLOAT_EQ(a.length[0], c.l0);
    }
    // The third number, between length 50 and diameter 30, is the flag.
    EXPECT_EQ(parse("ARBOR3 40, 50, 1, 30, 0, 0, 0\n").flag[0], 1);
}

// Ten sections have eleven diameters, so index 10 is still valid. Each group with number i sets
// diameter[i + 1] to 30 + i; the tenth, i = 9, gives 39, and the eleventh group is dropped.
TEST(ArborLine, AtMostTenSections) {
    std::string ten = "ARBOR3 40";
    for (int i = 0; i < 11; i++) ten += ", 5, 0, " + std::to_string(30 + i);
    ArborDef a = parse((ten + "\n").c_str());
    EXPECT_EQ(a.count, 10);
    EXPECT_FLOAT_EQ(a.diameter[10], 39);
    std::string pairs = "ARBOR 40";
    for (int i = 0; i < 12; i++) pairs += ", 5, 6";
    EXPECT_EQ(parse((pairs + "\n").c_str()).count, 10);
}

class AtlRead : public ToolTest {};

TEST_F(AtlRead, RelativeNameComesFromTheTableFolder) {
    std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", tool_data("all_kinds.ttl").c_str());
    // The fixture makes the data folder current, where the bare name would be found anyway. Moving
    // to the root leaves the table's folder as the place to find it.
    std::filesystem::current_path("/");
    std::strcpy(g_atl_path, "holder.atl");
    atl_read(g_atl_path, &g_default_arbor);
    EXPECT_EQ(g_atl_state, 1);
    // The name is replaced in place by the full path, so the caller's buffer needs room for it.
    EXPECT_EQ(std::string(g_atl_path), tool_data("holder.atl"));
    EXPECT_EQ(g_default_arbor.present, 1u);
    EXPECT_EQ(g_default_arbor.mode, 2u);
    EXPECT_EQ(g_default_arbor.count, 1);
}

TEST_F(AtlRead, MissingFiles) {
    // A missing list leaves the holder out, and is refused: the job does not cut without it.
    std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", tool_data("all_kinds.ttl").c_str());
    // Set to 1 beforehand, so that a read for another arbor that touched the state would show.
    g_atl_state = 1;
    const int refused = g_refusal_count.load();
    char name[ATL_PATH_SIZE] = "missing.atl";
    ArborDef a{};
    a.present = 1;
    atl_read(name, &a);
    EXPECT_EQ(a.present, 0u);
    EXPECT_EQ(g_atl_state, 1);  // only the default arbor's file is watched
    std::strcpy(g_atl_path, "missing.atl");
    atl_read(g_atl_path, &g_default_arbor);
    EXPECT_EQ(g_atl_state, -1);
    EXPECT_EQ(g_default_arbor.present, 0u);
    EXPECT_EQ(g_refusal_count.load(), refused + 2);
    refusal_say();
}

TEST_F(AtlRead, AListWithoutAnArborLineIsRefused) {
    const TempDir dir("velmor_atl");
    std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", dir.file("tools.ttl").c_str());
    // The keyword must start in the first column: the line with a leading blank counts as no arbor
    // line.
    for (const char* text : {"", "# only a comment\n", " ARBOR 40, 50\n", "\x01\x02 not an arbor list\n"}) {
        std::FILE* f = std::fopen(dir.file("holder.atl").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
        const int refused = g_refusal_count.load();
        // Copied anew for each text, since a read can replace the name by its full path.
        std::strcpy(g_atl_path, "holder.atl");
        atl_read(g_atl_path, &g_default_arbor);
        EXPECT_EQ(g_default_arbor.present, 0u) << text;
        EXPECT_EQ(g_refusal_count.load(), refused + 1) << text;
    }
    refusal_say();
}

// A size below zero, or one that overflows (the field reader saturates it), is refused with the
// list's name and line; the tool would be held by another holder.
TEST_F(AtlRead, SizesBelowZeroAndNumbersOutOfRangeAreRefusedWithTheirLine) {
    // The messages compared below are the English ones; the setting is put back at the end.
    g_english_ui = 1;
    const TempDir dir("velmor_atl_values");
    std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", dir.file("tools.ttl").c_str());
    const struct {
        const char* text;
        int line_no;  // 0: sound
    } cases[] = {
        {"# holder\nARBOR 40, 1e400\n", 2},
        {"ARBOR 1e39, 50\n", 1},
        {"# holder\n\nARBOR -40, 50\n", 3},
        {"ARBOR2 40, 50, 30, -20\n", 1},
        {"ARBOR3 40, 50, 1e400, 30, 0, 0, 0\n", 1},
        {"ARBOR3 40, 50, 1, -30, 0, 0, 0\n", 1},
        {"ARBOR 40, 50, 30, 20\nARBOR -1, 1e400\n", 0},  // the second arbor line is not read
        {"ARBOR3 40, 50, -1, 30, 0, 0, 0\n", 0},          // a flag is no size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Flushes refusals still waiting to be printed, so the second capture holds this case's
        // message alone.
        testing::internal::CaptureStderr();
        refusal_say();
        testing::internal::GetCapturedStderr();
        std::FILE* f = std::fopen(dir.file("holder.atl").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(c.text, f);
        std::fclose(f);
        const int refused = g_refusal_count.load();
        char name[ATL_PATH_SIZE] = "holder.atl";
        ArborDef a{};
        atl_read(name, &a);
        EXPECT_EQ(g_refusal_count.load(), refused + (c.line_no ? 1 : 0));
        testing::internal::CaptureStderr();
        refusal_say();
        // A sound list must print nothing at all.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.line_no ? "The file holds a size below zero or a number out of range.: " + dir.file("holder.atl") +
                                  ", line " + std::to_string(c.line_no) + "\n"
                            : "");
    }
    g_english_ui = 0;
}

}  // namespace
