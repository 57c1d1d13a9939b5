// STL reading: type detection, the three file kinds read into the same facets, normals,
// the refusal of truncated and malformed files, facet records, and the sort order with
// its ties (the interference checks stop at their first hit, so the order is part of the
// contract).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "defs/mach.h"
#include "defs/mach_model.h"
#include "machine_fixture.h"
#include "defs/stl.h"
#include "plat/file.h"

namespace {

using Tri = std::vector<float>;  // normal (3) then three vertices (9)

void put32(std::string* s, uint32_t v, bool swap) {
    if (swap) v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    s->append(reinterpret_cast<const char*>(&v), 4);
}

std::string binary(const std::vector<Tri>& facets, bool swap, uint32_t count, const char* header = "solid x") {
    std::string s(header);
    s.resize(80, ' ');
    put32(&s, count, swap);
    for (const Tri& t : facets) {
        for (float f : t) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            put32(&s, bits, swap);
        }
        s.append(2, '\0');
    }
    return s;
}

const std::vector<Tri> FACETS = {
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0},           // zero normal: computed (0, 0, 1)
    {0.6f, -1, 0.2f, 0, 0, 5, 2, 0, 5, 0, 0, 7},    // snapped to (0, -1, 0)
    {0, 0, 1, 1e-20f, 3, 2, 4, 3, 2, 4, 6, 2},      // tiny coordinate zeroed
};

TEST(StlType, Detection) {
    ScratchDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        StlType type;
    } cases[] = {
        {"solid_header.stl", binary(FACETS, false, 3), STL_BINARY},
        {"swapped.stl", binary(FACETS, true, 3), STL_BINARY_SWAPPED},
        {"empty_binary.stl", binary({}, false, 0), STL_BINARY},
        {"count_too_big.stl", binary(FACETS, false, 4, "binary"), STL_NONE},
        {"count_smaller.stl", binary(FACETS, false, 2, "binary"), STL_BINARY},
        {"capitals.stl", "SOLID A\n FACET NORMAL 0 0 1\n", STL_ASCII},
        {"short_ascii.stl", "facet", STL_ASCII},
        {"short_other.stl", "hello", STL_NONE},
        {"empty.stl", "", STL_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stl_get_type(dir.write(c.name, c.bytes).c_str()), c.type) << c.name;
    }
    EXPECT_EQ(stl_get_type(dir.file("missing.stl").c_str()), STL_NONE);
    EXPECT_EQ(stl_count_facets(STL_BINARY_SWAPPED, dir.file("swapped.stl").c_str()), 3);
    EXPECT_EQ(stl_count_facets(STL_BINARY, dir.file("count_smaller.stl").c_str()), 2);
}

std::string ascii_of(const std::vector<Tri>& facets) {
    std::string s = "solid a\r\n";
    char buf[256];
    for (size_t k = 0; k < facets.size(); ++k) {
        const Tri& t = facets[k];
        std::snprintf(buf, sizeof buf, "%s normal %.9g %.9g %.9g\r\n", k % 2 ? "FACET" : "facet", t[0], t[1], t[2]);
        s += buf;
        s += "  outer loop\r\n";
        for (int v = 0; v < 3; ++v) {
            std::snprintf(buf, sizeof buf, "\tvertex\t%.9g %.9g\t%.9g\r\n", t[3 + 3 * v], t[4 + 3 * v], t[5 + 3 * v]);
            s += buf;
        }
        s += k % 2 ? "  end loop\r\n end facet\r\n" : "  endloop\r\n endfacet\r\n";
    }
    return s + "endsolid a\r\nfacet after the end\r\n";
}

