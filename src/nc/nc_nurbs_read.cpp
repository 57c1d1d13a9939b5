// The reader of point-list blocks (G6.2, G126): control points and knots from the block's
// line and the lines after it into the curve buffers g_nurbs.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "nc/nc_block.h"
#include "nc/nc_fetch.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

char g_point_list_letter = 'K';

namespace {

// The words of one line of a point-list block.
struct PointLine {
    // Tells a written 0 from an axis that was left out, which keeps the coordinate of the point
    // before.
    bool axis[3] = {false, false, false};
    double value[3] = {0.0, 0.0, 0.0};
    bool weight_given = false;
    double weight = 1.0;
    bool knot_given = false;
    double knot = 0.0;
    bool order_given = false;
    int order = 0;
    bool words = false;   // any word at all (a blank or comment line has none)

    bool coordinate() const { return axis[0] || axis[1] || axis[2]; }
};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Collects the words of one line without touching the curve. The order word P is taken only when
// first is set; on a later line it is an unknown letter, which merely marks the line as having
// words. If a word is repeated, the last one with a number counts.
PointLine read_line(const char* t, int cur, bool first)
{
    PointLine w;
    NcBlockCursor b{t, static_cast<int>(std::strlen(t)), 0};
    bool semicolon_ends = g_product == 11 || g_is_siemens;
    while (t[cur] && t[cur] != '\n' && !(t[cur] == ';' && semicolon_ends)) {
        char c = t[cur];
        if (c == '(') {
            // A bracketed comment is skipped whole; one that is never closed ends the line here.
            const char* close = std::strchr(t + cur, ')');
            if (!close)
                break;
            cur = static_cast<int>(close - t) + 1;
            continue;
        }
        int axis = -1;
        for (int i = 0; i < 3; i++)
            if (c == nc_axis_letter(i))
                axis = i;
        if (axis >= 0 || c == g_point_list_letter || c == 'R' || (c == 'P' && first)) {
            cur++;
            double v = 0.0;
            int order = 0;
            if (axis >= 0)
                nc_read_value(&cur, t, &v);
            else if (c == 'P')
                nc_read_word_int(&cur, t, &order);
            else
                nc_read_word_int2(&cur, t, &v);
            // Set before the empty check, so a letter without its number still keeps the line from
            // passing as blank.
            w.words = true;
            if (nc_value_was_empty()) {
                nc_warn(lang_text("%c word without a number is ignored", "数値のない %c は無視します"), c);
                continue;
            }
            if (axis >= 0) {
                w.axis[axis] = true;
                w.value[axis] = v;
            } else if (c == 'P') {
                w.order_given = true;
                w.order = order;
            } else if (c == 'R') {
                w.weight_given = true;
                w.weight = v;
            } else {
                w.knot_given = true;
                w.knot = v;
            }
            continue;
        }
        if (c == 'F') {
            nc_feed_word(&b, &cur);
            w.words = true;
            continue;
        }
        if (is_letter(c))
            w.words = true;
        cur++;
    }
    return w;
}

// Reads one curve straight into g_nurbs while keeping the position in its own members. The program
// position changes only at the end of a successful run(), so a refused curve leaves g_nc_target
// and g_nc_last_abs as they were.
class CurveReader {
public:
    bool run(const char* text, int cur);

private:
    void fail(const char* fmt, ...);
    void add_point(const PointLine& w);
    void add_knot(double u);
    bool next_line();

