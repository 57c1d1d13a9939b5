// Numbers a job takes only when it can go through with them: a difference margin or offset and a
// mirror plane that are no finite number, a stock made, loaded, moved or turned beyond the range of
// 99999.9999, a stock file whose orientation cannot be inverted and a model cut short inside its
// first facet are refused at once, with the argument or the file named, status 2 and nothing
// written; a margin wider than the grid paints as one as wide as the grid. Every job runs in a
// folder of the demo's definitions with a program p.nc, a stock s.zev cut from a box by it and a
// closed box box.stl, the model of the part.
#include <gtest/gtest.h>

#include "batch_job.h"

#include "plat/compress.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const std::string DEMO = std::string(VELMOR_TEST_DATA) + "/../../examples/demo/";

// Far beyond what any of these jobs takes, even on a loaded machine under the sanitizers: a job
// killed then (status 137) hung.
const int HUNG = 120;

// A job in the demo's folder layout: its definitions, settings naming them with a pitch of 1,
// the program, the part's model and the stock s.zev cut by the program from a box.
struct DemoJob : Job {
    DemoJob(const std::string& define = "")
    {
        for (const char* name : {"demo.ttl", "demo.ctl", "demo.mtl"})
            write(name, read(DEMO + name));
        write("velmor.ini", "[Table]\nTOOL_TABLE=demo.ttl\nCONTROLLER_TABLE=demo.ctl\nMACHINE_TABLE=demo.mtl\n"
                            "[Define]\nPITCH(WORK)=1.0\nPITCH(MOVE)=1.0\n" + define);
        write("p.nc", "%\nO1\nG90 G54 G17\nT1 M6\nS1000 M3\nG0 X10. Y10. Z5.\nG1 Z-2. F300\nX40.\nY30.\n"
                      "G0 Z20.\nM30\n%\n");
        const double lo[3] = {0, 0, -10}, hi[3] = {50, 40, -1};
        write("box.stl", box_stl(lo, hi));
        run("p.nc -X6 \"-D(0,0,-10,50,40,0)\" -O s.zev");
        EXPECT_EQ(status, 0) << err;
    }
};

// The bytes with a double put at offset, and with a 32-bit value put at offset.
std::string with_double(std::string bytes, size_t offset, double v)
{
    std::memcpy(bytes.data() + offset, &v, sizeof v);
    return bytes;
}
std::string with_int(std::string bytes, size_t offset, int32_t v)
{
    std::memcpy(bytes.data() + offset, &v, sizeof v);
    return bytes;
}

const char REFUSED[] = "velmor-batch: the command line has errors; nothing was done\n";

}  // namespace