TEST(StlRead, BinarySwappedAndAsciiGiveTheSameFacets) {
    ScratchDir dir;
    const std::string files[] = {dir.write("le.stl", binary(FACETS, false, 3)),
                                 dir.write("be.stl", binary(FACETS, true, 3))};
    const double offset[3] = {10, 20, 30};
    for (const std::string& path : files) {
        StlType type = stl_get_type(path.c_str());
        ASSERT_EQ(stl_count_facets(type, path.c_str()), 3);
        StlFacet f[3];
        double min[3], max[3];
        ASSERT_EQ(stl_read_facets(type, 3, path.c_str(), offset, min, max, f), 3);
        EXPECT_DOUBLE_EQ(f[0].normal[2], 1.0);
        EXPECT_DOUBLE_EQ(f[1].normal[0], 0.0);
        EXPECT_DOUBLE_EQ(f[1].normal[1], -1.0);
        EXPECT_DOUBLE_EQ(f[1].normal[2], 0.0);
        EXPECT_DOUBLE_EQ(f[2].tri[0], 10.0);  // 1e-20 became 0 before the offset
        EXPECT_DOUBLE_EQ(f[1].tri[2], 35.0);
        EXPECT_DOUBLE_EQ(min[0], 10.0);
        EXPECT_DOUBLE_EQ(max[0], 14.0);
        EXPECT_DOUBLE_EQ(min[2], 30.0);
        EXPECT_DOUBLE_EQ(max[2], 37.0);
    }
    // ASCII: CRLF, capitals, "end loop"/"end facet", tabs; normals as written (then
    // snapped); nothing after "endsolid" counts.
    std::string ascii = dir.write("a.stl", ascii_of(FACETS));
    ASSERT_EQ(stl_get_type(ascii.c_str()), STL_ASCII);
    ASSERT_EQ(stl_count_facets(STL_ASCII, ascii.c_str()), 3);
    StlFacet f[3];
    double min[3], max[3];
    ASSERT_EQ(stl_read_facets(STL_ASCII, 3, ascii.c_str(), offset, min, max, f), 3);
    EXPECT_DOUBLE_EQ(f[0].normal[2], 0.0);  // a zero normal stays zero in ASCII
    EXPECT_DOUBLE_EQ(f[1].normal[1], -1.0);
    EXPECT_DOUBLE_EQ(f[1].normal[0], 0.0);
    EXPECT_DOUBLE_EQ(f[2].tri[4], 23.0);
    EXPECT_DOUBLE_EQ(max[2], 37.0);
}

TEST(StlRead, AStopRequestEndsTheReadingAsADamagedFileEndsIt) {
    // A large model keeps the reader busy: a stop request (the batch program's signal) ends the
    // count and the reading, and what was read falls short of the count, as a cut short file does.
    ScratchDir dir;
    const std::string files[] = {dir.write("le.stl", binary(FACETS, false, 3)),
                                 dir.write("a.stl", ascii_of(FACETS))};
    static int stop = 0;
    g_plat_read_stop = [] { return stop; };
    const double zero[3] = {0, 0, 0};
    for (const std::string& path : files) {
        const StlType type = stl_get_type(path.c_str());
        StlFacet f[3];
        double min[3], max[3];
        stop = 1;
        EXPECT_EQ(stl_read_facets(type, 3, path.c_str(), zero, min, max, f), 0) << path;
        if (type == STL_ASCII) {
            EXPECT_EQ(stl_count_facets(type, path.c_str()), 0);
        }
        stop = 0;
        EXPECT_EQ(stl_count_facets(type, path.c_str()), 3) << path;
        EXPECT_EQ(stl_read_facets(type, 3, path.c_str(), zero, min, max, f), 3) << path;
    }
    g_plat_read_stop = nullptr;
}

TEST(StlRead, TruncatedAndMalformedFilesAreRefused) {
    ScratchDir dir;
    const double zero[3] = {0, 0, 0};
    double min[3], max[3];
    // Binary: the count promises more records than the bytes hold.
    std::string cut = binary(FACETS, false, 3);
    cut.resize(cut.size() - 10);
    std::string path = dir.write("cut.stl", cut);
    StlFacet f[4];
    EXPECT_EQ(stl_read_facets(STL_BINARY, 3, path.c_str(), zero, min, max, f), 2);
    // Binary with a NaN coordinate.
    std::vector<Tri> bad = FACETS;
    bad[1][5] = NAN;
    path = dir.write("nan.stl", binary(bad, false, 3));
    EXPECT_EQ(stl_read_facets(STL_BINARY, 3, path.c_str(), zero, min, max, f), 1);

    // ASCII: a last facet without its "endfacet" (the file cut short there), one with two
    // vertices, and extra facets beyond the counted array must not be written past it.
    std::string text = ascii_of(FACETS);
    std::string no_end = text.substr(0, text.rfind(" endfacet"));
    path = dir.write("noend.stl", no_end);
    ASSERT_EQ(stl_count_facets(STL_ASCII, path.c_str()), 2);
    std::vector<StlFacet> exact(2);
    EXPECT_EQ(stl_read_facets(STL_ASCII, 2, path.c_str(), zero, min, max, exact.data()), 0);
    std::string two_vertices = "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\nendsolid\n";
    path = dir.write("short.stl", two_vertices);
    EXPECT_EQ(stl_read_facets(STL_ASCII, 1, path.c_str(), zero, min, max, exact.data()), 0);
    path = dir.write("more.stl", text);
    std::vector<StlFacet> one(1);
    EXPECT_EQ(stl_read_facets(STL_ASCII, 1, path.c_str(), zero, min, max, one.data()), 1);
    // Missing file and type 0.
    EXPECT_EQ(stl_read_facets(STL_ASCII, 1, dir.file("missing.stl").c_str(), zero, min, max, one.data()), -1);
    EXPECT_EQ(stl_read_facets(STL_NONE, 1, path.c_str(), zero, min, max, one.data()), 0);
    EXPECT_EQ(min[0], 1e11);
    EXPECT_EQ(max[0], -1e11);
}

