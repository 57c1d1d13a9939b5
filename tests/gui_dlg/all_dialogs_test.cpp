// Every settings dialog opens and closes in both languages with nothing clipped; a screenshot of
// each is saved under the build folder's "screenshots".
#include "defs/lang.h"
#include "driver.h"
#include "fixture.h"
#include "gui/gui_cmd.h"
#include "shell/cmd_handlers.h"

#include <string>

namespace {

using AllDialogs = DialogTest;

// Only ids listed here go through the clipping check and get a screenshot.
const int k_dialogs[] = {
    103, 127, 137, 139, 148, 155, 159, 162, 201, 207, 216, 217, 218, 219, 224, 225, 234, 235,
    236, 263, 271, 272, 278, 279, 280, 281, 282, 284, 286, 287, 288,
};

}  // namespace

TEST_F(AllDialogs, OpenAndCloseInBothLanguagesWithNothingClipped)
{
    // A work to show: the cut dialog proposes its extent.
    const double box[6] = {-50, -40, -30, 50.0004, 40, 0};
    ASSERT_TRUE(cmd_work_define_box(box));
    for (int english = 0; english <= 1; english++) {
        g_english_ui = english;
        for (int id : k_dialogs) {
            std::vector<std::string> clipped;
            std::string title;
            std::string shot;
            // The callback works on the open dialog, so title, picture and clipped controls are
            // taken before Cancel closes it and are kept in locals for the checks afterwards.
            const int result = run_dialog(id, [&](wxDialog* d) {
                title = d->GetTitle().utf8_string();
                shot = screenshot(d, "dialog_" + std::to_string(id) + (english ? "_en" : "_ja"));
                clipped = clipped_controls(d);
                press_cancel(d);
            });
            // A result of -1 means that no dialog has this id, so there is nothing further to
            // check; a cancelled dialog gives 0.
            EXPECT_NE(result, -1) << id << " is not registered";
            if (result == -1)
                continue;
            EXPECT_EQ(result, 0) << id;
            for (const std::string& c : clipped)
                ADD_FAILURE() << "dialog " << id << (english ? " English" : " Japanese") << ": "
                              << c;
        }
        take_messages();
    }
}

TEST_F(AllDialogs, EachCommandOpensItsDialog)
{
    const double box[6] = {-50, -40, -30, 50, 40, 0};
    ASSERT_TRUE(cmd_work_define_box(box));
    struct Case {
        int command;
        int dialog;
    } const cases[] = {
        {32852, 236}, {32894, 272}, {32912, 287}, {154, 155},   {32841, 234}, {32842, 234},
        {32884, 263}, {32907, 284}, {32819, 217}, {32900, 279}, {138, 139},   {208, 207},
        {104, 103},   {32812, 162}, {122, 127},   {128, 137},   {32787, 148}, {32911, 286},
        {32896, 278}, {32905, 281}, {32826, 280}, {32827, 224}, {32788, 201}, {32906, 216},
        {32893, 271},
    };
    for (const Case& c : cases) {
        // The command first: it may choose what its dialog edits (D or H offsets).
        std::string direct, by_command;
        // The answer is queued before the command runs, because the dialog opens inside
        // gui_cmd_run and needs something to close it.
        expect_dialogs({[&by_command](wxDialog* d) {
            by_command = d->GetTitle().utf8_string();
            press_cancel(d);
        }});
        EXPECT_NE(gui_cmd_run(c.command, 0), GUI_CMD_PASS) << c.command;
        run_dialog(c.dialog, [&direct](wxDialog* d) {
            direct = d->GetTitle().utf8_string();
            press_cancel(d);
        });
        // Two empty titles would compare equal, so this keeps a dialog that never opened from
        // passing the next check.
        EXPECT_FALSE(direct.empty()) << c.dialog;
        EXPECT_EQ(by_command, direct) << c.command;
    }
    EXPECT_NE(current_work(), nullptr);
    // The unattended forms are the shell's.
    EXPECT_EQ(gui_cmd_run(32788, 1), 0);
    // With argument 0 the same two commands opened dialogs 216 and 201 in the loop above; with 1
    // the window answers 0, the result it also gives for an unregistered command.
    EXPECT_EQ(gui_cmd_run(32906, 1), 0);
}
