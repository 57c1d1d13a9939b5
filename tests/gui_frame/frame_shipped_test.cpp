// What the files that come with the program give a first-time user: the view turns about the
// middle of the stock (machine definitions without a fixed view centre) and a left drag with the
// right button held pans ("MOVE SWITCH=RBUTTONDOWN").
#include "frame_fixture.h"

#include "view/view_input.h"
#include "view/view_nav.h"

namespace {

TEST_F(FrameTest, ShippedFilesCentreTheViewOnTheStockAndPanWithTheRightButton)
{
    const std::string demo_mtl = std::string(VELMOR_TEST_DATA) + "/../../examples/demo/demo.mtl";
    fs::copy_file(demo_mtl, dir_ / "demo.mtl");
    const std::vector<std::string> starts[] = {{}, {"demo.mtl"}};
    for (const auto& args : starts) {
        start(args);
        EXPECT_EQ(g_mouse_move_switch, 1);
        define_stock();
        frame_send_key_to_view('F');
        // The middle of the 100 x 80 x 20 box under the part.
        const double middle[3] = {50.0, 40.0, -10.0};
        for (int a = 0; a < 3; a++)
            EXPECT_NEAR(g_view_centre[a] * g_view_scale, middle[a], 1e-9) << a;
        EXPECT_EQ(close_window(), 0);
    }
}

}  // namespace
