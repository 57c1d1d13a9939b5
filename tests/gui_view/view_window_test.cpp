// The view window's picture: the stock drawn by the window's own context and read back from it,
// and how zoom and rotation move it.
#include "view_fixture.h"

#include <cmath>

TEST_F(ViewWindow, StockIsDrawnAtTheCentreOnTheBackground)
{
    box_work(0, 0, 0, 100, 60, 20);
    Picture p = picture();
    screenshot(p, "stock_top.png");
    double cx, cy;
    const int n = lit(p, &cx, &cy);
    // Seen from above, the 100 x 60 box fills the shorter side with a margin.
    EXPECT_GT(n, VIEW_W * VIEW_H / 4);
    EXPECT_NEAR(cx, VIEW_W / 2.0, 3.0);
    EXPECT_NEAR(cy, VIEW_H / 2.0, 3.0);
    for (auto [x, y] : {std::pair{0, 0}, {VIEW_W - 1, 0}, {0, VIEW_H - 1}, {VIEW_W - 1, VIEW_H - 1}}) {
        const uint8_t* c = p.at(x, y);
        EXPECT_EQ(c[0] + c[1] + c[2], 0) << x << "," << y;
    }
}