TEST(BatchTakenNumbers, MarginsOffsetsAndMirrorPlanesThatAreNoFiniteNumberAreRefused)
{
    const std::string margin = "Command line: -XD: the margin and the offset must be finite numbers: ";
    const std::string plane = "Command line: -K: a mirror plane must be a finite number: ";
    const struct {
        std::string args;
        std::string said;
    } cases[] = {
        {"-K box.stl -XD +nanH", margin + "+nanH\n"},
        {"-K box.stl -XD -nanN", margin + "-nanN\n"},
        {"-K box.stl -XD +infH", margin + "+infH\n"},
        {"-K box.stl -XD -infN", margin + "-infN\n"},
        {"-K box.stl -XD +1e400H", margin + "+1e400H\n"},
        {"-K box.stl -XD +0.1HP,nan", margin + "+0.1HP,nan\n"},
        {"-K box.stl -XD -0.1N,-inf", margin + "-0.1N,-inf\n"},
        {"-K box.stl,MXnan -XD +0.1H", plane + "MXnan\n"},
        {"-K box.stl,MYinf -XD +0.1H", plane + "MYinf\n"},
        {"-K box.stl,W,MZ-1e400 -XD +0.1H", plane + "MZ-1e400\n"},
        {"-D box.stl,MXnan", "Command line: -D: a mirror plane must be a finite number: MXnan\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        DemoJob job;
        EXPECT_EQ(job.run("s.zev " + c.args + " -O d.zev"), 2);
        EXPECT_EQ(job.err, c.said + REFUSED);
        EXPECT_FALSE(job.exists("d.zev"));
    }
    // In a script the DIFF line is said with its number and does nothing; the script goes on.
    for (const char* arg : {"+nanH", "-infN", "+1e400H", "+0.1H,inf"}) {
        SCOPED_TRACE(arg);
        DemoJob job;
        job.write("t.mac", std::string("LOAD_WORK s.zev\nSELECT_BASIC_MODEL box.stl\nDIFF ") + arg +
                               "\nSAVE_WORK d.zev\nEXIT\n");
        EXPECT_EQ(job.run("t.mac"), 2);
        EXPECT_EQ(job.err, "MAC: t.mac line 3: DIFF: the margin and the offset must be finite numbers: " +
                               std::string(arg) + "\n");
        EXPECT_TRUE(job.file("d.zev") == job.file("s.zev"));
    }
}

// The comparison model of a margin as wide as the grid already holds the whole grid: a wider
// one, up to the largest finite number, paints the same and takes no longer.
TEST(BatchTakenNumbers, MarginsWiderThanTheGridPaintAsOneAsWideAsTheGrid)
{
    DemoJob job;
    ASSERT_EQ(job.run("s.zev -K box.stl -XD +200HP -O wide.zev"), 0) << job.err;
    ASSERT_EQ(job.run("s.zev -K box.stl -XD -200NP -O narrow.zev"), 0) << job.err;
    ASSERT_EQ(job.run("s.zev -K box.stl -XD +0.1HP -O near.zev"), 0) << job.err;
    // The stock's top lies 1 above the model: a margin of 0.1 paints it, one of 200 does not.
    EXPECT_TRUE(job.file("near.zev") != job.file("wide.zev"));
    const struct {
        const char* margin;
        const char* same_as;
    } cases[] = {
        {"+99999H", "wide.zev"}, {"+1e9H", "wide.zev"}, {"+1e308H", "wide.zev"},
        {"-1e9N", "narrow.zev"}, {"-1e308N", "narrow.zev"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.margin);
        EXPECT_EQ(job.run_limited("s.zev -K box.stl -XD " + std::string(c.margin) + "P -O d.zev", HUNG), 0);
        EXPECT_EQ(job.err, "");
        EXPECT_TRUE(job.file("d.zev") == job.file(c.same_as));
    }
}

TEST(BatchTakenNumbers, StocksBeyondTheRangeAreRefusedAtOnce)
{
    const std::string made = "The stock reaches beyond the range of 99999.9999: it is not made.\n";
    const std::string seed = Job::read(std::string(VELMOR_TEST_DATA) + "/fuzz/stock_dmf/seed_single.dmf");
    const struct {
        const char* what;
        std::string dmf;
    } fields[] = {
        {"lowest X 200000", with_double(seed, 16 + 72, 200000.0)},
        {"lowest X 1e300", with_double(seed, 16 + 72, 1e300)},
        {"7 cells of 20000", with_double(with_int(seed, 112, 7), 124, 20000.0)},
    };
    for (const auto& f : fields) {
        for (const char* name : {"far.dmf", "far.dmfz"}) {
            SCOPED_TRACE(std::string(f.what) + ", " + name);
            DemoJob job;
            job.write("plain.dmf", f.dmf);
            if (std::string(name) == "far.dmf")
                job.write(name, f.dmf);
            else
                ASSERT_EQ(cab_compress_file((job.dir + "plain.dmf").c_str(), (job.dir + name).c_str()), 1);
            EXPECT_EQ(job.run(std::string(name) + " -O far.zev"), 2);
            EXPECT_EQ(job.err, "Data size error: " + job.dir + name + " - " + made);
            EXPECT_FALSE(job.exists("far.zev"));
            EXPECT_TRUE(job.temp_folder_empty());
        }
    }

    const std::string moved = "The stock would reach beyond the range of 99999.9999: it is not moved.\n";
    const std::string turned = "The stock would reach beyond the range of 99999.9999: it is not turned.\n";
    const struct {
        const char* what;
        std::string args;
        std::string said;
    } jobs[] = {
        {"-XM 200000", "s.zev -XM \"(200000,0,0)\" -O m.zev", "Data size error: -XM (200000,0,0) - " + moved},
        {"-XM 1e5", "s.zev -XM \"(1e5,0,0)\" -O m.zev", "Data size error: -XM (100000,0,0) - " + moved},
        {"-XM -1e5 in Z", "s.zev -XM \"(0,0,-1e5)\" -O m.zev", "Data size error: -XM (0,0,-100000) - " + moved},
        {"-XR of a stock placed at (90000,90000)", "placed.zev -XR Z45 -O m.zev",
         "Data size error: -XR Z45 - " + turned},
        {"STL MATRIX moving by 200000", "box.stl -O m.zev", "Data size error: {dir}box.stl - " + made},
    };
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.what);
        DemoJob job("STL MATRIX=m.txt\n");
        job.write("m.txt", "1\n0\n0\n0\n1\n0\n0\n0\n1\n200000\n0\n0\n");
        job.write("placed.zev", with_double(with_double(job.file("s.zev"), 12 + 72, 90000.0), 12 + 80, 90000.0));
        EXPECT_EQ(job.run(j.args), 2);
        EXPECT_EQ(job.err, expand(j.said, job));
        EXPECT_FALSE(job.exists("m.zev"));
    }

    // Within the range each is taken, saved and read back.
    DemoJob job("STL MATRIX=m.txt\n");
    job.write("m.txt", "1\n0\n0\n0\n1\n0\n0\n0\n1\n99000\n0\n0\n");
    job.write("near.dmf", with_double(seed, 16 + 72, 99000.0));
    job.write("placed.zev", with_double(with_double(job.file("s.zev"), 12 + 72, 60000.0), 12 + 80, 60000.0));
    for (const char* args : {"near.dmf -O a.zev", "s.zev -XM \"(99000,0,0)\" -O a.zev", "placed.zev -XR Z45 -O a.zev",
                                    "box.stl -O a.zev"}) {
        SCOPED_TRACE(args);
        ASSERT_EQ(job.run(args), 0) << job.err;
        EXPECT_EQ(job.err, "");
        ASSERT_EQ(job.run("a.zev -O b.zev"), 0) << job.err;
        EXPECT_TRUE(job.file("b.zev") == job.file("a.zev"));
    }
}

