/*
 * Saves a work as a stock file and rebuilds a work from one, keeping depths bit for bit on the way
 * out and checking each field on the way in. zev_write chooses the stock or STL writer by suffix
 * and runs it on a staged file that replaces the target only on success. The stock readers take
 * the placement first, then share read_grid_and_lines for the grid, the allocation and the three
 * line families, and end with work_placed_box and zev_finish_read. That order matters, since the
 * range check on the grid uses the placement already stored in the work. A work with nx 0 counts
 * as empty, and the stock readers leave it so on failure.
 */
#include "models/zev.h"

#include "models/dmf.h"
#include "models/place.h"
#include "models/stl_cast.h"
#include "models/stl_write.h"
#include "kin/kin_display.h"
#include "plat/file.h"
#include "defs/settings.h"
#include "work/dexel.h"
#include "work/loop_hooks.h"
#include "geom/geom.h"
#include "work/work.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 12 bytes of tag, 96 of placement, 12 of grid counts, 8 of pitch and 24 of grid corner.
const int64_t kHeaderSize = 152;

// Little-endian fields, whatever the host's byte order.
void put_u32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}
// The bit pattern is stored, not a rounded text form, so get_f64 returns exactly the same double.
void put_f64(uint8_t* p, double d)
{
    uint64_t v = std::bit_cast<uint64_t>(d);
    for (int i = 0; i < 8; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}
uint32_t get_u32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
    // would be shifted into the sign bit.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// A count with its top bit set comes out negative (0xFFFFFFFF is -1), which the readers' lower
// bounds then refuse.
int32_t get_i32(const uint8_t* p) { return (int32_t)get_u32(p); }
double get_f64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return std::bit_cast<double>(v);
}

