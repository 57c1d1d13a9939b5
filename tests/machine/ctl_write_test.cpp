// Controller offset write-back: the round trip keeps every other line byte for byte and
// changes only the offsets; the old file is kept as ".bak"; a file that cannot be read
// or replaced is left as it was and the failure is reported.
#include <string>

#include "defs/ctl.h"
#include "defs/reload.h"
#include "machine_fixture.h"

namespace {

const char CTL_TEXT[] =
    "; comment line kept as it stands\r\n"
    "NAME(MAX20)=HANUC\r\n"
    "TOOL OFFSET MEMORY = C\r\n"
    "  MEMORY D03= 7.0\r\n"
    "MEMORY D05= 2.0,0.1\r\n"
    "MEMORY H05= 100.0\r\n"
    "D12= 4.0\r\n"
    "MEMORY EXOFS= (0,0,-10,0,0)\r\n"
    "MEMORY G54= (100,-50,0,0,0)\r\n"
    "MEMORY WK9= (1,1,1,0,0)\r\n"
    "MEMORY G53= (5,5,5,5,5)\r\n"
    "last line without line end";

TEST(CtlWrite, RoundTripKeepsOtherLinesAndChangesOnlyOffsets) {
    ScratchDir dir;
    read_ctl_text(dir, CTL_TEXT);
    g_rad_offsets[5] = 2.5f;
    g_rad_wear[5] = 0.0f;
    g_rad_offsets[12] = 0.0f;  // a bare line of the written letter set back to 0
    g_rad_offsets[30] = -1.25f;
    g_rad_offsets[2] = 3.0f;
    ASSERT_EQ(ctl_write_tool_offsets(0), 1);
    const std::string written = read_text(g_ctl_path);
    EXPECT_EQ(written,
              "; comment line kept as it stands\r\n"
              "NAME(MAX20)=HANUC\r\n"
              "TOOL OFFSET MEMORY = C\r\n"
              "  MEMORY D03= 7.0\r\n"
              "MEMORY D05= 2.500000,0.000000\r\n"
              "MEMORY H05= 100.0\r\n"
              "MEMORY EXOFS= (0,0,-10,0,0)\r\n"
              "MEMORY G54= (100,-50,0,0,0)\r\n"
              "MEMORY WK9= (1,1,1,0,0)\r\n"
              "MEMORY G53= (5,5,5,5,5)\r\n"
              "last line without line end\r\n"
              "MEMORY D02= 3.000000,0.000000\r\n"
              "MEMORY D30= -1.250000,0.000000\r\n");
    EXPECT_EQ(read_text(g_ctl_path + std::string(".bak")), CTL_TEXT);

    // Reading it back gives the tables that were written.
    float rad[CTL_OFFSET_ENTRIES];
    std::copy(std::begin(g_rad_offsets), std::end(g_rad_offsets), rad);
    ctl_read();
    for (int n = 0; n < CTL_OFFSET_ENTRIES; ++n) EXPECT_EQ(g_rad_offsets[n], rad[n]) << n;
    EXPECT_FLOAT_EQ(g_len_offsets[5], 100.0f);

    // The write-back stored the time of its own file, so no reload sees a change.
    int64_t now = 0;
    ASSERT_TRUE(cfg_file_time(g_ctl_path, &now));
    EXPECT_EQ(now, g_ctl_time);
}

TEST(CtlWrite, LinesEndingInACrAloneKeepTheirEnds) {
    // A file of an old Mac editor: the reader takes its lines, and the write-back changes one
    // line and appends in the file's own line end.
    ScratchDir dir;
    read_ctl_text(dir, "TOOL OFFSET MEMORY = B\rMEMORY D05= 2.0,0.1\rMEMORY H05= 100.0\r");
    EXPECT_FLOAT_EQ(g_rad_offsets[5], 2.0f);
    EXPECT_FLOAT_EQ(g_len_offsets[5], 100.0f);
    g_rad_offsets[5] = 2.5f;
    g_rad_offsets[2] = 3.0f;
    ASSERT_EQ(ctl_write_tool_offsets(0), 1);
    EXPECT_EQ(read_text(g_ctl_path), "TOOL OFFSET MEMORY = B\rMEMORY D05= 2.500000,0.100000\r"
                                     "MEMORY H05= 100.0\rMEMORY D02= 3.000000,0.000000\r");
}

TEST(CtlWrite, TypeAWritesGeometryOnly) {
    ScratchDir dir;
    read_ctl_text(dir, "TOOL OFFSET MEMORY = A\nMEMORY D05= 2.0,0.1\n");
    ASSERT_EQ(ctl_write_tool_offsets(0), 1);
    EXPECT_EQ(read_text(g_ctl_path), "TOOL OFFSET MEMORY = A\nMEMORY D05= 2.000000\n");
    read_ctl_text(dir, "TOOL OFFSET MEMORY = B\nMEMORY D05= 2.0,0.1\n");
    ASSERT_EQ(ctl_write_tool_offsets(0), 1);
    EXPECT_EQ(read_text(g_ctl_path), "TOOL OFFSET MEMORY = B\nMEMORY D05= 2.000000,0.100000\n");
}

TEST(CtlWrite, WorkOffsetsOwnTheirLinesAndAppendInOrder) {
    ScratchDir dir;
    read_ctl_text(dir, CTL_TEXT);
    g_work_offsets[1][0] = 0.0;  // G54 emptied: its line goes
    g_work_offsets[1][1] = 0.0;
    g_work_offsets[2][2] = 3.0;  // a new G55
    const double wk60[5] = {0, -12.5, 3, 0, 90};
    std::copy(wk60, wk60 + 5, g_work_offsets[60]);
    ASSERT_EQ(ctl_write_work_offsets(), 1);
    const std::string written = read_text(g_ctl_path);
    EXPECT_EQ(written.find("MEMORY G54="), std::string::npos);
    EXPECT_NE(written.find("MEMORY EXOFS= (0,0,-10,0,0)\r\n"), std::string::npos);
    EXPECT_NE(written.find("MEMORY G53= (5,5,5,5,5)\r\n"), std::string::npos);  // not owned
    EXPECT_NE(written.find("MEMORY D05= 2.0,0.1\r\n"), std::string::npos);
    EXPECT_NE(written.find("D12= 4.0\r\n"), std::string::npos);
    const std::string tail = "MEMORY G55= (0,0,3,0,0)\r\nMEMORY WK60= (0,-12.5,3,0,90)\r\n";
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);

