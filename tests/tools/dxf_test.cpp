// DXF tool outlines: reading, normalising, chaining, grouping and measuring.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "defs/dxf.h"
#include "tool_fixture.h"

namespace {

// A drawing ends with its EOF pair, which the file gets unless it is written cut short.
std::string write_dxf(const char* name, const std::vector<std::string>& lines, bool ended = true) {
    static const TempDir dir("velmor_dxf");
    std::string path = dir.file(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    for (const std::string& l : lines) std::fprintf(f, "%s\n", l.c_str());
    if (ended) std::fputs("0\nEOF\n", f);
    std::fclose(f);
    return path;
}

void add_line(std::vector<std::string>& v, double x1, double y1, double x2, double y2,
              const char* ltype = "CONTINUOUS") {
    for (std::string s : {std::string("0"), std::string("LINE"), std::string("6"), std::string(ltype),
                          std::string("10"), std::to_string(x1), std::string("20"), std::to_string(y1),
                          std::string("11"), std::to_string(x2), std::string("21"), std::to_string(y2)})
        v.push_back(s);
}

void add_arc(std::vector<std::string>& v, double cx, double cy, double r, double a0, double a1) {
    for (std::string s : {std::string("0"), std::string("ARC"), std::string("10"), std::to_string(cx),
                          std::string("20"), std::to_string(cy), std::string("40"), std::to_string(r),
                          std::string("50"), std::to_string(a0), std::string("51"), std::to_string(a1)})
        v.push_back(s);
}

TEST(DxfOutline, FixtureIsNormalisedChainedGroupedAndMeasured) {
    std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
    int32_t count = -1;
    double corner[2] = {-1, -1};
    int read = dxf_read_tool_outline(tool_data("outline.dxf").c_str(), &count, segs.data(), corner);
    EXPECT_EQ(read, 8);
    ASSERT_EQ(count, 7);  // the axis line is dropped
    EXPECT_DOUBLE_EQ(corner[0], 10);
    EXPECT_DOUBLE_EQ(corner[1], 60);

    // Chain from (0, 0): bottom line, corner arc, side drawn downwards and reversed.
    struct End {
        uint32_t kind;
        double x1, y1, x2, y2;
    } ends[] = {{OUTLINE_LINE, 0, 0, 4, 0},  {OUTLINE_ARC_CCW, 4, 0, 5, 1},
                {OUTLINE_LINE, 5, 1, 5, 20}, {OUTLINE_LINE, 5, 20, 3, 22},
                {OUTLINE_LINE, 3, 22, 3, 40}, {OUTLINE_LINE, 3, 40, 10, 40},
                {OUTLINE_LINE, 10, 40, 10, 60}};
    for (int i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segs[i].kind, ends[i].kind);
        EXPECT_DOUBLE_EQ(segs[i].x1, ends[i].x1);
        EXPECT_DOUBLE_EQ(segs[i].y1, ends[i].y1);
        EXPECT_DOUBLE_EQ(segs[i].x2, ends[i].x2);
        EXPECT_DOUBLE_EQ(segs[i].y2, ends[i].y2);
        EXPECT_EQ(segs[i].group, i);
    }
    EXPECT_DOUBLE_EQ(segs[1].cx, 4);
    EXPECT_DOUBLE_EQ(segs[1].cy, 1);
    EXPECT_EQ(segs[0].ltype_elements, 0);
    EXPECT_EQ(segs[3].ltype_index, 1);
    EXPECT_EQ(segs[3].ltype_elements, 2);
    EXPECT_EQ(segs[5].colour, 3);

    int32_t starts[3];
    tool_outline_group(count, starts, segs.data());
    EXPECT_EQ(starts[0], 0);
    EXPECT_EQ(starts[1], 3);
    EXPECT_EQ(starts[2], 5);
    const int parts[] = {1, 1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 7; i++) EXPECT_EQ(segs[i].group, parts[i]) << i;

    float d, cr, fl, l5, l0, hd, hl;
    tool_outline_points(count, starts, segs.data(), &d, &cr, &fl, &l5, &l0, &hd, &hl);
    EXPECT_FLOAT_EQ(d, 10);
    EXPECT_FLOAT_EQ(cr, 1);
    EXPECT_FLOAT_EQ(fl, 20);
    EXPECT_FLOAT_EQ(l5, 6);
    EXPECT_FLOAT_EQ(l0, 40);
    EXPECT_FLOAT_EQ(hd, 20);
    EXPECT_FLOAT_EQ(hl, 20);
}

TEST(DxfOutline, ArcTraversedClockwiseIsReversedAndCountsNegative) {
    std::vector<std::string> v;
    add_line(v, 0, 0, 4, 0);
    add_arc(v, 5, 0, 1, 90, 180);  // drawn from (5, 1) to (4, 0)
    add_line(v, 5, 1, 5, 10);
    std::string path = write_dxf("reversed.dxf", v);
    std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
    int32_t count = 0;
    double corner[2];
    dxf_read_tool_outline(path.c_str(), &count, segs.data(), corner);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(segs[1].kind, OUTLINE_ARC_CW);
    EXPECT_DOUBLE_EQ(segs[1].start_angle, 180);
    EXPECT_DOUBLE_EQ(segs[1].end_angle, 90);
    EXPECT_DOUBLE_EQ(segs[1].x2, 5);
    EXPECT_DOUBLE_EQ(segs[1].y2, 1);
    int32_t starts[3];
    tool_outline_group(count, starts, segs.data());
    float d, cr, fl, l5, l0, hd, hl;
    tool_outline_points(count, starts, segs.data(), &d, &cr, &fl, &l5, &l0, &hd, &hl);
    EXPECT_FLOAT_EQ(cr, -1);
}

TEST(DxfOutline, ArcAnglesAndEndPoints) {
    std::vector<std::string> v;
    add_line(v, 0, 0, 2, 0);
    add_arc(v, 2, 1, 1.23456789, 0.000001, 90);
    std::string path = write_dxf("angles.dxf", v);
    std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
    int32_t count = 0;
    double corner[2];
    dxf_read_tool_outline(path.c_str(), &count, segs.data(), corner);
    ASSERT_GE(count, 1);
    const ToolOutline* arc = nullptr;
    for (int i = 0; i < DXF_MAX_SEGMENTS && i < 2; i++)
        if (segs[i].kind != OUTLINE_LINE) arc = &segs[i];
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->radius, 1.2345);  // truncated to four decimals
    double lo = std::min(arc->start_angle, arc->end_angle);
    EXPECT_EQ(lo, 0.0);
    // At 0 and 90 degrees the end points sit exactly on the axes of the centre.
    EXPECT_EQ(std::max(arc->y1, arc->y2), static_cast<double>(static_cast<float>(1 + 1.2345)));