// ASCII comparison without regard to case.
bool same_text_nocase(const char* a, const char* b, size_t n)
{
    // tolower is defined only for unsigned char values and EOF, hence the casts for characters
    // above 127.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

bool has_suffix(const char* path, const char* suffix)
{
    size_t n = std::strlen(path), m = std::strlen(suffix);
    // The length test comes first, so that path + n - m cannot point before the start of a short
    // path.
    return n >= m && same_text_nocase(path + n - m, suffix, m);
}

bool all_finite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// The ".ZEV" branch of zev_write, into an open file.
bool write_stock(FILE* f, const WorkModel* w, int relocate, int rotate, const double matrix[9],
                 const double origin[3])
{
    uint8_t head[kHeaderSize];
    double placement[12];
    char letter = zev_placement_letter(w, relocate, rotate, matrix, origin, placement);
    // A placement relative to the given origin can reach where the work itself does not: a file
    // that the readers would refuse is not written.
    if (!work_coords_in_range(placement, 12) || !work_orientation_invertible(placement))
        return false;
    // Exactly 12 characters are copied, without the terminator. The M at index 4 only holds the
    // place that the real letter takes next.
    std::memcpy(head, "V1.0M       ", 12);
    head[4] = (uint8_t)letter;
    for (int i = 0; i < 12; ++i)
        put_f64(head + 12 + 8 * i, placement[i]);
    put_u32(head + 108, (uint32_t)w->nx);
    put_u32(head + 112, (uint32_t)w->ny);
    put_u32(head + 116, (uint32_t)w->nz);
    put_f64(head + 120, w->pitch);
    for (int i = 0; i < 3; ++i)
        put_f64(head + 128 + 8 * i, w->grid_min[i]);
    if (std::fwrite(head, 1, sizeof head, f) != sizeof head)
        return false;
    // Z, Y, X is the order in which read_grid_and_lines expects the families; nothing in the file
    // marks where one ends and the next begins, so both sides must change together.
    return zev_write_rays(f, w->stride_z, w->z_line_count, w->z_counts, w->z_depths, w->z_colours, w->z_ids) &&
           zev_write_rays(f, w->stride_y, w->y_line_count, w->y_counts, w->y_depths, w->y_colours, w->y_ids) &&
           zev_write_rays(f, w->stride_x, w->x_line_count, w->x_counts, w->x_depths, w->x_colours, w->x_ids);
}

// A stock file open for reading, with its size; closed on every return path.
struct StockReader {
    // Passed by pointer, since a copy's destructor would close the same file a second time.
    FILE* f = nullptr;
    int64_t size = 0;

    ~StockReader()
    {
        if (f)
            std::fclose(f);
    }
    // The size comes from seeking to the end, and the position then returns to 0. If a step after
    // opening fails, f stays set and the destructor closes it.
    bool open(const char* path)
    {
        f = plat_fopen(path, "rb");
        if (!f || std::fseek(f, 0, SEEK_END) != 0)
            return false;
        size = std::ftell(f);
        return size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    }
    int64_t left() { return size - std::ftell(f); }
    bool read(void* p, size_t n) { return std::fread(p, 1, n, f) == n; }
};

// One family of lines: counts and records, validated against what the file still holds, then
// the grid clamp and the material bounds and open flags of that axis.
bool read_family(StockReader* r, WorkModel* w, int axis, int32_t line_count, int32_t* counts,
                 double* depths, uint8_t* colours, int32_t* ids, int32_t capacity)
{
    // Axis 0, 1 or 2 selects the coordinates along which the lines run. The flags lie in pairs,
    // low end first: axis 2 uses face_flags[4] for the low end and face_flags[5] for the high end.
    const double* coords = axis == 0 ? w->coord_x : axis == 1 ? w->coord_y : w->coord_z;
    const int32_t n_axis = axis == 0 ? w->nx : axis == 1 ? w->ny : w->nz;
    return zev_read_rays(r->f, r->size, capacity, line_count, counts, depths, colours, ids,
                         coords[n_axis - 1], &w->mat_max[axis], (char*)&w->face_flags[2 * axis + 1],
                         coords[0], &w->mat_min[axis], (char*)&w->face_flags[2 * axis]);
}

// Grid counts, pitch and corner from the 36 bytes that follow the placement; then allocation
// and the three families, a stop request answered before each (a large stock reads for
// seconds), which must end with the file. Returns 1, ZEV_DAMAGED, WORK_OUT_OF_RANGE (the grid
// with the work's placement beyond the range of stocks), ZEV_STOPPED or the work_alloc code; on
// failure the work holds nothing and nx is 0.
int read_grid_and_lines(StockReader* r, WorkModel* w)
{
    // Three counts fill bytes 0 to 11, the pitch 12 to 19 and the corner 20 to 43. The file must
    // be positioned just behind the placement, or behind the 12-byte tag when there is none.
    uint8_t g[44];
    if (!r->read(g, sizeof g))
        return ZEV_DAMAGED;
    int32_t nx = get_i32(g), ny = get_i32(g + 4), nz = get_i32(g + 8);
    double pitch = get_f64(g + 12);
    double corner[3] = {get_f64(g + 20), get_f64(g + 28), get_f64(g + 36)};
    if (nx < 2 || ny < 2 || nz < 2 || !std::isfinite(pitch) || pitch <= 0.0 || !all_finite(corner, 3))
        return ZEV_DAMAGED;
    // Every line needs at least its count: a grid larger than the file can hold is refused
    // before anything is allocated. Each family's line count fits 64 bits, their sum need not.
    int64_t room = r->left() / 4;
    // Room is measured in 4-byte counts. A grid of 100 x 100 x 50 has 10000 + 5000 + 5000 lines
    // and so needs at least 80000 bytes left. The casts make each product 64 bits wide before it
    // is multiplied.
    for (int64_t family : {(int64_t)nx * ny, (int64_t)nz * nx, (int64_t)ny * nz}) {
        if (family > room)
            return ZEV_DAMAGED;
        room -= family;
    }
    double last[3] = {corner[0] + (nx - 1) * pitch, corner[1] + (ny - 1) * pitch, corner[2] + (nz - 1) * pitch};
    // Finite inputs can still overflow here: a pitch of 1e308 with nx 3 puts the last coordinate
    // at infinity.
    if (!all_finite(last, 3))
        return ZEV_DAMAGED;
    w->nx = nx, w->ny = ny, w->nz = nz;
    w->pitch = pitch;
    std::memcpy(w->grid_min, corner, sizeof corner);
    // The check takes the work itself, so the grid is stored before the call and nx is cleared
    // again on refusal. The caller must have set orient and origin by now.
    if (!work_stock_in_range(w)) {
        w->nx = 0;
        return WORK_OUT_OF_RANGE;
    }
    work_init_grid(w);
    int32_t rc = work_alloc(w);
    if (rc != 1) {
        w->nx = 0;
        return rc;
    }
    bool stopped = false;
    auto family = [&](int axis, int32_t line_count, int32_t* counts, double* depths, uint8_t* colours,
                      int32_t* ids, int32_t capacity) {
        // A stop makes the lambda return false, which ends the && chain below. No later family is
        // tried, and stopped keeps the answer that tells a stop from damage.
        stopped = work_loop_stop_requested();
        return !stopped && read_family(r, w, axis, line_count, counts, depths, colours, ids, capacity);
    };
    // The content ends where its counts say: bytes over mean bytes were added or put in, and the
    // counts have read a stock other than the one saved.
    bool ok = family(2, w->z_line_count, w->z_counts, w->z_depths, w->z_colours, w->z_ids, w->stride_z) &&
              family(1, w->y_line_count, w->y_counts, w->y_depths, w->y_colours, w->y_ids, w->stride_y) &&
              family(0, w->x_line_count, w->x_counts, w->x_depths, w->x_colours, w->x_ids, w->stride_x) &&
              r->left() == 0;
    if (!ok) {
        // Families already read are dropped too; a partly read stock is never handed back.
        work_free(w);
        w->nx = 0;
        return stopped ? ZEV_STOPPED : ZEV_DAMAGED;
    }
    return 1;
}

} // namespace