// An ASCII file ends with its "endsolid": one cut short anywhere before it, even inside a number
// or right after a complete facet, is damaged, whatever facets it still holds whole.
TEST(StlRead, AsciiFilesCutShortAnywhereAreRefused) {
    ScratchDir dir;
    const double zero[3] = {0, 0, 0};
    const std::string text = ascii_of(FACETS);
    const size_t end = text.find("endsolid");
    const struct {
        const char* where;
        size_t size;
        bool sound;
    } cases[] = {
        {"whole", text.size(), true},
        {"right after endsolid and its name", end + 10, true},
        {"right after endsolid", end + 8, true},
        {"inside endsolid", end + 5, false},
        {"before endsolid", end, false},
        {"after the last endfacet's line end", text.rfind("endfacet") + 10, false},
        {"inside the last vertex's number", text.rfind("vertex") + 9, false},
        {"after the first facet", text.find("endfacet") + 10, false},
        {"in the header", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string path = dir.write("cut.stl", text.substr(0, c.size));
        const StlType type = stl_get_type(path.c_str());
        const int count = stl_count_facets(type, path.c_str());
        std::vector<StlFacet> f(size_t(count > 0 ? count : 1));
        double min[3], max[3];
        const int read = stl_read_facets(type, count, path.c_str(), zero, min, max, f.data());
        EXPECT_EQ(count > 0 && read == count, c.sound) << count << " " << read;
    }
}

// Every role takes a model through one reading: the whole file, at least one facet, every value
// a number; anything else is no model.
TEST(StlRead, AModelIsReadWholeOrNotAtAll) {
    ScratchDir dir;
    const double offset[3] = {1, 2, 3};
    const std::string text = ascii_of(FACETS);
    std::string nan_binary = binary(FACETS, false, 3);
    const float nan = NAN;
    std::memcpy(nan_binary.data() + 84 + 50 + 4 * 5, &nan, 4);
    const struct {
        const char* what;
        std::string bytes;
        int count;
    } cases[] = {
        {"ASCII", text, 3},
        {"binary", binary(FACETS, false, 3), 3},
        {"binary, byte-swapped", binary(FACETS, true, 3), 3},
        {"cut short inside its first facet", "solid box\nfacet normal 0 0 0\nouter loop\nvertex 0 0 -", 0},
        {"cut short after its first facet", text.substr(0, text.find("endfacet") + 10), 0},
        {"no facet before its end", "solid box\nfacet normal 0 0 1\nendsolid box\n", 0},
        {"a facet of two vertices", "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                    "endloop\nendfacet\nendsolid\n", 0},
        {"binary of no facet", binary({}, false, 0), 0},
        {"binary cut short", binary(FACETS, false, 3).substr(0, 84 + 50 * 2 + 10), 0},
        {"binary with a NaN", nan_binary, 0},
        {"empty", "", 0},
        {"no STL", "nothing here", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("model.stl", c.bytes);
        std::vector<StlFacet> facets(1);
        double min[3], max[3];
        EXPECT_EQ(stl_read_model(path.c_str(), offset, false, &facets, min, max), c.count);
        EXPECT_EQ(facets.size(), size_t(c.count));
        if (c.count > 0) {
            EXPECT_EQ(facets[1].tri[3], 2.0 + offset[0]);
            EXPECT_EQ(min[2], 0.0 + offset[2]);
            EXPECT_EQ(max[2], 7.0 + offset[2]);
        }
    }
    std::vector<StlFacet> facets;
    double min[3], max[3];
    EXPECT_EQ(stl_read_model(dir.file("missing.stl").c_str(), offset, false, &facets, min, max), 0);
}

TEST(StlRead, PlacedReadingTurnsByTheAngleHead) {
    ScratchDir dir;
    std::string path = dir.write("p.stl", binary({{0, 0, 1, 1, 2, 3, 1, 2, 3, 1, 2, 3}}, false, 1));
    const double zero[3] = {0, 0, 0};
    double min[3], max[3];
    StlFacet f;
    MachineDef saved = g_machine_def;
    g_machine_def.angle_head_active = 1;
    g_machine_def.angle_head[0] = 90.0;
    g_machine_def.angle_head[1] = 0.0;
    g_machine_def.angle_head[2] = 0.0;
    ASSERT_EQ(stl_read_facets_placed(STL_BINARY, 1, path.c_str(), zero, min, max, &f), 1);
    // A = 90 maps (x, y, z) to (x, -z, y).
    EXPECT_DOUBLE_EQ(f.tri[0], 1.0);
    EXPECT_DOUBLE_EQ(f.tri[1], -3.0);
    EXPECT_DOUBLE_EQ(f.tri[2], 2.0);
    EXPECT_DOUBLE_EQ(f.normal[1], -1.0);
    EXPECT_DOUBLE_EQ(min[1], -3.0);
    // C alone turns nothing.
    g_machine_def.angle_head[0] = 0.0;
    g_machine_def.angle_head[2] = 90.0;
    ASSERT_EQ(stl_read_facets_placed(STL_BINARY, 1, path.c_str(), zero, min, max, &f), 1);
    EXPECT_DOUBLE_EQ(f.tri[1], 2.0);
    g_machine_def = saved;
}

TEST(StlRecords, PlaneClassBoundsAndPlane) {
    StlFacet f[4] = {
        {{0, 0, 0}, {1, 0, 0, 1, 1, 0, 1, 0, 1}},  // equal x
        {{0, 0, 0}, {0, 2, 0, 1, 2, 0, 0, 2, 1}},  // equal y
        {{0, 0, 0}, {0, 0, 3, 1, 0, 3, 0, 1, 3}},  // equal z
        {{0, 0, 0}, {0, 0, 0, 1, 0, 1, 0, 1, 2}},
    };
    StlFacetRec r[4];
    stl_make_facet_records(4, f, r);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(r[k].plane_class, k);
    EXPECT_DOUBLE_EQ(r[2].plane[2], 1.0);
    EXPECT_DOUBLE_EQ(r[2].plane[3], -3.0);
    EXPECT_DOUBLE_EQ(r[3].max[2], 2.0);
    EXPECT_DOUBLE_EQ(r[3].min[2], 0.0);
}

// The plain selection sort the order is defined by.
void reference_chunk(int n, StlFacet* f, StlFacetRec* r) {
    int i = 0;
    while (i < n) {
        int best = i;
        for (int j = i + 1; j < n; ++j) {
            if (r[j].max[2] > r[best].max[2]) best = j;
        }
        std::swap(f[i], f[best]);
        std::swap(r[i], r[best]);
        int next = i + 1;
        for (int j = i + 1; j < n; ++j) {
            if (r[j].max[2] == r[i].max[2]) {
                std::swap(f[next], f[j]);
                std::swap(r[next], r[j]);
                ++next;
            }
        }
        i = next;
    }
}

// Facets whose max z repeats a lot; the facet's x identifies it.
void make_facets(int n, unsigned seed, std::vector<StlFacet>* f, std::vector<StlFacetRec>* r) {
    std::mt19937 rng(seed);
    f->assign(size_t(n), StlFacet{});
    r->assign(size_t(n), StlFacetRec{});
    for (int k = 0; k < n; ++k) {
        (*f)[k].tri[0] = k;
        (*r)[k].max[2] = double(rng() % 23) - 11.0;
        (*r)[k].min[0] = k;
    }
}

TEST(StlSort, ChunkGivesTheSelectionSortOrderWithTies) {
    for (int n : {1, 2, 7, 300, 2000}) {
        std::vector<StlFacet> f, fr;
        std::vector<StlFacetRec> r, rr;
        make_facets(n, unsigned(n), &f, &r);
        fr = f;
        rr = r;
        stl_sort_chunk(n, f.data(), r.data());
        reference_chunk(n, fr.data(), rr.data());
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(f[k].tri[0], fr[k].tri[0]) << n << " at " << k;
            ASSERT_EQ(r[k].min[0], f[k].tri[0]);  // records travel with their facets
        }
    }
}

// The reference of the whole sort: stretches sorted, then merged taking from the first
// stretch with the largest next key every following facet with that key.
std::vector<double> reference_sort_ids(std::vector<StlFacet> f, std::vector<StlFacetRec> r, int stretches) {
    int n = int(f.size());
    int per = n / stretches;
    std::vector<int> begin(size_t(stretches) + 1);
    for (int s = 0; s < stretches; ++s) begin[s] = s * per;
    begin[stretches] = n;
    for (int s = 0; s < stretches; ++s) stl_sort_chunk(begin[s + 1] - begin[s], &f[begin[s]], &r[begin[s]]);
    std::vector<int> next(begin.begin(), begin.end() - 1);
    std::vector<double> ids;
    while (int(ids.size()) < n) {
        int best = -1;
        double key = -1e10;
        for (int s = 0; s < stretches; ++s) {
            if (next[s] < begin[s + 1] && r[next[s]].max[2] > key) {
                key = r[next[s]].max[2];
                best = s;
            }
        }
        while (next[best] < begin[best + 1] && r[next[best]].max[2] == key) ids.push_back(f[next[best]++].tri[0]);
    }
    return ids;
}

TEST(StlSort, LargeModelsAreSortedInStretchesAndMerged) {
    struct Case {
        int count;
        int stretches;
    } cases[] = {{4999, 1}, {12000, 2}, {17000, 3}, {400000, 50}};
    for (const Case& c : cases) {
        std::vector<StlFacet> f;
        std::vector<StlFacetRec> r;
        make_facets(c.count, 7u, &f, &r);
        std::vector<double> expected = reference_sort_ids(f, r, c.stretches);
        stl_sort_facets(c.count, f.data(), r.data());
        for (int k = 0; k < c.count; ++k) {
            ASSERT_EQ(f[k].tri[0], expected[k]) << c.count << " at " << k;
            ASSERT_EQ(r[k].min[0], f[k].tri[0]);
            if (k > 0) {
                ASSERT_GE(r[k - 1].max[2], r[k].max[2]);
            }
        }
    }
}

TEST(StlSort, KeysBelowAnyStartValueAreNotLost) {
    const int n = 6000;
    std::vector<StlFacet> f;
    std::vector<StlFacetRec> r;
    make_facets(n, 3u, &f, &r);
    for (int k = 0; k < n; ++k) r[k].max[2] = k % 3 == 0 ? -1e12 : r[k].max[2];
    r[10].max[2] = NAN;
    stl_sort_facets(n, f.data(), r.data());
    std::vector<int> seen(size_t(n), 0);
    for (int k = 0; k < n; ++k) ++seen[size_t(f[k].tri[0])];
    for (int k = 0; k < n; ++k) ASSERT_EQ(seen[size_t(k)], 1) << k;
    EXPECT_TRUE(std::isnan(r[n - 1].max[2]));
}

std::vector<StlDrawnFacet> drawn(const std::string& path, const double offset[3]) {
    std::vector<StlDrawnFacet> out;
    stl_read_drawn(stl_get_type(path.c_str()), path.c_str(), offset,
                   [](const StlDrawnFacet& f, void* ctx) {
                       static_cast<std::vector<StlDrawnFacet>*>(ctx)->push_back(f);
                   },
                   &out);
    return out;
}

TEST(StlDraw, FacetsKeepTheirStoredNormals) {
    ScratchDir dir;
    const double offset[3] = {10, 20, 30};
    for (bool swap : {false, true}) {
        std::vector<StlDrawnFacet> f = drawn(dir.write("d.stl", binary(FACETS, swap, 3)), offset);
        ASSERT_EQ(f.size(), 3u) << swap;
        EXPECT_EQ(f[0].binary, 1);
        // Drawing computes no normal and snaps none: the floats as stored.
        EXPECT_EQ(f[0].normal_f[0], 0.0f);
        EXPECT_EQ(f[0].normal_f[2], 0.0f);
        EXPECT_EQ(f[1].normal_f[0], 0.6f);
        EXPECT_EQ(f[1].normal_f[2], 0.2f);
        EXPECT_EQ(f[2].tri[0], 10.0);  // 1e-20 read as 0, then the offset
        EXPECT_EQ(f[1].tri[8], 37.0);
    }
    std::vector<StlDrawnFacet> a = drawn(dir.write("a.stl", ascii_of(FACETS)), offset);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].binary, 0);
    EXPECT_DOUBLE_EQ(a[1].normal_d[0], 0.600000024);  // as written: %.9g of the float
    EXPECT_DOUBLE_EQ(a[1].normal_d[1], -1.0);
    EXPECT_EQ(a[2].tri[4], 23.0);
}