    double c, s;
    const struct {
        double deg, c, s;
    } exact[] = {{0, 1, 0}, {360, 1, 0}, {-360, 1, 0}, {90, 0, 1}, {-270, 0, 1},
                 {-90, 0, -1}, {270, 0, -1}, {180, -1, 0}, {-180, -1, 0}};
    for (const auto& e : exact) {
        dxf_rotate_exact(e.deg, &c, &s);
        EXPECT_EQ(c, e.c) << e.deg;
        EXPECT_EQ(s, e.s) << e.deg;
    }
    double a = 0.000001;
    dxf_angle_normalize(&a);
    EXPECT_EQ(a, 0.0);
    a = 0.0001;
    dxf_angle_normalize(&a);
    EXPECT_EQ(a, 0.0001);
}

TEST(DxfOutline, LimitsOfSegmentsAndLineTypes) {
    std::vector<std::string> v;
    // 210 line types, one with a name longer than its slot.
    for (int k = 0; k < 210; k++) {
        for (std::string s : {std::string("0"), std::string("LTYPE"), std::string("2"),
                              k == 3 ? std::string(200, 'L') : "T" + std::to_string(k),
                              std::string("73"), std::to_string(k)})
            v.push_back(s);
    }
    for (int i = 0; i < 301; i++) add_line(v, i, 0, i + 1, 0, "T5");
    std::string path = write_dxf("limits.dxf", v);
    std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
    int32_t count = 0;
    double corner[2];
    EXPECT_EQ(dxf_read_tool_outline(path.c_str(), &count, segs.data(), corner), 300);
    // More than 127 line types: every segment takes index 0 (continuous here), so the
    // chain runs from (0, 0) through all 300.
    EXPECT_EQ(count, 300);
    EXPECT_EQ(segs[0].ltype_index, 0);
    EXPECT_DOUBLE_EQ(corner[0], 300);
}

TEST(DxfOutline, MissingOrEmptyFileLeavesOutputsAlone) {
    std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
    int32_t count = 42;
    double corner[2] = {7, 8};
    EXPECT_EQ(dxf_read_tool_outline("no_such.dxf", &count, segs.data(), corner), 0);
    std::string path = write_dxf("empty.dxf", {"0", "SECTION"});
    EXPECT_EQ(dxf_read_tool_outline(path.c_str(), &count, segs.data(), corner), 0);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(corner[0], 7);
}

