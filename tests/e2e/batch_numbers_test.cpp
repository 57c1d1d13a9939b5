// Numbers a file cannot mean, in every reader of a job: an outline's coordinate that is no number,
// a tool's or a holder's size below zero or beyond the range of numbers, a stock file placed far
// beyond any program's reach, a pitch that is none. The job refuses them with the file named and
// ends with status 2 before anything is cut or written; a pitch of the settings is replaced and
// said, and the job goes on.
#include <gtest/gtest.h>

#include "batch_job.h"

#include <cstring>
#include <string>

namespace {

const std::string NUMBERS_CUT = " slot.nc -X6 " + std::string(BOX) + " -O o.zev";

// The outline of the fixture folder (its lines ending in LF) with the first value of the group
// code in the entity (LINE or ARC) replaced.
std::string outline_with(const char* entity, const char* code, const std::string& value)
{
    std::string dxf;
    for (char c : Job::read(std::string(VELMOR_TEST_DATA) + "/tools/outline.dxf"))
        if (c != '\r')
            dxf += c;
    const size_t at = dxf.find(std::string("\n") + code + "\n", dxf.find(std::string("0\n") + entity + "\n"));
    const size_t from = at + std::strlen(code) + 2;
    return dxf.replace(from, dxf.find('\n', from) - from, value);
}

// The settings of the fixture folder with the move pitch given as value.
std::string settings_with_move_pitch(const Job& job, const std::string& value)
{
    std::string ini = job.file("velmor.ini");
    const std::string key = "PITCH(MOVE)=1.0";
    return ini.replace(ini.find(key), key.size(), "PITCH(MOVE)=" + value);
}

}  // namespace