void zev_finish_read(WorkModel* w)
{
    // Inclusive indices: a grid of 100 points along x has 99 as its last.
    w->range_last[0] = w->nx - 1;
    w->range_last[1] = w->ny - 1;
    w->range_last[2] = w->nz - 1;
    w->range_flag = 0;
    w->range_value = 0.0;
    // Needs an orientation that can be inverted, which the stock readers here check before they
    // store it.
    geom_mat3_invert(w->orient, w->inv_orient);
    for (int i = 0; i < 3; ++i)
        w->neg_origin[i] = -w->origin[i];
    // Comes last, once the inverse and the negated origin agree with the placement.
    work_update_placed(w);
}

char zev_placement_letter(const WorkModel* w, int relocate, int rotate, const double matrix[9],
                          const double origin[3], double placement[12])
{
    std::memcpy(placement, w->orient, 9 * sizeof(double));
    std::memcpy(placement + 9, w->origin, 3 * sizeof(double));
    if (!relocate)
        return 'M';
    // With nothing to shift or turn, the work's own placement is stored just as for M; only the
    // letter differs.
    if (origin[0] == 0.0 && origin[1] == 0.0 && origin[2] == 0.0 && !rotate)
        return 'N';
    double rel[3];
    // The origin is taken off before the turn, while zev_read_placed turns before it adds its
    // offset, so the steps mirror each other. A work at (100, 50, 0) saved relative to (100, 0, 0)
    // without rotation is stored at (0, 50, 0), and an offset of (100, 0, 0) brings it back.
    vec_sub(w->origin, origin, rel);
    if (rotate) {
        geom_mat3_mul(w->orient, matrix, placement);
        geom_mat3_mul_vec(matrix, rel, placement + 9);
    } else {
        std::memcpy(placement + 9, rel, sizeof rel);
    }
    return 'W';
}