// A drawing ends with the pair 0 / EOF: one cut short before it, anywhere, is no outline, even
// when the segments before the cut chain into a shape; what follows the EOF is not read.
TEST(DxfOutline, AnOutlineCutShortIsNone) {
    std::vector<std::string> v;
    add_line(v, 0, 0, 4, 0);
    add_arc(v, 4, 1, 1, 270, 360);
    add_line(v, 5, 1, 5, 20);
    std::string whole;
    for (const std::string& l : v) whole += l + "\n";
    whole += "0\nEOF\n";
    const size_t eof = whole.rfind("0\nEOF");
    const struct {
        const char* where;
        std::string text;
        int segments;
    } cases[] = {
        {"whole", whole, 3},
        {"with text after the EOF", whole + "0\nLINE\n10\n9\n", 3},
        {"without its line end", whole.substr(0, whole.size() - 1), 3},
        {"eof in lower case", whole.substr(0, eof) + "0\neof\n", 3},
        {"inside EOF", whole.substr(0, eof + 4), 0},
        {"before EOF", whole.substr(0, eof), 0},
        {"inside the last line's number", whole.substr(0, whole.rfind("20.0") + 2), 0},
        {"after the first line", whole.substr(0, whole.find("0\nARC")), 0},
    };
    for (const auto& c : cases) {
        std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
        int32_t count = 42;
        double corner[2] = {7, 8};
        const std::string path = write_dxf("cut.dxf", {}, false);
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(c.text.c_str(), f);
        std::fclose(f);
        EXPECT_EQ(dxf_read_tool_outline(path.c_str(), &count, segs.data(), corner), c.segments) << c.where;
        EXPECT_EQ(count, c.segments ? 3 : 42) << c.where;
    }
    // Beyond the 300 segments the reader keeps, the file must still reach its end.
    std::vector<std::string> many;
    for (int i = 0; i < 301; i++) add_line(many, i, 0, i + 1, 0);
    std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
    int32_t count = 42;
    double corner[2];
    EXPECT_EQ(dxf_read_tool_outline(write_dxf("many.dxf", many, false).c_str(), &count, segs.data(), corner), 0);
    EXPECT_EQ(dxf_read_tool_outline(write_dxf("many.dxf", many).c_str(), &count, segs.data(), corner), 300);
}

// Every coordinate, radius and angle of a line or an arc is a number: a value that is none, an
// empty one or one beyond the range of numbers (of single precision for a line's end points) is
// a damaged drawing, no outline. Blanks around a number and its sign are part of the format.
TEST(DxfOutline, AValueThatIsNoNumberIsNoOutline) {
    const struct {
        const char* value;
        bool sound;
    } values[] = {{"nan", false},  {"-nan", false}, {"inf", false},  {"-Infinity", false}, {"1e400", false},
                  {"abc", false},  {"", false},     {"   ", false},  {"4abc", false},      {"4,5", false},
                  {"4 5", false},  {" 4", true},    {"4.0 ", true},        {"+4", true},
                  {"\t4E0\t", true}};
    // The code of the value damaged: each of the line's and each of the arc's.
    const char* const codes[] = {"10", "20", "11", "21", "arc 10", "arc 20", "arc 40", "arc 50", "arc 51"};
    for (const auto& v : values) {
        for (const char* code : codes) {
            const bool arc = code[0] == 'a';
            const std::string wanted = arc ? code + 4 : code;
            std::vector<std::string> lines;
            add_line(lines, 0, 0, 4, 0);
            add_arc(lines, 4, 1, 1, 270, 360);
            add_line(lines, 5, 1, 5, 20);
            // The value's line follows the code's line inside the entity it belongs to.
            const size_t first = arc ? 12 : 0;
            for (size_t i = first; i < first + 12; i += 2) {
                if (lines[i] == wanted) {
                    lines[i + 1] = v.value;
                    break;
                }
            }
            std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
            int32_t count = 42;
            double corner[2] = {7, 8};
            const int read = dxf_read_tool_outline(write_dxf("value.dxf", lines).c_str(), &count, segs.data(), corner);
            EXPECT_EQ(read, v.sound ? 3 : 0) << code << " = '" << v.value << "'";
            EXPECT_EQ(count == 42, !v.sound) << code << " = '" << v.value << "'";
        }
    }
    // Line ends are kept in single precision: beyond its range they are no numbers either.
    std::vector<std::string> far;
    add_line(far, 0, 0, 1e39, 0);
    std::vector<ToolOutline> segs(DXF_MAX_SEGMENTS);
    int32_t count = 42;
    double corner[2] = {7, 8};
    EXPECT_EQ(dxf_read_tool_outline(write_dxf("far.dxf", far).c_str(), &count, segs.data(), corner), 0);
    EXPECT_EQ(count, 42);
}

TEST(DxfOutline, TwoAttributeGroupsWithDashedFirst) {
    // The dashed triple seen first still marks the neck.
    ToolOutline s[4] = {};
    const int elements[] = {2, 0, 0, 2};
    for (int i = 0; i < 4; i++) {
        s[i].kind = OUTLINE_LINE;
        s[i].ltype_index = elements[i] ? 1 : 0;
        s[i].ltype_elements = elements[i];
    }
    int32_t starts[3];
    tool_outline_group(4, starts, s);
    EXPECT_EQ(s[0].group, 0);
    EXPECT_EQ(s[1].group, 1);
    EXPECT_EQ(s[2].group, 1);
    EXPECT_EQ(s[3].group, 2);
    EXPECT_EQ(starts[0], 1);
    EXPECT_EQ(starts[1], 3);
    EXPECT_EQ(starts[2], -1);
}

}  // namespace
