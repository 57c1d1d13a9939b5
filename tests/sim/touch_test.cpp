// A tool that only touches the stock cuts nothing: a rapid down onto the top face, as CAM output
// writes before every plunge, or along a wall, raises no alarm. A tool half a thousandth of a
// millimetre into the material cuts it and raises nothing; two thousandths are a crash.
#include "sim_fixture.h"

#include "models/zev.h"

#include <cmath>
#include <string>

namespace {

class TouchTest : public SimRunTest {
protected:
    // The shipped checks on a 100 x 40 x 20 box, top at Z 0, at the shipped work pitch.
    RunOutcome run_on_box(const std::string& nc)
    {
        SimDefs d;
        d.define = SHIPPED_CHECKS;
        load(d);
        box(0, 0, -20, 100, 40, 0, 0.5);
        uncut_ = stock();
        return run(nc);
    }
    std::string stock()
    {
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        static const double zero[3] = {0, 0, 0};
        EXPECT_EQ(zev_write(&g_works[0], path("stock.zev").c_str(), 0, 0, 0, identity, zero),
                  ZEV_WRITE_OK);
        return get("stock.zev");
    }
    // Whether the line along X at (y, z) holds material at x.
    bool x_material(double y, double z, double x) const
    {
        const WorkModel& w = g_works[0];
        const int32_t k = (int32_t)std::lround((z - w.grid_min[2]) / w.pitch) * w.ny +
                          (int32_t)std::lround((y - w.grid_min[1]) / w.pitch);
        const double* d = dexel_line_depths(k, w.stride_x, w.x_counts, w.x_depths);
        for (int32_t i = 0; i + 1 < w.x_counts[k]; i += 2)
            if (d[i] <= x && x <= d[i + 1])
                return true;
        return false;
    }
    std::string uncut_;
};

struct TouchCase {
    const char* name;
    const char* nc;
    bool alarm;         // ends with the rapid alarm at line 3
    bool untouched;     // every line of every family keeps its material, colours and ids
};

TEST_F(TouchTest, OnlyMaterialInsideTheToolIsCut)
{
    const TouchCase cases[] = {
        {"rapid onto the top face, then a plunge and a slot",
         "T1 M6\nG0 X20. Y20.\nZ0.\nG1 Z-3. F100.\nX60.\nG0 Z50.\nM30\n", false, false},
        {"rapid onto the top face alone", "T1 M6\nG0 X20. Y20.\nZ0.\nG0 Z50.\nM30\n", false,
         true},
        {"rapid half a thousandth into the top face",
         "T1 M6\nG0 X20. Y20.\nZ-0.0005\nG0 Z50.\nM30\n", false, false},
        {"rapid two thousandths into the top face", "T1 M6\nG0 X20. Y20.\nZ-0.002\nG0 Z50.\nM30\n",
         true, false},
        {"rapid along the front face, the tool's side on it",
         "T1 M6\nG0 X20. Y-5.\nZ-10.\nX60.\nG0 Z50.\nM30\n", false, true},
        {"rapid back along the slot just cut, on its floor and walls",
         "T1 M6\nG0 X20. Y20. Z5.\nG1 Z-3. F100.\nX60.\nG0 X20.\nG0 Z50.\nM30\n", false, false},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const RunOutcome r = run_on_box(c.nc);
        if (c.alarm) {
            EXPECT_EQ(r.kind, RUN_END_ALARM);
            EXPECT_EQ(r.alarm_code, 1);
            EXPECT_EQ(log_text(),
                      path("main.nc") + "(3) - The tool was dameged. (G00 interference)\n");
        } else {
            EXPECT_EQ(r.kind, RUN_END_FINISHED) << "alarm " << r.alarm_code;
            EXPECT_EQ(log_text(), path("main.nc") + "\n");
        }
        EXPECT_EQ(stock() == uncut_, c.untouched);
    }
}

// A line lying in a floor keeps its material, but one on the stock's bottom face that a cut
// reaches exactly has nothing below it: it goes with the material above, or the slot would be
// closed by a sheet of no thickness, which a later move would cut.
TEST_F(TouchTest, ACutToTheBottomFaceLeavesNoSheet)
{
    const RunOutcome r = run_on_box("T1 M6\nG0 X20. Y20. Z5.\nG1 Z-20. F100.\nX60.\n"
                                    "G0 Z-25.\nX40.\nG0 Z50.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED) << "alarm " << r.alarm_code;
    EXPECT_EQ(log_text(), path("main.nc") + "\n");
    EXPECT_FALSE(x_material(20, -20, 40));
    EXPECT_TRUE(x_material(20, -20, 10));
    // The same slot 3 deep keeps its floor's lines.
    run_on_box("T1 M6\nG0 X20. Y20. Z5.\nG1 Z-3. F100.\nX60.\nG0 Z50.\nM30\n");
    EXPECT_TRUE(x_material(20, -3, 40));
    EXPECT_FALSE(x_material(20, -2.5, 40));
}

} // namespace
