// Every file velmor-batch reads, in every bad form a careless user or an attacker gives it: a FIFO
// (whose open waits for a writer), a device (/dev/zero reads without end), an empty file, one cut
// short, one of garbage, a missing one and one the user has no right to read. None hangs the job,
// none is passed over in silence: the job ends with status 2 before anything is cut or written,
// says which file and why, and every file it was given stays as it was.
#include <gtest/gtest.h>

#include "batch_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Seconds a job may take before it counts as hung (it then ends with 137): far beyond what any of
// these jobs needs on a loaded machine.
const int LIMIT = 60;

enum Form { FIFO, DEVICE, EMPTY, SHORT, GARBAGE, MISSING, UNREADABLE };

const char* form_name(Form f)
{
    static const char* const names[] = {"FIFO", "device", "empty", "cut short", "garbage", "missing", "unreadable"};
    return names[f];
}

// A binary STL that announces two facets and holds them.
std::string stl_bytes()
{
    std::string facet(50, '\0');
    const float v[12] = {0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 0};
    std::memcpy(facet.data(), v, sizeof v);
    std::string head(80, ' ');
    const uint32_t two = 2;
    head.append(reinterpret_cast<const char*>(&two), 4);
    return head + facet + facet;
}

// The same two facets as an ASCII file: cut short, it ends before its "endsolid".
std::string ascii_stl_bytes()
{
    const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\n"
                              "vertex 0 10 0\nendloop\nendfacet\n";
    return "solid two\n" + facet + facet + "endsolid two\n";
}

// One role of a file: how the job names it and what a sound file of it holds.
struct Role {
    const char* what;
    const char* name;      // the bad file's name in the job's folder
    std::string args;      // {BOX} stands for the box stock
    std::string setup;     // a definition file that names it, written as setup_name
    const char* setup_name;
    std::string sound;     // the bytes of a sound file of the role (for cut short and unreadable);
                           // STOCK_MADE: a stock the program makes
};

const char STOCK_MADE[] = "(a stock the program makes)";

struct Row {
    const Role* role;
    Form form;
    std::string said;  // a whole line of stderr ({dir}, {cfg}, {bin} stand for the folders); empty: not pinned
};

void make(const Job& job, const char* name, Form form, const std::string& sound)
{
    const std::string path = job.dir + name;
    switch (form) {
    case FIFO:
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
        break;
    case DEVICE:
        ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        break;
    case EMPTY:
        job.write(name, "");
        break;
    case SHORT:
        job.write(name, sound.substr(0, sound.size() * 2 / 3));
        break;
    case GARBAGE:
        job.write(name, "# nothing here is what the name promises, only words in a file\n");
        break;
    case MISSING:
        break;
    case UNREADABLE:
        job.write(name, sound);
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
        break;
    }
}

// What the file is on the disk: its kind and bytes, to see that the job left it alone.
std::string state_of(const Job& job, const char* name)
{
    struct stat st;
    if (lstat((job.dir + name).c_str(), &st) != 0)
        return "none";
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISLNK(st.st_mode))
        return "link";
    return "file " + std::to_string(st.st_mode & 0777) + " " + Job::read(job.dir + name);
}

void run_row(const Row& row)
{
    const Role& role = *row.role;
    SCOPED_TRACE(std::string(role.what) + ", " + form_name(row.form));
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    // An older stock where the job would save: it must come out byte for byte.
    job.write("o.zev", "an older stock");
    if (!role.setup.empty())
        job.write(role.setup_name, role.setup);
    std::string sound = role.sound;
    if (sound == STOCK_MADE) {
        ASSERT_EQ(job.run(std::string(BOX) + " -O made.zev"), 0) << job.err;
        sound = job.file("made.zev");
        std::remove((job.dir + "velmor.log").c_str());
    }
    make(job, role.name, row.form, sound);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string before = state_of(job, role.name);
    std::string args = role.args;
    if (args.find("{BOX}") != std::string::npos)
        args.replace(args.find("{BOX}"), 5, BOX);
    EXPECT_EQ(job.run_limited(args, LIMIT, row.form == UNREADABLE), 2) << args << "\n" << job.err;
    if (!row.said.empty()) {
        const std::string said = expand(row.said, job) + "\n";
        EXPECT_NE(job.err.find(said), std::string::npos) << "wanted: " << said << "stderr:\n" << job.err;
    }
    EXPECT_EQ(job.file("o.zev"), "an older stock");
    EXPECT_FALSE(job.exists("length.txt"));
    EXPECT_EQ(state_of(job, role.name), before);
    // Nothing ran: a run names its program in the run log.
    EXPECT_EQ(job.file("velmor.log").find("part.nc"), std::string::npos) << job.file("velmor.log");
    EXPECT_TRUE(job.temp_folder_empty());
}