bool zev_write_rays(FILE* f, int32_t capacity, int32_t line_count, const int32_t* counts,
                    const double* depths, const uint8_t* colours, const int32_t* ids)
{
    // One buffer serves all lines, so each record goes out in a single fwrite.
    std::vector<uint8_t> rec;
    for (int32_t k = 0; k < line_count; ++k) {
        // dexel_line takes pointers to non-const, hence the casts; this function only reads
        // through them.
        DexelLine line = dexel_line(k, capacity, counts, const_cast<double*>(depths),
                                    const_cast<uint8_t*>(colours), const_cast<int32_t*>(ids));
        int32_t n = line.count > 0 ? line.count : 0;
        // Each boundary takes 8 bytes of depth, 1 of colour and 4 of id, so a line with two
        // boundaries makes a record of 4 + 26 = 30 bytes. A count below zero is written as an
        // empty line of 4 bytes.
        rec.resize(4 + 13 * (size_t)n);
        put_u32(rec.data(), (uint32_t)n);
        uint8_t* p = rec.data() + 4;
        for (int32_t j = 0; j < n; ++j, p += 8)
            put_f64(p, line.depths[j]);
        if (n > 0)
            std::memcpy(p, line.colours, (size_t)n);
        p += n;
        for (int32_t j = 0; j < n; ++j, p += 4)
            put_u32(p, (uint32_t)line.ids[j]);
        if (std::fwrite(rec.data(), 1, rec.size(), f) != rec.size())
            return false;
    }
    return true;
}

int zev_write(const WorkModel* work, const char* path, int stl_mode, int relocate, int rotate,
              const double matrix[9], const double origin[3])
{
    bool stock = has_suffix(path, ".ZEV");
    // The name is judged before the work, so a wrong suffix is reported as such even when there is
    // no work to save.
    if (!stock && !has_suffix(path, ".STL"))
        return ZEV_WRITE_NOT_A_STOCK_NAME;
    if (!work || work->nx <= 0)
        return ZEV_WRITE_FAILED;
    // Written whole beside the file it replaces, or not at all.
    PlatStagedFile out;
    if (!plat_stage_open(path, false, &out))
        return ZEV_WRITE_FAILED;
    // setvbuf has to come before any other operation on the stream. The 1 MiB buffer gathers the
    // many small records into fewer writes.
    std::setvbuf(out.file, nullptr, _IOFBF, 1 << 20);
    const bool ok = stock ? write_stock(out.file, work, relocate, rotate, matrix, origin)
                          : stl_write_work(out.file, work, stl_mode, relocate, rotate, matrix, origin);
    if (!ok) {
        plat_stage_abandon(&out);
        return ZEV_WRITE_FAILED;
    }
    // The save counts as done only once the commit has succeeded.
    return plat_stage_commit(&out) ? ZEV_WRITE_OK : ZEV_WRITE_FAILED;
}

int zev_get_file_kind(const char* path)
{
    FILE* f = plat_fopen(path, "rb");
    if (!f)
        return 0;
    uint8_t head[12];
    bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (!ok)
        return 0;
    // Only the fifth byte decides; the text in front of it is not compared. Fewer than 12 bytes
    // give 0, like a file that cannot be opened.
    return head[4] == 'M' ? 1 : head[4] == 'W' ? 2 : head[4] == 'N' ? 3 : 0;
}