TEST(BatchNumbers, DamagedValuesOfToolsAndOutlinesAreRefusedWithTheirFile)
{
    const std::string tools = "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n";
    const std::string value = "The file holds a size below zero or a number out of range.: {dir}";
    const struct {
        const char* what;
        std::string ttl;
        const char* file;  // a further file the table names
        std::string bytes;
        std::string said;
    } cases[] = {
        {"outline nan", "MAGAZINE 1 IMPORT-TOOL \"bad.dxf\"\nLENGTH 80\nI 1\n", "bad.dxf",
         outline_with("LINE", "10", "nan"), "Data Destroyed!: bad.dxf (looked for: {dir}bad.dxf)"},
        {"outline inf", "MAGAZINE 1 IMPORT-TOOL \"bad.dxf\"\nLENGTH 80\nI 1\n", "bad.dxf",
         outline_with("LINE", "21", "inf"), "Data Destroyed!: bad.dxf (looked for: {dir}bad.dxf)"},
        {"outline 1e400", "MAGAZINE 1 IMPORT-TOOL \"bad.dxf\"\nLENGTH 80\nI 1\n", "bad.dxf",
         outline_with("ARC", "40", "1e400"), "Data Destroyed!: bad.dxf (looked for: {dir}bad.dxf)"},
        {"outline abc", "MAGAZINE 1 IMPORT-TOOL \"bad.dxf\"\nLENGTH 80\nI 1\n", "bad.dxf",
         outline_with("ARC", "50", "abc"), "Data Destroyed!: bad.dxf (looked for: {dir}bad.dxf)"},
        {"outline empty", "MAGAZINE 1 IMPORT-TOOL \"bad.dxf\"\nLENGTH 80\nI 1\n", "bad.dxf",
         outline_with("LINE", "11", ""), "Data Destroyed!: bad.dxf (looked for: {dir}bad.dxf)"},
        {"FLAT -10", "MAGAZINE 1 FLAT -10, 30\nLENGTH 80\nI 1\n", "", "", value + "t.ttl, line 1"},
        {"a length below zero", tools + "MAGAZINE 2 BALL 6, 20\nLENGTH -70\nI 1\n", "", "", value + "t.ttl, line 4"},
        {"the table's ARBOR 1e400", "# holder\nARBOR 40, 1e400\n" + tools + "I 1\n", "", "", value + "t.ttl, line 2"},
        {"a tool's ARBOR 1e400", tools + "ARBOR 1e400, 50\nI 1\n", "", "", value + "t.ttl, line 3"},
        {"the arbor list's ARBOR 1e400", "ATL h.atl\n" + tools + "I 1\n", "h.atl", "# holder\nARBOR 40, 1e400\n",
         value + "h.atl, line 2"},
        {"the arbor list's ARBOR -40", tools + "ATL h.atl\nI 1\n", "h.atl", "ARBOR -40, 50\n", value + "h.atl, line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.copy("slot.nc");
        job.write("t.ttl", c.ttl);
        if (*c.file)
            job.write(c.file, c.bytes);
        EXPECT_EQ(job.run("-T t.ttl" + NUMBERS_CUT), 2) << job.err;
        EXPECT_NE(job.err.find(expand(c.said, job) + "\n"), std::string::npos) << job.err;
        EXPECT_FALSE(job.exists("o.zev"));
    }
    // The same files with the values as they were cut.
    Job job;
    job.copy("slot.nc");
    job.write("t.ttl", "MAGAZINE 1 IMPORT-TOOL \"good.dxf\"\nLENGTH 80\nATL h.atl\nI 1\n");
    job.write("good.dxf", Job::read(std::string(VELMOR_TEST_DATA) + "/tools/outline.dxf"));
    job.write("h.atl", "ARBOR 40, 50\n");
    EXPECT_EQ(job.run("-T t.ttl" + NUMBERS_CUT), 0) << job.err;
    EXPECT_EQ(job.err, "");
    EXPECT_TRUE(job.exists("o.zev"));
}

TEST(BatchNumbers, PitchesThatAreNoNumberAreSaidOrRefused)
{
    // In the settings: replaced by 1.0 and said; the job goes on and cuts as with 1.0.
    Job sound;
    sound.copy("slot.nc");
    ASSERT_EQ(sound.run(NUMBERS_CUT), 0) << sound.err;
    for (const char* pitch : {"nan", "inf", "-1"}) {
        SCOPED_TRACE(pitch);
        Job job;
        job.copy("slot.nc");
        job.write("velmor.ini", settings_with_move_pitch(job, pitch));
        EXPECT_EQ(job.run(NUMBERS_CUT), 0) << job.err;
        const std::string said = "The settings hold a pitch that cannot be used: another is used.: " + job.dir +
                                 "velmor.ini [Define] PITCH(MOVE)=" + pitch + " -> 1.0\n";
        EXPECT_EQ(job.err, said);
        EXPECT_NE(job.file("velmor.log").find("velmor.ini [Define] PITCH(MOVE)=" + std::string(pitch) + " -> 1.0"),
                  std::string::npos);
        EXPECT_EQ(job.file("o.zev"), sound.file("o.zev"));
    }
    // In a script: refused as a move pitch below 0 is, the script goes on with the pitches as
    // they were; a move pitch of 0 is one.
    for (const char* pitches : {"0.5,inf", "0.5,nan", "0.5,-1"}) {
        SCOPED_TRACE(pitches);
        Job job;
        job.copy("slot.nc");
        job.write("job.mac", std::string("SET_PITCH ") + pitches + "\nSELECT_NCDATA slot.nc\nCUT(REAL)\nSAVE_WORK o.zev\nEXIT\n");
        EXPECT_EQ(job.run("job.mac " + std::string(BOX)), 2) << job.err;
        EXPECT_EQ(job.err, "MAC: job.mac line 1: the move pitch must not be below 0 and must be finite\n");
        EXPECT_EQ(job.file("o.zev"), sound.file("o.zev"));
    }
    Job zero;
    zero.copy("slot.nc");
    zero.write("job.mac", "SET_PITCH 1.0,0\nSELECT_NCDATA slot.nc\nCUT(REAL)\nSAVE_WORK o.zev\nEXIT\n");
    EXPECT_EQ(zero.run("job.mac " + std::string(BOX)), 0) << zero.err;
    EXPECT_EQ(zero.err, "");
    EXPECT_TRUE(zero.exists("o.zev"));
}

// A stock file placed as far as a box is refused, with the range message and its name, in every
// role that loads one: converted, cut and loaded by a script.
TEST(BatchNumbers, StockFilesBeyondTheRangeAreRefusedWithTheirName)
{
    Job made;
    ASSERT_EQ(made.run(std::string(BOX) + " -O good.zev"), 0) << made.err;
    const std::string good = made.file("good.zev");
    auto placed = [&](size_t offset, double v) {
        std::string bytes = good;
        std::memcpy(bytes.data() + offset, &v, sizeof v);
        return bytes;
    };
    const std::string said = "Data size error: {dir}far.zev - The stock reaches beyond the range of 99999.9999: it "
                             "is not made.\n";
    const struct {
        const char* what;
        std::string bytes;
    } stocks[] = {
        {"corner at 200000", placed(128, 200000.0)},
        {"corner at 1e300", placed(136, 1e300)},
        {"placement at 200000", placed(12 + 72, 200000.0)},
        {"placement at -1e300", placed(12 + 80, -1e300)},
    };
    for (const auto& s : stocks) {
        for (const std::string& args : {std::string("far.zev -O c.zev"), std::string("far.zev slot.nc -X6 -O c.zev"),
                                        std::string("job.mac")}) {
            SCOPED_TRACE(std::string(s.what) + ": " + args);
            Job job;
            job.copy("slot.nc");
            job.write("far.zev", s.bytes);
            job.write("job.mac", "LOAD_WORK far.zev\nSAVE_WORK c.zev\nEXIT\n");
            EXPECT_EQ(job.run(args), 2) << job.err;
            EXPECT_NE(job.err.find(expand(said, job)), std::string::npos) << job.err;
            EXPECT_FALSE(job.exists("c.zev"));
        }
    }
    // Within the range it loads and saves as it was.
    Job job;
    job.write("near.zev", placed(12 + 72, 90000.0));
    EXPECT_EQ(job.run("near.zev -O c.zev"), 0) << job.err;
    EXPECT_EQ(job.file("c.zev"), job.file("near.zev"));
}