TEST(StlDraw, MalformedFacetsEndTheFile) {
    ScratchDir dir;
    const double zero[3] = {0, 0, 0};
    std::vector<Tri> bad = FACETS;
    bad[1][7] = INFINITY;
    EXPECT_EQ(drawn(dir.write("inf.stl", binary(bad, false, 3)), zero).size(), 1u);
    // A count that promises more facets than the bytes hold: what is there is drawn.
    std::string cut = binary(FACETS, false, 3);
    cut.resize(cut.size() - 1);
    int n = stl_read_drawn(STL_BINARY, dir.write("cut.stl", cut).c_str(), zero,
                           [](const StlDrawnFacet&, void*) {}, nullptr);
    EXPECT_EQ(n, 2);
    // An ASCII loop of two vertices ends the drawing at its "endloop".
    const std::string two = "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                            "endloop\nendfacet\nendsolid\n";
    EXPECT_EQ(drawn(dir.write("two.stl", two), zero).size(), 0u);
    EXPECT_EQ(stl_read_drawn(STL_BINARY, dir.file("missing.stl").c_str(), zero,
                             [](const StlDrawnFacet&, void*) {}, nullptr),
              0);
}

TEST(StlDraw, ThePartRotationTurnsAboutItsCentre) {
    ScratchDir dir;
    const std::string path = dir.write("r.stl", binary({{0, 0, 1, 11, 2, 3, 10, 2, 3, 10, 3, 3}}, false, 1));
    const double offset[3] = {0, 0, 0};
    const MachPartRotation saved = g_part_rotation;
    // A quarter turn about Z through (10, 2, 0): (11, 2, 3) goes to (10, 3, 3).
    g_part_rotation = {1, {10, 2, 0}, 2, 0.0, 1.0};
    std::vector<StlDrawnFacet> f = drawn(path, offset);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_DOUBLE_EQ(f[0].tri[0], 10.0);
    EXPECT_DOUBLE_EQ(f[0].tri[1], 3.0);
    EXPECT_DOUBLE_EQ(f[0].tri[2], 3.0);
    EXPECT_DOUBLE_EQ(f[0].tri[6], 9.0);  // (10, 3) goes to (9, 2)
    EXPECT_DOUBLE_EQ(f[0].tri[7], 2.0);
    g_part_rotation.on = 0;
    EXPECT_DOUBLE_EQ(drawn(path, offset)[0].tri[0], 11.0);
    // The three planes of the axis code.
    struct Case {
        int axis;
        double in[3], out[3];
    } const cases[] = {
        {0, {1, 2, 3}, {1, -3, 2}},
        {1, {1, 2, 3}, {3, 2, -1}},
        {2, {1, 2, 3}, {-2, 1, 3}},
        {7, {1, 2, 3}, {-2, 1, 3}},
    };
    for (const Case& c : cases) {
        g_part_rotation = {1, {0, 0, 0}, c.axis, 0.0, 1.0};
        double v[3] = {c.in[0], c.in[1], c.in[2]};
        EXPECT_EQ(stl_rotate_axis(v), c.axis > 2 ? 2 : c.axis);
        for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(v[a], c.out[a]) << c.axis << " " << a;
    }
    g_part_rotation = saved;
}