TEST(BatchTakenNumbers, OrientationsThatCannotBeInvertedAreDamaged)
{
    const struct {
        const char* what;
        double orient[9];
    } cases[] = {
        {"all zeros", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a row of zeros", {1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"two equal rows", {1, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"read as zeros", {1e-10, 0, 0, 0, 1e-10, 0, 0, 0, 1e-10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DemoJob job;
        std::string zev = job.file("s.zev");
        std::memcpy(zev.data() + 12, c.orient, sizeof c.orient);
        job.write("zero.zev", zev);
        EXPECT_EQ(job.run("zero.zev -O zero.stl"), 2);
        EXPECT_EQ(job.err, "Data error: " + job.dir + "zero.zev - Data Destroyed!\n");
        EXPECT_FALSE(job.exists("zero.stl"));
    }
    // A placement that scales or mirrors, as "STL MATRIX" gives one, is the program's own: the
    // stock saved with it reads back.
    for (const char* matrix : {"2\n0\n0\n0\n1\n0\n0\n0\n1\n5\n0\n0\n", "-1\n0\n0\n0\n1\n0\n0\n0\n1\n0\n0\n0\n",
                               "1000\n0\n0\n0\n1\n0\n0\n0\n1\n0\n0\n0\n"}) {
        SCOPED_TRACE(matrix);
        DemoJob job("STL MATRIX=m.txt\n");
        job.write("m.txt", matrix);
        ASSERT_EQ(job.run("box.stl -O placed.zev"), 0) << job.err;
        ASSERT_EQ(job.run("placed.zev -O back.zev"), 0) << job.err;
        EXPECT_EQ(job.err, "");
        EXPECT_TRUE(job.file("back.zev") == job.file("placed.zev"));
    }
}

// A model cut short inside its first facet holds no facet: no role takes it.
TEST(BatchTakenNumbers, AModelCutShortInsideItsFirstFacetIsRefusedInEveryRole)
{
    const std::string cut = "solid box\nfacet normal 0 0 0\nouter loop\nvertex 0 0 -";
    const std::string named = "Data Destroyed!: cut.stl (looked for: {dir}cut.stl)\n";
    const struct {
        const char* role;
        std::string args;
        std::string said;
    } roles[] = {
        {"stock", "cut.stl -O o.zev", "Data error: {dir}cut.stl - Data Destroyed!\n"},
        {"basic model", "s.zev -K cut.stl -XD +0.1H -O o.zev", "Data Destroyed!: {dir}cut.stl\n"},
        {"IMPORT tool", "-T import.ttl p5.nc -X6 \"-D(0,0,-10,50,40,0)\" -O o.zev", named},
        {"machine model", "-M vice.mtl p.nc -X6 \"-D(0,0,-10,50,40,0)\" -O o.zev", named},
    };
    for (const auto& r : roles) {
        SCOPED_TRACE(r.role);
        DemoJob job;
        job.write("cut.stl", cut);
        job.write("import.ttl", job.file("demo.ttl") + "MAGAZINE 5 IMPORT \"cut.stl\", 0, 0, 1, 6\nLENGTH 60\n");
        std::string p5 = job.file("p.nc");
        job.write("p5.nc", p5.replace(p5.find("T1 M6"), 5, "T5 M6"));
        job.write("vice.mtl", job.file("demo.mtl") + "\nVICE MODEL = cut.stl\n");
        EXPECT_EQ(job.run(r.args), 2);
        EXPECT_EQ(job.err, expand(r.said, job));
        EXPECT_FALSE(job.exists("o.zev"));
    }
}
