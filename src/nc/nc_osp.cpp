// The OSP dialect inside the word loop: CALL of a sub-program (a file, or a program of the
// same file through the program index), CALL OO88 (a work offset computed through the
// rotary axes) and RTS (return).
#include <cstdlib>
#include <cstring>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "nc/kin_display.h"
#include "nc/kin_pose.h"
#include "nc/nc_dialect.h"
#include "nc/nc_state.h"

namespace {

// The value of an OO88 argument: the number from the first of "1234567890-.\n" on.
double arg_value(const char* p)
{
    const char* s = std::strpbrk(p, "1234567890-.\n");
    return s ? std::strtod(s, nullptr) : 0.0;
}

struct Oo88Args {
    int ph = -1;
    int pp;
    double angle[3] = {};   // PA PB PC
    double add[3] = {};     // PCA PCB PCC
    double shift[3] = {};   // PX PY PZ
};

// A rotary letter's slot in PA/PB/PC; -1 when the letter is none of A, B, C.
int rotary_slot(int j)
{
    char c = g_rot_letters[j];
    return c >= 'A' && c <= 'C' ? c - 'A' : -1;
}

const int* rotary_pair(int j) { return j == 1 ? g_machine_def.rotary1_others : g_machine_def.rotary2_others; }

bool pair_valid(const int* pair) { return pair[0] >= 0 && pair[0] <= 2 && pair[1] >= 0 && pair[1] <= 2; }

// Adds sign x centre on the two plane axes of rotary axis j.
void shift_pair(int j, double p[3], const double centre[3], double sign)
{
    const int* pair = rotary_pair(j);
    if (!pair_valid(pair))
        return;
    p[pair[0]] += sign * centre[pair[0]];
    p[pair[1]] += sign * centre[pair[1]];
}

void turn_pair(int j, double p[3], double deg)
{
    const int* pair = rotary_pair(j);
    if (!pair_valid(pair))
        return;
    int a = pair[0], b = pair[1];
    double s, c;
    kin_sincos_deg(deg, g_rot_sign[j - 1] < 0 ? -1 : 1, &s, &c);
    double pa = p[a], pb = p[b];
    p[a] = c * pa + s * pb;
    p[b] = c * pb - s * pa;
}

}  // namespace

void nc_exec_osp_call(int* cur, const char* text)
{
    const char* t = text;
    Oo88Args a;
    a.pp = g_work_offset_index;
    for (const char* p = std::strchr(t + *cur, 'P'); p; p = std::strchr(p + 1, 'P')) {
        const char c1 = p[1], c2 = p[2];
        if (c1 == 'H')
            a.ph = static_cast<int>(arg_value(p + 2));
        else if (c1 == 'P')
            a.pp = static_cast<int>(arg_value(p + 2));
        else if (c1 == 'C' && c2 >= 'A' && c2 <= 'C')
            a.add[c2 - 'A'] = arg_value(p + 3);
        else if (c1 >= 'A' && c1 <= 'C')
            a.angle[c1 - 'A'] = arg_value(p + 2);
        else if (c1 >= 'X' && c1 <= 'Z')
            a.shift[c1 - 'X'] = arg_value(p + 2);
    }
    *cur = static_cast<int>(std::strlen(t));
    if (a.ph < 0 || a.ph >= NC_WORK_OFFSET_ENTRIES || a.pp < 0 || a.pp >= NC_WORK_OFFSET_ENTRIES) {
        nc_warn(a.ph < 0 ? "CALL OO88 without PH is ignored" : "CALL OO88: PH%d or PP%d is no work offset", a.ph,
                a.pp);
        return;
    }
    double theta[2] = {};
    for (int j = 0; j < 2; j++) {
        int slot = rotary_slot(j);
        if (slot >= 0)
            theta[j] = a.angle[slot] + a.add[slot];
    }
    const double* base = g_work_offsets[a.ph];
    double p[3] = {base[0] + a.shift[0], base[1] + a.shift[1], base[2] + a.shift[2]};
    // Rotary 1 turns about the table position on its own two axes, rotary 2 about the table
    // offset on its own: both centres come off first and go back in the reverse order.
    const double* centre1 = g_machine_def.table_position;
    const double* centre2 = g_machine_def.table_offset;
    shift_pair(1, p, centre1, -1.0);
    shift_pair(2, p, centre2, -1.0);
    turn_pair(2, p, theta[1]);
    shift_pair(2, p, centre2, 1.0);
    turn_pair(1, p, theta[0]);
    shift_pair(1, p, centre1, 1.0);
    double* e = g_work_offsets[a.pp];
    e[0] = p[0];
    e[1] = p[1];
    e[2] = p[2];
    e[3] = base[3];
    e[4] = base[4];
    g_work_offset_index = a.pp;
    nc_apply_work_offset(e);
}

bool nc_osp_phrase(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (nc_phrase_at(t, *cur, "RTS")) {
        *cur += 3;
        b->done = 1;
        if (g_subprog_depth >= 1)
            nc_return_from_sub();
        return true;
    }
    if (!nc_phrase_at(t, *cur, "CALL"))
        return false;
    *cur += 4;
    b->done = 1;
    while (t[*cur] && !((t[*cur] >= 'A' && t[*cur] <= 'Z') || (t[*cur] >= 'a' && t[*cur] <= 'z')))
        (*cur)++;
    if (nc_phrase_at(t, *cur, "OO88")) {
        *cur += 4;
        nc_exec_osp_call(cur, t);
        return true;
    }
    // The name is the rest of the line, blanks included, up to a comment; trailing blanks do
    // not count.
    char name[NC_BLOCK_SIZE];
    int n = 0;
    while (*cur + n < b->end + 1 && t[*cur + n] && t[*cur + n] != '\n' && t[*cur + n] != '\r' &&
           t[*cur + n] != '(')
        n++;
    while (n > 0 && (t[*cur + n - 1] == ' ' || t[*cur + n - 1] == '\t'))
        n--;
    std::memcpy(name, t + *cur, static_cast<size_t>(n));
    name[n] = 0;
    if (n == 0) {
        nc_warn("CALL without a program name is ignored");
        return true;
    }
    if (name[0] == 'O')
        nc_call_by_program_name(name + 1);
    else
        nc_call_by_name(name);
    return true;
}