// Each line is read into scratch buffers, checked, measured, clamped and only then handed to
// dexel_put_ray. The bounds start inside out, so a family without material returns a minimum above
// its maximum. The open flags gather over the family: one line that stops short is enough to set
// them.
bool zev_read_rays(FILE* f, int64_t file_size, int32_t capacity, int32_t line_count, int32_t* counts,
                   double* depths, uint8_t* colours, int32_t* ids, double grid_high, double* material_max,
                   char* high_open, double grid_low, double* material_min, char* low_open)
{
    *material_max = -99999999999.0;
    *material_min = 99999999999.0;
    *high_open = 0;
    *low_open = 0;
    std::vector<uint8_t> rec;
    std::vector<double> d;
    std::vector<uint8_t> c;
    std::vector<int32_t> id;
    for (int32_t k = 0; k < line_count; ++k) {
        uint8_t cb[4];
        if (plat_read_stopped() || std::fread(cb, 1, 4, f) != 4)
            return false;
        int32_t n = get_i32(cb);
        // Checked before the buffers grow, so a damaged count cannot ask for more memory than the
        // file could fill. The product is 64 bits wide because 13 times a large count overflows
        // 32.
        if (n < 0 || n % 2 != 0 || 13 * (int64_t)n > file_size - std::ftell(f))
            return false;
        // An empty line ends with its count: it has no ends to measure, and dexel_put_ray is not
        // called for it.
        if (n == 0)
            continue;
        rec.resize(13 * (size_t)n);
        if (std::fread(rec.data(), 1, rec.size(), f) != rec.size())
            return false;
        d.resize((size_t)n), c.resize((size_t)n), id.resize((size_t)n);
        for (int32_t j = 0; j < n; ++j) {
            d[j] = get_f64(rec.data() + 8 * j);
            // Equal neighbours are accepted; only a step backwards is refused. The finite test is
            // needed as well, because a comparison with NaN is false and would let it through.
            if (!std::isfinite(d[j]) || (j > 0 && d[j] < d[j - 1]))
                return false;
            id[j] = get_i32(rec.data() + 9 * (size_t)n + 4 * j);
        }
        // The arrays follow one another: with n 4, the depths take bytes 0 to 31, the colours 32
        // to 35 and the ids 36 to 51.
        std::memcpy(c.data(), rec.data() + 8 * (size_t)n, (size_t)n);
        // Material bounds from the values as stored, then the ends clamped to the grid.
        if (d[0] < *material_min)
            *material_min = d[0];
        if (d[n - 1] > *material_max)
            *material_max = d[n - 1];
        // With the grid starting at 0, a first depth of -0.5 is held as 0 and leaves the flag
        // alone, 0.25 sets the flag, and exactly 0 does neither. The bounds above have already
        // taken the unclamped value.
        if (d[0] < grid_low)
            d[0] = grid_low;
        else if (d[0] > grid_low)
            *low_open = 1;
        if (d[n - 1] > grid_high)
            d[n - 1] = grid_high;
        else if (d[n - 1] < grid_high)
            *high_open = 1;
        if (!dexel_put_ray(k, capacity, counts, depths, colours, ids, d.data(), c.data(), id.data(), n))
            return false;
    }
    return true;
}

int zev_read_placed(WorkModel* w, const char* path, int place)
{
    // Arrays still held by the work would be lost track of here, so the caller frees them first.
    w->nx = 0;
    StockReader r;
    if (!r.open(path))
        return ZEV_DAMAGED;
    uint8_t head[108];
    if (!r.read(head, sizeof head))
        return ZEV_DAMAGED;
    double placement[12];
    for (int i = 0; i < 12; ++i)
        placement[i] = get_f64(head + 12 + 8 * i);
    // Finiteness is tested first, so that NaN or infinity is reported as damage and not as a range
    // error.
    if (!all_finite(placement, 12))
        return ZEV_DAMAGED;
    if (!work_coords_in_range(placement, 12))
        return WORK_OUT_OF_RANGE;
    if (!work_orientation_invertible(placement))
        return ZEV_DAMAGED;
    // Stored before the grid is read, because the range check there covers the placed stock.
    std::memcpy(w->orient, placement, 9 * sizeof(double));
    std::memcpy(w->origin, placement + 9, 3 * sizeof(double));
    if (place) {
        if (g_work_place_rotated) {
            // The products are formed from the local copy, so writing orient cannot disturb the
            // input for origin.
            geom_mat3_mul(placement, g_work_place_matrix, w->orient);
            geom_mat3_mul_vec(g_work_place_matrix, placement + 9, w->origin);
        }
        for (int i = 0; i < 3; ++i)
            w->origin[i] += g_work_place_offset[i];
    }
    int rc = read_grid_and_lines(&r, w);
    if (rc != 1)
        return rc;
    // Turns the material bounds from the work frame to the world in place, so it must run just
    // once per load.
    work_placed_box(w, w->mat_min, w->mat_max);
    zev_finish_read(w);
    return 1;
}