const std::string CUT = " part.nc -X6 {BOX} -O o.zev";
const std::string TOOLS = "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\nI 1\n";

const Role SETTINGS{"settings", "bad.ini", "-I bad.ini" + CUT, "", "", "[Table]\nTOOL_TABLE=tools.ttl\n"};
const Role COLOURS{"colours", "bad.ctc", "-IC bad.ctc" + CUT, "", "", "WORK COLOR=(1,2,3)\n"};
const Role TOOL_TABLE{"tool table", "bad.ttl", "-T bad.ttl" + CUT, "", "", TOOLS};
const Role CONTROLLER{"controller", "bad.ctl", "-C bad.ctl" + CUT, "", "", "UNIT = 1/1000\n"};
const Role MACHINE{"machine", "bad.mtl", "-M bad.mtl" + CUT, "", "", "NAME=M\n"};
const Role ARBOR_LIST{"arbor list", "bad.atl", "-T t.ttl" + CUT, "ATL bad.atl\n" + TOOLS, "t.ttl",
                      "ARBOR 40, 50\n"};
const Role MACHINE_MODEL{"machine model", "bad.stl", "-M m.mtl" + CUT, "VICE MODEL = bad.stl\n", "m.mtl",
                         stl_bytes()};
const Role TOOL_MODEL{"tool model", "bad.stl", "-T t.ttl" + CUT,
                      "MAGAZINE 1 IMPORT \"bad.stl\", 0, 0, 0, 10\nLENGTH 80\nI 1\n", "t.ttl", stl_bytes()};
const Role TOOL_OUTLINE{"tool outline", "bad.dxf", "-T t.ttl" + CUT,
                        "MAGAZINE 1 IMPORT-TOOL \"bad.dxf\"\nLENGTH 80\nI 1\n", "t.ttl",
                        Job::read(std::string(VELMOR_TEST_DATA) + "/tools/outline.dxf")};
const Role MACHINE_MODEL_ASCII{"machine model (ASCII)", "bad.stl", "-M m.mtl" + CUT, "VICE MODEL = bad.stl\n",
                               "m.mtl", ascii_stl_bytes()};
const Role TOOL_MODEL_ASCII{"tool model (ASCII)", "bad.stl", "-T t.ttl" + CUT,
                            "MAGAZINE 1 IMPORT \"bad.stl\", 0, 0, 0, 10\nLENGTH 80\nI 1\n", "t.ttl",
                            ascii_stl_bytes()};
const Role STOCK{"stock", "bad.zev", "bad.zev part.nc -X6 -O o.zev", "", "", STOCK_MADE};
const Role STL_STOCK{"STL stock", "bad.stl", "bad.stl part.nc -X6 -O o.zev", "", "", ascii_stl_bytes()};
const Role SCRIPT{"script", "bad.mac", "bad.mac {BOX}", "", "", "SELECT_NCDATA part.nc\nCUT(REAL)\nEXIT\n"};
const Role NC{"NC program", "bad.nc", "bad.nc -X6 {BOX} -O o.zev", "", "", "G90\n"};

}  // namespace