    NcNurbs& c_ = g_nurbs;
    int points_ = 0;
    int knots_ = 0;
    int needed_ = -1;       // knots of the curve, known once the points have ended
    bool failed_ = false;
    double last_knot_ = 0.0;
    // point_ is the scaled position that is stored as control point; abs_ is the same position
    // before scaling, the base for incremental words.
    double point_[3] = {g_nc_target[0], g_nc_target[1], g_nc_target[2]};
    double abs_[3] = {g_nc_last_abs[0], g_nc_last_abs[1], g_nc_last_abs[2]};
};

// Reports the first fault of the curve only; the rest of the curve is still read.
void CurveReader::fail(const char* fmt, ...)
{
    if (failed_)
        return;
    failed_ = true;
    char text[160];
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf cuts a long message to the buffer and still terminates it.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    nc_warn(lang_text("%s; the B-spline is ignored", "%s: B スプラインは無視します"), text);
}

void CurveReader::add_point(const PointLine& w)
{
    for (int i = 0; i < 3; i++) {
        if (!w.axis[i])
            continue;
        // The sum is formed on the unscaled position and only the copy is scaled. With abs_ at 10,
        // an incremental 5 gives 15, and scaling by 2 about 0 stores 30; adding to the scaled
        // value instead would apply the factor again at each point.
        double v = nc_negate_axis(i, w.value[i]);
        if (g_incremental)
            v += abs_[i];
        abs_[i] = v;
        nc_scale_value(i, &v);
        point_[i] = v;
    }
    if (points_ >= NC_NURBS_POINTS_MAX)
        fail(lang_text("more than %d control points", "制御点が %d を超えています"), NC_NURBS_POINTS_MAX);
    else if (!w.knot_given)
        fail(lang_text("control point without a knot %c", "ノット %c のない制御点です"), g_point_list_letter);
    else if (!(w.weight > 0.0))
        fail(lang_text("weight R%g is not above 0", "重み R%g が0より大きくありません"), w.weight);
    // After a fault nothing more is stored, which also keeps k inside the buffers once points_ has
    // passed the limit.
    if (!failed_) {
        size_t k = static_cast<size_t>(points_);
        c_.x[k] = point_[0];
        c_.y[k] = point_[1];
        c_.z[k] = point_[2];
        c_.weights[k] = w.weight;
    }
    // Counted even after a fault, because the number of knot lines to pass over depends on it.
    points_++;
    if (w.knot_given)
        add_knot(w.knot);
}

void CurveReader::add_knot(double u)
{
    // The first knot has nothing to be compared with.
    if (knots_ > 0 && u < last_knot_)
        fail(lang_text("knot %c%g is below the knot before it (%g)",
                       "ノット %c%g が前のノット (%g) より小さいです"), g_point_list_letter, u, last_knot_);
    // Knots beyond the buffer are counted but not stored, so the end of a faulty curve can still
    // be found.
    if (knots_ < NC_NURBS_KNOTS_MAX)
        c_.knots[static_cast<size_t>(knots_)] = u;
    last_knot_ = u;
    knots_++;
}

// The next line of the curve into g_block_text; false when the data ends first.
bool CurveReader::next_line()
{
    const char* what = needed_ < 0 ? lang_text("its knots", "ノット") : lang_text("all its knots", "全てのノット");
    // Until the points have ended the total can only be stated for the points read so far.
    const int needed = needed_ < 0 ? points_ + c_.order : needed_;
    if (!nc_fetch_block()) {
        if (g_nc_end == 0)
            fail(lang_text("the %s ends before %s (%d of %d read)", "%s が %s の前に終わっています (%d / %d 読み込み)"),
                 g_subprog_depth > 0 || g_nc_eof == 0 ? lang_text("sub-program", "サブプログラム")
                                                      : lang_text("program", "プログラム"),
                 what, knots_, needed);
        // Set even when no message was given, so run() refuses the unfinished curve in either
        // case.
        failed_ = true;
        return false;
    }
    if (nc_is_eor_line()) {
        fail(lang_text("the data ends before %s (%d of %d read)", "%s の前にデータが終わっています (%d / %d 読み込み)"),
             what, knots_, needed);
        // Holds the end line, so that it is read again as the next block instead of being lost
        // with the curve.
        g_run_halted = 1;
        return false;
    }
    return true;
}

bool CurveReader::run(const char* text, int cur)
{
    c_.order = 4;
    // With zero points nc_nurbs_valid() refuses the curve, so a read that fails midway does not
    // leave the old counts over half-replaced buffers.
    c_.point_count = c_.knot_count = 0;
    const char* t = text;
    bool first = true;
    for (;;) {
        PointLine w = read_line(t, cur, first);
        if (!w.words && !first) {
            // Blank and comment lines belong to no part of the curve.
            if (!next_line())
                break;
            t = g_block_text;
            cur = 0;
            continue;
        }
        // A refused order leaves the default of 4 in place, and the lines are then counted with
        // that.
        if (first && w.order_given) {
            if (w.order < 2 || w.order > NC_NURBS_ORDER_MAX)
                fail(lang_text("order P%d (2 to %d)", "階数 P%d (2 から %d)"), w.order, NC_NURBS_ORDER_MAX);
            else
                c_.order = w.order;
        }
        bool knot_line = needed_ >= 0;
        if (!knot_line) {
            // A weight alone is enough for a point: it repeats the position of the point before.
            if (w.coordinate() || w.weight_given) {
                add_point(w);
            } else if (w.knot_given || (w.words && !first)) {
                // The first line without a coordinate and without a weight ends the points.
                needed_ = points_ + c_.order;
                if (points_ < c_.order)
                    fail(lang_text("order %d with %d control points",
                                   "階数 %d に制御点 %d 個"), c_.order, points_);
                else if (needed_ > NC_NURBS_KNOTS_MAX)
                    fail(lang_text("%d knots (at most %d)",
                                   "ノット %d 個 (最大 %d)"), needed_, NC_NURBS_KNOTS_MAX);
                knot_line = true;
            }
        }
        if (knot_line) {
            if (!w.knot_given || w.coordinate() || w.weight_given) {
                fail(lang_text("knot %d of %d missing", "ノット %d / %d がありません"), knots_ + 1, needed_);
                // The line is the program's next block.
                g_run_halted = 1;
                break;
            }
            // The line that ended the points is itself the first knot line, so its knot is taken
            // in the same pass.
            add_knot(w.knot);
            if (knots_ >= needed_)
                break;
        }
        first = false;
        if (!next_line())
            break;
        t = g_block_text;
        cur = 0;
    }
    // Checked only after the loop, so that a faulty curve's lines are consumed before it is
    // refused.
    if (failed_)
        return false;
    c_.point_count = points_;
    c_.knot_count = knots_;
    if (!nc_nurbs_valid())
        return false;
    // The unscaled position goes to g_nc_last_abs, which the next curve's incremental words build
    // on.
    for (int i = 0; i < 3; i++) {
        g_nc_target[i] = point_[i];
        g_nc_last_abs[i] = abs_[i];
    }
    // Equal start and target on all five axes leave no straight move beside the curve.
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i];
    return true;
}

}  // namespace

bool nc_read_point_list(const char* text, int* cur)
{
    g_nc_moved = 1;
    if (!g_nurbs.allocated)
        nc_nurbs_alloc();
    CurveReader reader;
    // The cursor goes in by value, so *cur stays where it was although further lines may have been
    // fetched.
    return reader.run(text, *cur);
}
