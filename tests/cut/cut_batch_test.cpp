// A batch of poses cut together leaves the lines, the end colours and ids, the display-block
// marks and every step's volume and done flag that the poses cut one by one leave, on any
// number of threads: wandering poses of every ordinary recipe, vertical and tilted, with a
// neck, over a fine grid where lines collect more than eight values.
#include "cut_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

class CutBatch : public CutTest {
protected:
    // The work's lines and marks, every value as a double.
    std::vector<double> state(const WorkModel* w)
    {
        std::vector<double> out = view_lines();
        for (int32_t b = 0; b < w->block_count; b++)
            out.push_back(w->block_changed[b].load());
        return out;
    }
};

TEST_F(CutBatch, PosesCutTogetherLeaveWhatTheyLeaveOneByOne)
{
    // Every ordinary recipe, upright and tilted, without and with a neck of diameter 2.
    struct Scene {
        int type;
        float corner, bottom_angle;
        bool tilted, neck;
    };
    const Scene scenes[] = {
        {TOOL_BALL, 1.5f, 0, false, false},  {TOOL_FLAT, 0, 0, true, false},
        {TOOL_BULL, 0.5f, 0, false, false},  {TOOL_GENERAL, 0, 59, true, false},
        {TOOL_VERTICAL, 0, 0, false, false}, {TOOL_BALL, 1.5f, 0, true, true},
        {TOOL_FLAT, 0, 0, false, true},      {TOOL_BULL, 0.5f, 0, true, true},
        {TOOL_GENERAL, 0, 59, false, true},  {TOOL_VERTICAL, 0, 0, true, true},
    };
    for (const Scene& sc : scenes) {
        SCOPED_TRACE(&sc - scenes);
        ToolDef& t = tool(1, sc.type, 3, sc.corner, 9);
        t.bottom_angle = sc.bottom_angle;
        if (sc.neck) {
            g_tool_lengths[1].value[5] = 15;
            g_tool_lengths[1].sub_value = 2;
        }
        select(1);
        // Five slots across Y at different depths, so that the X lines crossing them collect
        // more than eight values; the first and last poses of a slot off the grid.
        std::vector<PoseStep> steps;
        for (int i = 0; i < 40; i++) {
            PoseStep s{};
            const int pass = i / 8, q = i % 8;
            const double wobble = std::sin(i * 2.3);
            s.tip[0] = 1 + 3.5 * pass + 0.2 * wobble;
            s.tip[1] = -1.5 + 1.8 * q;
            s.tip[2] = 6.5 - 0.4 * pass + 0.2 * std::cos(i * 1.7);
            double a[3] = {0, 0, 1};
            if (sc.tilted) {
                a[0] = 0.3 + 0.2 * wobble;
                a[1] = 0.3 * std::cos(i * 0.9);
            }
            const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            for (int k = 0; k < 3; k++)
                s.axis[k] = a[k] / len;
            s.end_colours[0] = s.end_colours[1] = g_cut_pen_code;
            s.end_ids[0] = s.end_ids[1] = 100 + pass;
            steps.push_back(s);
        }
        ASSERT_TRUE(work_cut_batchable());
        // One by one on one thread, the reference.
        g_settings.thread_count = 1;
        WorkModel* w = box(16, 10, 8, 0.2);
        std::vector<double> volumes;
        std::vector<int32_t> done;
        for (const PoseStep& s : steps) {
            g_cut_end_colours[0] = s.end_colours[0];
            g_cut_end_colours[1] = s.end_colours[1];
            g_cut_end_ids[0] = s.end_ids[0];
            g_cut_end_ids[1] = s.end_ids[1];
            g_step_volume = 0.0;
            g_chk_cut_done = 0;
            work_cut_at_pose(w, s.tip, s.axis);
            volumes.push_back(g_step_volume);
            done.push_back(g_chk_cut_done);
        }
        const std::vector<double> one = state(w);
        int32_t longest = 0;
        for (const DexelView& v : g_dexel_views)
            for (int32_t k = 0; k < v.n_a * v.n_b; k++)
                longest = std::max(longest, v.counts[k]);
        for (int32_t threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            g_settings.thread_count = threads;
            w = box(16, 10, 8, 0.2);
            std::vector<PoseStep> batch = steps;
            std::vector<PoseCut> recorded(batch.size());
            for (size_t i = 0; i < batch.size(); i += 13) {
                const size_t count = std::min<size_t>(13, batch.size() - i);
                for (size_t q = i; q < i + count; q++)
                    work_cut_record(w, batch[q], &recorded[q]);
                work_cut_recorded(recorded.data() + i, batch.data() + i, (int32_t)count);
            }
            const std::vector<double> together = state(w);
            ASSERT_EQ(one.size(), together.size());
            EXPECT_EQ(std::memcmp(one.data(), together.data(), one.size() * sizeof(double)), 0);
            for (size_t i = 0; i < steps.size(); i++) {
                EXPECT_EQ(std::memcmp(&volumes[i], &batch[i].step_volume, sizeof(double)), 0) << i;
                EXPECT_EQ(done[i], batch[i].cut_done) << i;
            }
        }
        g_settings.thread_count = 1;
        EXPECT_GT(*std::max_element(volumes.begin(), volumes.end()), 1.0);
        EXPECT_GT(longest, WORK_STRIDE);
    }
}

} // namespace