TEST(BatchInputs, DefinitionFilesInEveryBadForm)
{
    const std::string nr = "The definition file is not a regular file.: ";
    const std::string no = "The definition file cannot be opened.: ";
    const Row rows[] = {
        {&SETTINGS, FIFO, "The settings file is not a regular file.: bad.ini (looked for: {dir}bad.ini, {cfg}bad.ini, {bin}bad.ini)"},
        {&SETTINGS, DEVICE, "The settings file is not a regular file.: bad.ini (looked for: {dir}bad.ini, {cfg}bad.ini, {bin}bad.ini)"},
        {&SETTINGS, MISSING, "The settings file cannot be opened.: bad.ini (looked for: {dir}bad.ini, {cfg}bad.ini, {bin}bad.ini)"},
        {&SETTINGS, UNREADABLE, "The settings file cannot be opened.: bad.ini (looked for: {dir}bad.ini, {cfg}bad.ini, {bin}bad.ini)"},
        {&COLOURS, FIFO, "The colour file is not a regular file.: bad.ctc (looked for: {dir}bad.ctc)"},
        {&COLOURS, DEVICE, "The colour file is not a regular file.: bad.ctc (looked for: {dir}bad.ctc)"},
        {&COLOURS, MISSING, "The colour file cannot be opened.: bad.ctc (looked for: {dir}bad.ctc)"},
        {&COLOURS, UNREADABLE, "The colour file cannot be opened.: bad.ctc (looked for: {dir}bad.ctc)"},
        {&TOOL_TABLE, FIFO, nr + "bad.ttl (looked for: {dir}bad.ttl, {bin}bad.ttl)"},
        {&TOOL_TABLE, DEVICE, nr + "bad.ttl (looked for: {dir}bad.ttl, {bin}bad.ttl)"},
        {&TOOL_TABLE, MISSING, no + "bad.ttl (looked for: {dir}bad.ttl, {bin}bad.ttl)"},
        {&TOOL_TABLE, UNREADABLE, no + "bad.ttl (looked for: {dir}bad.ttl, {bin}bad.ttl)"},
        {&CONTROLLER, FIFO, nr + "bad.ctl (looked for: {dir}bad.ctl, {bin}bad.ctl)"},
        {&CONTROLLER, DEVICE, nr + "bad.ctl (looked for: {dir}bad.ctl, {bin}bad.ctl)"},
        {&CONTROLLER, MISSING, no + "bad.ctl (looked for: {dir}bad.ctl, {bin}bad.ctl)"},
        {&CONTROLLER, UNREADABLE, no + "bad.ctl (looked for: {dir}bad.ctl, {bin}bad.ctl)"},
        {&MACHINE, FIFO, nr + "bad.mtl (looked for: {dir}bad.mtl, {bin}bad.mtl)"},
        {&MACHINE, DEVICE, nr + "bad.mtl (looked for: {dir}bad.mtl, {bin}bad.mtl)"},
        {&MACHINE, MISSING, no + "bad.mtl (looked for: {dir}bad.mtl, {bin}bad.mtl)"},
        {&MACHINE, UNREADABLE, no + "bad.mtl (looked for: {dir}bad.mtl, {bin}bad.mtl)"},
    };
    for (const Row& row : rows)
        run_row(row);
}