    // With the OSP dialect the new entry 2 is a WK line.
    read_ctl_text(dir, "PRODUCT = OSP\n");
    g_work_offsets[2][0] = 10.5;
    ASSERT_EQ(ctl_write_work_offsets(), 1);
    EXPECT_EQ(read_text(g_ctl_path), "PRODUCT = OSP\nMEMORY WK2= (10.5,0,0,0,0)\n");
}

TEST(CtlWrite, ValueShortening) {
    ScratchDir dir;
    struct Case {
        double v[5];
        const char* text;
    } cases[] = {
        {{0, -12.5, 3, 0, 90}, "(0,-12.5,3,0,90)\n"},
        {{5, 10.5, -0.25, 0.000001, 123456.75}, "(5,10.5,-0.25,0.000001,123456.75)\n"},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("values.txt");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ctl_format_offset_values(f, c.v);
        std::fclose(f);
        EXPECT_EQ(read_text(path), c.text);
    }
}

TEST(CtlWrite, FailuresLeaveTheFileAndReport) {
    ScratchDir dir;
    read_ctl_text(dir, "MEMORY D05= 2.0\n");
    const std::string path = g_ctl_path;
    dir.write("test.ctl.bak", "older backup");

    // The controller file vanished: nothing may be created in its place.
    fs::rename(path, dir.file("moved.ctl"));
    g_rad_offsets[5] = 9.0f;
    EXPECT_EQ(ctl_write_tool_offsets(0), 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(read_text(dir.file("test.ctl.bak")), "older backup");

    // The copy cannot be written: the file stays as it was.
    fs::rename(dir.file("moved.ctl"), path);
    fs::create_directory(path + ".new");
    EXPECT_EQ(ctl_write_tool_offsets(0), 0);
    EXPECT_EQ(read_text(path), "MEMORY D05= 2.0\n");
    EXPECT_EQ(read_text(dir.file("test.ctl.bak")), "older backup");
    fs::remove(path + ".new");

    // And when all is well the older backup is replaced.
    EXPECT_EQ(ctl_write_tool_offsets(0), 1);
    EXPECT_EQ(read_text(dir.file("test.ctl.bak")), "MEMORY D05= 2.0\n");
    EXPECT_EQ(read_text(path), "MEMORY D05= 9.000000,0.000000\n");
}

}  // namespace