TEST(StlRead, ValuesThatAreNotNumbersAreRefused) {
    // A value that is not a number or an infinite one refuses the file wherever it stands, in
    // a vertex or in a normal, written as a word ("nan", "inf") or as an overflowing number.
    ScratchDir dir;
    const double zero[3] = {0, 0, 0};
    double min[3], max[3];
    // A vertex is three numbers: a word that is none, a missing number, one too many and a NUL
    // byte within the line refuse it as well.
    const std::string bad[] = {"vertex nan 0 0",  "vertex inf 0 0",    "vertex -nan 0 0",
                               "vertex -inf 0 0", "vertex 1e400 0 0",  "vertex 0 NaN 0",
                               "vertex 0 0 Infinity", "vertex 0 +inf 0", "facet normal nan 0 1",
                               "vertex abc 1 1", "vertex", "vertex   ", "vertex 1 1", "vertex 1 1 1 1",
                               "vertex 1x 1 1", "vertex 1 1 1,", std::string("vertex 1 1\0 1", 14),
                               std::string("vertex 1 1 1\0", 13), std::string("\0vertex 1 1 1", 13)};
    for (const std::string& line : bad) {
        std::string text = "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                           "vertex 0 1 0\nendloop\nendfacet\n";
        const bool normal = line.compare(0, 5, "facet") == 0;
        text += normal ? std::string(line) + "\n" : "facet normal 0 0 1\n";
        text += "outer loop\nvertex 0 0 1\nvertex 1 0 1\n";
        text += normal ? "vertex 0 1 1\n" : std::string(line) + "\n";
        text += "endloop\nendfacet\nendsolid\n";
        const std::string path = dir.write("bad.stl", text);
        ASSERT_EQ(stl_count_facets(STL_ASCII, path.c_str()), 2) << line;
        StlFacet f[2];
        EXPECT_EQ(stl_read_facets(STL_ASCII, 2, path.c_str(), zero, min, max, f), 1) << line;
        EXPECT_EQ(drawn(path, zero).size(), 1u) << line;
    }
    // Words that are no value pass as before: "normal" and the tiny number that reads 0; numbers
    // with a sign, an exponent, blanks, tabs and a CR LF are numbers.
    const std::string sound = dir.write("sound.stl", "solid s\nfacet normal 0 0 1\nouter loop\n"
                                                     "vertex 1e-400 0 0\n\t vertex\t+1.5E+01  -.5\t2. \r\n"
                                                     "vertex 0 1 0\nendloop\nendfacet\nendsolid\n");
    StlFacet f[1];
    EXPECT_EQ(stl_read_facets(STL_ASCII, 1, sound.c_str(), zero, min, max, f), 1);
    const double want[9] = {0, 0, 0, 15, -0.5, 2, 0, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(f[0].tri[i], want[i]) << i;
}

TEST(StlRead, ModelsReachNoFurtherThanAProgramsPositions) {
    struct Case {
        double v;
        bool in_range;
    } cases[] = {{99999.9999, true},  {-99999.9999, true}, {100000.0, false},
                 {-100000.0, false},  {1531040149.0, false}, {NAN, false}, {INFINITY, false}};
    for (const Case& c : cases) {
        for (int at = 0; at < 9; ++at) {
            StlFacet f[2] = {};
            f[1].tri[at] = c.v;
            EXPECT_EQ(stl_facets_in_range(f, 2), c.in_range) << c.v << " at " << at;
        }
    }
    // The normal is no position.
    StlFacet f = {};
    f.normal[2] = 1e9;
    EXPECT_TRUE(stl_facets_in_range(&f, 1));
}

TEST(StlDirection, SnapsDiagonalsAndNormalisesTheRest) {
    struct Case {
        double in[3], out[3];
    } const cases[] = {
        {{2, 0, 2}, {1, 0, 1}},
        {{-3, 0, 3}, {-1, 0, 1}},
        {{0, 5, -5}, {0, 1, -1}},
        {{4, -4, 0}, {1, -1, 0}},
        {{0, 0, 5}, {0, 0, 1}},
        {{3, 4, 0}, {0.6, 0.8, 0}},
        {{1, 2, 2}, {1.0 / 3, 2.0 / 3, 2.0 / 3}},
    };
    for (const Case& c : cases) {
        double out[3] = {9, 9, 9};
        stl_direction_snap(c.in, out);
        for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(out[a], c.out[a]) << c.in[0] << c.in[1] << c.in[2];
    }
    const double zero[3] = {0, 0, 0};
    double out[3] = {7, 8, 9};
    stl_direction_snap(zero, out);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[2], 9.0);
}

}  // namespace