TEST(BatchInputs, FilesTheDefinitionsNameInEveryBadForm)
{
    const std::string nr = "The file is not a regular file.: ";
    const std::string no = "The file does not exist or cannot be read!: ";
    const std::string damaged = "Data Destroyed!: ";
    const Row rows[] = {
        {&ARBOR_LIST, FIFO, nr + "bad.atl (looked for: {dir}bad.atl)"},
        {&ARBOR_LIST, DEVICE, nr + "bad.atl (looked for: {dir}bad.atl)"},
        {&ARBOR_LIST, EMPTY, damaged + "bad.atl (looked for: {dir}bad.atl)"},
        {&ARBOR_LIST, GARBAGE, damaged + "bad.atl (looked for: {dir}bad.atl)"},
        {&ARBOR_LIST, MISSING, no + "bad.atl (looked for: {dir}bad.atl)"},
        {&ARBOR_LIST, UNREADABLE, no + "bad.atl (looked for: {dir}bad.atl)"},
        {&MACHINE_MODEL, FIFO, nr + "bad.stl (looked for: {dir}bad.stl)"},
        {&MACHINE_MODEL, DEVICE, nr + "bad.stl (looked for: {dir}bad.stl)"},
        {&MACHINE_MODEL, EMPTY, damaged + "bad.stl (looked for: {dir}bad.stl)"},
        {&MACHINE_MODEL, SHORT, damaged + "bad.stl (looked for: {dir}bad.stl)"},
        {&MACHINE_MODEL, GARBAGE, damaged + "bad.stl (looked for: {dir}bad.stl)"},
        {&MACHINE_MODEL, MISSING, no + "bad.stl (looked for: {dir}bad.stl)"},
        {&MACHINE_MODEL, UNREADABLE, no + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_MODEL, FIFO, nr + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_MODEL, DEVICE, nr + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_MODEL, EMPTY, damaged + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_MODEL, SHORT, damaged + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_MODEL, GARBAGE, damaged + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_MODEL, MISSING, no + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_MODEL, UNREADABLE, no + "bad.stl (looked for: {dir}bad.stl)"},
        {&MACHINE_MODEL_ASCII, SHORT, damaged + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_MODEL_ASCII, SHORT, damaged + "bad.stl (looked for: {dir}bad.stl)"},
        {&TOOL_OUTLINE, FIFO, nr + "bad.dxf (looked for: {dir}bad.dxf)"},
        {&TOOL_OUTLINE, DEVICE, nr + "bad.dxf (looked for: {dir}bad.dxf)"},
        {&TOOL_OUTLINE, EMPTY, damaged + "bad.dxf (looked for: {dir}bad.dxf)"},
        {&TOOL_OUTLINE, SHORT, damaged + "bad.dxf (looked for: {dir}bad.dxf)"},
        {&TOOL_OUTLINE, GARBAGE, damaged + "bad.dxf (looked for: {dir}bad.dxf)"},
        {&TOOL_OUTLINE, MISSING, no + "bad.dxf (looked for: {dir}bad.dxf)"},
        {&TOOL_OUTLINE, UNREADABLE, no + "bad.dxf (looked for: {dir}bad.dxf)"},
    };
    for (const Row& row : rows)
        run_row(row);
}

TEST(BatchInputs, StocksScriptsAndProgramsInEveryBadForm)
{
    // The texts of an unreadable stock or program belong to their readers (not pinned here).
    const Row rows[] = {
        {&STOCK, FIFO, "The Work data is not a regular file.: bad.zev"},
        {&STOCK, DEVICE, "The Work data is not a regular file.: bad.zev"},
        {&STOCK, EMPTY, "Data error: {dir}bad.zev - Data Destroyed!"},
        {&STOCK, SHORT, "Data error: {dir}bad.zev - Data Destroyed!"},
        {&STOCK, GARBAGE, "Data error: {dir}bad.zev - Data Destroyed!"},
        {&STOCK, MISSING, "The Work data does not exist.: bad.zev"},
        {&STOCK, UNREADABLE, ""},
        {&STL_STOCK, SHORT, "Data error: {dir}bad.stl - Data Destroyed!"},
        {&SCRIPT, FIFO, "The script is not a regular file.: bad.mac"},
        {&SCRIPT, DEVICE, "The script is not a regular file.: bad.mac"},
        {&SCRIPT, MISSING, "The script cannot be opened.: bad.mac"},
        {&SCRIPT, UNREADABLE, "The script cannot be opened.: bad.mac"},
        {&NC, FIFO, "bad.nc - The NC data is not a regular file."},
        {&NC, DEVICE, "bad.nc - The NC data is not a regular file."},
        {&NC, MISSING, "bad.nc - The NC data does not exist."},
        {&NC, UNREADABLE, ""},
    };
    for (const Row& row : rows)
        run_row(row);
}

