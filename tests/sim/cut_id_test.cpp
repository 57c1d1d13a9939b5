// The NC line a run writes beside every boundary it cuts: the block's line in the main program,
// the line negated inside a sub-program (the view blinks a picked sub-program line longer).
#include "sim_fixture.h"

TEST_F(SimRunTest, SubProgramCutsCarryTheirLineNegated)
{
    SimDefs d;
    // Sub-programs of the same file are found through the program index.
    d.ctl += "NO60_BIT2 = 1\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    // Line 3 plunges in the main program; line 8 of the file, in sub-program O1000, cuts along X.
    const RunOutcome r = run("T1 M6\nG00 X20. Y20. Z5. S1000 M3\nG01 Z-2. F300.\nM98 P1000\nG00 Z50.\nM30\n"
                             "O1000\nG01 X60. F300.\nM99\n");
    ASSERT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(top(20, 20), -2.0);
    EXPECT_EQ(top(40, 20), -2.0);
    EXPECT_EQ(top_id(20, 20), 3);
    EXPECT_EQ(top_id(40, 20), -8);
    EXPECT_EQ(top_id(60, 60), 0) << "the top no line cut";
}
