// The dispatcher: the run lock, commands that need the window, unknown identifiers.
#include "defs/ctl.h"
#include "defs/run_state.h"
#include "ext/script_state.h"
#include "shell/cmd.h"
#include "shell/job.h"

#include <gtest/gtest.h>

// Sends command identifiers through cmd_dispatch and checks the returned code together with the
// global state a command changes. The tests share the program's globals, so each flag raised to
// provoke a refusal or an exit is cleared again before the test ends.
TEST(Dispatch, WorkAndDefinitionCommandsWaitForTheRun)
{
    g_run_mode = 1;
    const int locked[] = {ID_NC_SELECT, ID_LOAD_TTL, ID_LOAD_MTL, ID_WORK_LOAD, ID_WORK_SAVE,
                          ID_WORK_PAINT, ID_WORK_MOVE, ID_SAVE_IMAGE, ID_WORK_XYZ_CUT};
    // The next test gets CMD_DONE for ID_WORK_XYZ_CUT with these same arguments and g_run_mode 0,
    // so the run mode causes the refusal.
    for (int id : locked)
        EXPECT_EQ(cmd_dispatch(id, 1), CMD_REFUSED) << id;
    g_run_mode = 0;
}

TEST(Dispatch, WindowOnlyUnknownAndSilentCommands)
{
    EXPECT_EQ(cmd_dispatch(ID_VERSION, 0), CMD_REFUSED);
    EXPECT_EQ(cmd_dispatch(ID_HELP, 0), CMD_REFUSED);
    EXPECT_EQ(cmd_dispatch(ID_WORK_TWO_POINTS, 0), CMD_REFUSED);
    EXPECT_EQ(cmd_dispatch(32801, 0), CMD_UNKNOWN);
    EXPECT_EQ(cmd_dispatch(99, 0), CMD_UNKNOWN);
    EXPECT_EQ(cmd_dispatch(32951, 0), CMD_DONE);
    EXPECT_EQ(cmd_dispatch(ID_WORK_XYZ_CUT, 1), CMD_DONE);
    // The image command acts only with a name from a script.
    g_auto_path_given = 0;
    // The counter is compared with its earlier value because other tests may have raised it.
    int failed = g_job_failed.load();
    EXPECT_EQ(cmd_dispatch(ID_SAVE_IMAGE, 0), CMD_DONE);
    EXPECT_EQ(g_job_failed.load(), failed);
    EXPECT_EQ(cmd_dispatch(ID_EXIT, 0), CMD_DONE);
    EXPECT_EQ(g_exit_requested.load(), 1);
    g_exit_requested = 0;
}

TEST(Dispatch, StopModes)
{
    for (int mode = 0; mode <= 4; mode++) {
        EXPECT_EQ(cmd_dispatch(ID_STOP_NONE + mode, 0), CMD_DONE);
        EXPECT_EQ(g_stop_mode, mode);
    }
}