TEST(BatchInputs, ASettingsFileOfTheStartFolderThatIsNoRegularFile)
{
    // Not named, but found first: refused rather than passed over for the program's own.
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    ASSERT_EQ(std::remove((job.dir + "velmor.ini").c_str()), 0);
    ASSERT_EQ(mkfifo((job.dir + "velmor.ini").c_str(), 0666), 0);
    EXPECT_EQ(job.run_limited("part.nc -X6 " + std::string(BOX) + " -O o.zev", LIMIT), 2) << job.err;
    EXPECT_NE(job.err.find(expand("The settings file is not a regular file.: velmor.ini (looked for: {dir}velmor.ini, "
                                  "{cfg}velmor.ini, {bin}velmor.ini)\n",
                                  job)),
              std::string::npos)
        << job.err;
    EXPECT_FALSE(job.exists("o.zev"));
}

TEST(BatchInputs, ReportsAndTheRunLogThatAreNoRegularFileAreNotWrittenAndSaid)
{
    // The job runs: only what cannot be written is left out, each said once. The settings that
    // come with the program write the tool-length report.
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    ASSERT_EQ(std::remove((job.dir + "velmor.ini").c_str()), 0);
    ASSERT_EQ(mkfifo((job.dir + "velmor.log").c_str(), 0666), 0);
    ASSERT_EQ(mkfifo((job.dir + "length.txt").c_str(), 0666), 0);
    job.run_limited("part.nc -X6 " + std::string(BOX) + " -O o.zev", LIMIT);
    EXPECT_NE(job.status, 137) << "the job hung";
    for (const char* name : {"velmor.log", "length.txt"}) {
        const std::string said = std::string(name) + ": Not a regular file: nothing is written to it.\n";
        const size_t at = job.err.find(said);
        EXPECT_TRUE(at == 0 || (at != std::string::npos && job.err[at - 1] == '\n')) << name << "\n" << job.err;
        EXPECT_EQ(job.err.find(said, at + 1), std::string::npos) << "said twice: " << name;
        struct stat st;
        ASSERT_EQ(lstat((job.dir + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
    }
    EXPECT_TRUE(job.exists("o.zev"));
}

TEST(BatchInputs, ImagesAndStocksAreNotSavedOverWhatIsNoRegularFile)
{
    // A save renames a new file over the old one: over a FIFO or a device (as root, /dev/null
    // itself) that would put a file in the place of something that is none.
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    ASSERT_EQ(mkfifo((job.dir + "pic.png").c_str(), 0666), 0);
    ASSERT_EQ(symlink("/dev/null", (job.dir + "null.zev").c_str()), 0);
    job.write("job.mac", "SELECT_NCDATA part.nc\nCUT(RESULT)\nCONTINUE\nSAVE_IMAGE pic.png\nSAVE_WORK null.zev\nEXIT\n");
    EXPECT_EQ(job.run_limited("job.mac " + std::string(BOX), 2 * LIMIT), 2) << job.err;
    struct stat st;
    ASSERT_EQ(lstat((job.dir + "pic.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat((job.dir + "null.zev").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(job.temp_folder_empty());
}

TEST(BatchInputs, LinesEndingInACrAloneAreLinesInEveryText)
{
    // Files of an old Mac editor: the settings, the definitions, the program and the script all
    // read as they do with LF or CR LF, and the job cuts the same stock.
    const std::string script = "SELECT_NCDATA part.nc\nCUT(REAL)\nCONTINUE\nSAVE_WORK cut.zev\nEXIT\n";
    std::string cuts[2];
    for (int cr = 0; cr < 2; ++cr) {
        SCOPED_TRACE(cr ? "CR" : "LF");
        Job job;
        job.write("part.nc", Job::read(DATA + "slot.nc"));
        job.write("job.mac", script);
        for (const char* name : {"velmor.ini", "tools.ttl", "mill.ctl", "mill.mtl", "part.nc", "job.mac"}) {
            std::string text = job.file(name);
            std::string lone;
            for (char c : text) {
                if (c != '\r')
                    lone += cr && c == '\n' ? '\r' : c;
            }
            job.write(name, lone);
        }
        EXPECT_EQ(job.run_limited("job.mac " + std::string(BOX), LIMIT), 0) << job.err;
        EXPECT_EQ(job.err, "");
        cuts[cr] = job.file("cut.zev");
    }
    EXPECT_FALSE(cuts[0].empty());
    EXPECT_TRUE(cuts[0] == cuts[1]) << "the CR files cut another stock";
}