int zev_load_file(WorkModel* w, const char* path, const double placement[12], double pitch, int direction)
{
    w->nx = 0;
    // Height-field and STL stocks have readers of their own; the finishing steps are shared.
    if (has_suffix(path, ".DMF") || has_suffix(path, ".STL")) {
        int rc = has_suffix(path, ".DMF") ? dmf_read(w, path, placement)
                                          : stl_stock_read(w, path, placement, pitch, direction);
        // The finishing steps need a complete work, so they are skipped for any code but 1, which
        // is passed on as it is.
        if (rc == 1)
            zev_finish_read(w);
        return rc;
    }
    if (!has_suffix(path, ".ZEV"))
        return ZEV_DAMAGED;
    StockReader r;
    if (!r.open(path))
        return ZEV_DAMAGED;
    uint8_t head[12];
    if (!r.read(head, sizeof head))
        return ZEV_DAMAGED;
    // Stays the identity for the older form, where the file already stands at offset 12, the start
    // of the grid counts.
    double stored[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    if (same_text_nocase((const char*)head, "V1.0", 4)) {
        uint8_t p[96];
        if (!r.read(p, sizeof p))
            return ZEV_DAMAGED;
        double raw[12];
        for (int i = 0; i < 12; ++i)
            raw[i] = get_f64(p + 8 * i);
        if (!all_finite(raw, 12))
            return ZEV_DAMAGED;
        if (!work_coords_in_range(raw, 12))
            return WORK_OUT_OF_RANGE;
        if (!work_orientation_invertible(raw))
            return ZEV_DAMAGED;
        // The checks above apply to the values as stored in the file; the work receives the
        // cleaned copy.
        work_clean_placement(raw, stored);
    }
    std::memcpy(w->orient, stored, 9 * sizeof(double));
    std::memcpy(w->origin, stored + 9, 3 * sizeof(double));
    int rc = read_grid_and_lines(&r, w);
    if (rc != 1)
        return rc;
    work_placed_box(w, w->mat_min, w->mat_max);
    zev_finish_read(w);
    return 1;
}

int zev_load_file_identity(WorkModel* w, const char* path, double pitch, int direction)
{
    static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    return zev_load_file(w, path, identity, pitch, direction);
}

int zev_load_current_work(const char* path, double pitch, int direction)
{
    WorkModel* w = &g_works[g_cur_work];
    // The old work is given up before the new file is opened, so a failed load leaves the entry
    // empty and g_work_defined 0.
    if (w->nx > 0)
        work_free(w);
    w->nx = 0;
    w->slot_count = g_undo_count;
    // Kind 0 covers the older form as well as a missing or short file. Those go to the general
    // loader, which either reads them or returns the error code.
    int kind = has_suffix(path, ".ZEV") ? zev_get_file_kind(path) : 0;
    int rc = kind >= 1 ? zev_read_placed(w, path, kind == 1 ? 0 : 1)
                       : zev_load_file_identity(w, path, pitch, direction);
    g_work_defined = rc == 1 ? 1 : 0;
    return rc;
}

void work_placed_box(const WorkModel* w, double min_corner[3], double max_corner[3])
{
    // The corners are copied first because the same arrays receive the result.
    const double lo[3] = {min_corner[0], min_corner[1], min_corner[2]};
    const double hi[3] = {max_corner[0], max_corner[1], max_corner[2]};
    double placement[12];
    std::memcpy(placement, w->orient, 9 * sizeof(double));
    std::memcpy(placement + 9, w->origin, 3 * sizeof(double));
    for (int i = 0; i < 3; ++i) {
        min_corner[i] = 1e11;
        max_corner[i] = -1e11;
    }
    // The bits of c choose low or high for x, y and z: c 5 is high x, low y, high z. All eight are
    // needed because a turn can make any of them the extreme: sides of 2 and 1 turned a quarter
    // about z come out as 1 and 2.
    for (int c = 0; c < 8; ++c) {
        const double p[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
        double q[3];
        geom_mat34_mul_point(placement, p, q);
        for (int i = 0; i < 3; ++i) {
            if (q[i] < min_corner[i])
                min_corner[i] = q[i];
            if (q[i] > max_corner[i])
                max_corner[i] = q[i];
        }
    }
}
