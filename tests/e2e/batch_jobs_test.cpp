// velmor-batch as a process: command-line jobs, scripts with every keyword that works without a
// window, the hold after an alarm, conversions and the failure exits.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string DATA = std::string(VELMOR_TEST_DATA) + "/batch/";

struct Job {
    std::string dir;
    int status = -1;
    std::string err;

    Job()
    {
        char tmpl[] = "/tmp/velmor-e2e-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        copy("velmor.ini");
        copy("velmor5000.mes");
        mkdir_tmp();
    }
    ~Job() { std::system(("rm -rf " + dir).c_str()); }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    void copy(const char* name) { write(name, read(DATA + name)); }
    void mkdir_tmp() { std::system(("mkdir -p " + dir + "tmp").c_str()); }
    static std::string read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string file(const std::string& name) const { return read(dir + name); }
    bool exists(const std::string& name) const { return access((dir + name).c_str(), F_OK) == 0; }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir + name, std::ios::binary) << text;
    }
    // Runs the program in the job's folder with TMPDIR inside it.
    int run(const std::string& args)
    {
        std::string cmd = "cd " + dir + " && TMPDIR=" + dir + "tmp " + VELMOR_BATCH_EXE + " " +
                          args + " >out.txt 2>err.txt";
        int rc = std::system(cmd.c_str());
        status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        err = file("err.txt");
        return status;
    }
    bool temp_folder_empty() const
    {
        DIR* d = opendir((dir + "tmp").c_str());
        int n = 0;
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
        return n == 0;
    }
};

// The definitions and a program of the fixture folder, as script lines.
std::string defs_lines()
{
    return "LOAD_TTL " + DATA + "tools.ttl\nLOAD_CTL " + DATA + "mill.ctl\nLOAD_MTL " + DATA +
           "mill.mtl\n";
}

const char BOX[] = "-D \"(0,0,-10,50,40,0)\"";

// The same definitions as command-line options.
std::string defs_args()
{
    return "-T " + DATA + "tools.ttl -C " + DATA + "mill.ctl -M " + DATA + "mill.mtl ";
}

}  // namespace

TEST(BatchJobs, CommandLineCutSavesTheStock)
{
    Job job;
    ASSERT_EQ(job.run(defs_args() + DATA + "slot.nc -X6 " + BOX + " -O cut.zev"), 0) << job.err;
    Job box;
    ASSERT_EQ(box.run(std::string(BOX) + " -O box.zev"), 0) << box.err;
    std::string cut = job.file("cut.zev"), uncut = box.file("box.zev");
    ASSERT_GT(cut.size(), 152u);
    EXPECT_EQ(cut.substr(0, 5), "V1.0M");
    EXPECT_TRUE(cut != uncut);
    // -X5 keeps the program open in the window program; the batch program ends all the same.
    Job x5;
    EXPECT_EQ(x5.run(defs_args() + DATA + "slot.nc -X5 " + BOX + " -O cut.zev"), 0) << x5.err;
    EXPECT_TRUE(x5.file("cut.zev") == cut);
}

TEST(BatchJobs, ConversionsAndCompressedRoundTrip)
{
    Job job;
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    ASSERT_EQ(job.run("box.zev -O box.stl"), 0) << job.err;
    EXPECT_EQ(job.file("box.stl"), Job::read(DATA + "box_golden.stl"));
    ASSERT_EQ(job.run("box.zev -O box.stl,b"), 0) << job.err;
    EXPECT_EQ(job.file("box.stl").size(), 84u + 12u * 50u);
    ASSERT_EQ(job.run("box.zev -O box.dmez"), 0) << job.err;
    EXPECT_EQ(uint8_t(job.file("box.dmez")[0]), 0x0A);
    ASSERT_EQ(job.run("box.dmez -O back.zev"), 0) << job.err;
    EXPECT_TRUE(job.file("back.zev") == job.file("box.zev"));
    EXPECT_TRUE(job.temp_folder_empty());
    // A compressed file under a plain suffix is recognised by its content.
    job.write("packed.zev", job.file("box.dmez"));
    ASSERT_EQ(job.run("packed.zev -O again.zev"), 0) << job.err;
    EXPECT_TRUE(job.file("again.zev") == job.file("box.zev"));
    EXPECT_TRUE(job.temp_folder_empty());
    // An STL stock is cast onto the grid: the box comes back as the same twelve triangles.
    job.write("cast.stl", Job::read(DATA + "box_golden.stl"));
    ASSERT_EQ(job.run("cast.stl -O recast.stl,b"), 0) << job.err;
    EXPECT_EQ(job.file("recast.stl").size(), 84u + 12u * 50u);
}

TEST(BatchJobs, ScriptWithTheKeywordsThatWorkHeadless)
{
    Job job;
    std::string script = "# every keyword that works without a window\n" + defs_lines() +
                         "SET_PITCH 1.0,0.5\n"
                         "SET_WORK_PITCH 1.0\n"
                         "SET_MOVE_PITCH 0.5\n"
                         "SET_INTERFERENCE_CHECK YNNN\n"
                         "SET_MACHINE_CHECK\n"
                         "select_ncdata \"" + DATA + "slot.nc\"\n"
                         "SAVE_WORK before\n"
                         "MINIMIZE_WINDOW\nMAXIMIZE_WINDOW\nRESTORE_WINDOW\nKEY M\n"
                         "SLEEP -1\n"
                         "CUT(REAL)\n"
                         "SAVE_WORK \"cut part.stl,b\"\n"
                         "SAVE_WORK cut.dmez\n"
                         "SAVE_WORK cut\n"
                         "SAVE_IMAGE picture\n"
                         "EXEC touch \"exec ran\"\n"
                         "UNDO\n"
                         "SAVE_WORK undone.zev\n"
                         "LOAD_WORK cut.dmez\n"
                         "SAVE_WORK reloaded.zev\n"
                         "KEY C\n"
                         "CUT(SKIP)\nCUT(RESULT) SILENT\n"
                         "EXIT\n"
                         "EXEC touch after-exit\n";
    job.write("job.mac", script);
    ASSERT_EQ(job.run(std::string("job.mac ") + BOX), 0) << job.err;
    EXPECT_TRUE(job.exists("cut part.stl"));
    EXPECT_TRUE(job.exists("cut.dmez"));
    EXPECT_TRUE(job.exists("exec ran"));
    EXPECT_FALSE(job.exists("after-exit"));
    std::string png = job.file("picture.PNG");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // UNDO steps back over the cut; the compressed stock reloads exactly.
    EXPECT_TRUE(job.file("undone.zev") == job.file("before.ZEV"));
    EXPECT_TRUE(job.file("cut.ZEV") != job.file("before.ZEV"));
    EXPECT_TRUE(job.file("reloaded.zev") == job.file("cut.ZEV"));
    std::string stl = job.file("cut part.stl");
    EXPECT_GT(stl.size(), 84u);
    EXPECT_TRUE(job.temp_folder_empty());
}

TEST(BatchJobs, KeywordsOfLaterFeaturesSayNotAvailableAndFailTheJob)
{
    const char* const lines[] = {"VERIFY", "VERIFY SILENT", "SELECT_BASIC_MODEL base.stl",
                                 "KEY F5"};
    for (const char* line : lines) {
        Job job;
        job.write("job.mac", defs_lines() + line + "\nSAVE_WORK after\nEXIT\n");
        EXPECT_EQ(job.run(std::string("job.mac ") + BOX), 2) << line;
        EXPECT_NE(job.err.find("not available"), std::string::npos) << line << job.err;
        EXPECT_TRUE(job.exists("after.ZEV")) << line;
    }
}

TEST(BatchJobs, HoldAfterAnAlarmEndsTheScriptUnlessContinueFollows)
{
    std::string cut = defs_lines() + "SELECT_NCDATA " + DATA + "rapid.nc\nCUT(REAL)\n";
    Job held;
    held.write("job.mac", cut + "SAVE_WORK lost\nEXIT\n");
    EXPECT_EQ(held.run(std::string("job.mac ") + BOX), 3);
    EXPECT_FALSE(held.exists("lost.ZEV"));
    EXPECT_NE(held.err.find("job.mac line 6"), std::string::npos) << held.err;
    EXPECT_NE(held.err.find("alarm 1:"), std::string::npos) << held.err;
    EXPECT_NE(held.file("velmor.log").find("rapid.nc(6) - "), std::string::npos);
    EXPECT_NE(held.file("velmor.log").find("job.mac line 6"), std::string::npos);

    Job continued;
    continued.write("job.mac", cut + "continue\nSAVE_WORK kept\nEXIT\n");
    EXPECT_EQ(continued.run(std::string("job.mac ") + BOX), 0) << continued.err;
    EXPECT_TRUE(continued.exists("kept.ZEV"));
}

TEST(BatchJobs, FailureExits)
{
    struct Case {
        const char* what;
        std::string args;
        std::string script;   // written as job.mac when not empty
        const char* err;      // part of stderr
    };
    const Case cases[] = {
        {"missing NC file", "missing-part -X6 " + std::string(BOX) + " -O out.zev", "",
         "The NC data does not exist."},
        {"reversed box", "-D \"(50,0,0,0,40,10)\" -O out.zev", "",
         "The maximum and the minimum of X value are reversed."},
        {"empty box", "-D \"(0,0,0,50,40,0)\" -O out.zev", "", "reversed"},
        {"missing stock", "absent.zev -O out.stl", "", "The Work data does not exist."},
        {"plain content named DMEZ", "plain.dmez -O out.zev", "", "Broken Data?"},
        {"save into a missing folder", "", "SAVE_WORK no/such/folder/out.zev\nEXIT\n",
         "could not be written"},
        {"image into a missing folder", "", "SAVE_IMAGE no/such/folder/pic\nEXIT\n",
         "image could not be written"},
        {"missing definition file", "", "LOAD_TTL absent.ttl\nEXIT\n", "cannot be opened"},
        {"missing script", "absent.mac", "", "cannot be opened"},
        {"unknown option", "-Q", "", "unknown option"},
        {"damaged height-field stock", "stock.dmf -O out.zev", "", "Data Destroyed!"},
        {"damaged compressed stock", "damaged.dmez -O out.zev", "", "Data Destroyed!"},
        {"zero work pitch", "", "SET_WORK_PITCH 0\nEXIT\n", "work pitch must be above 0"},
        {"negative move pitch", "", "SET_PITCH 1.0,-1\nEXIT\n", "must not be below 0"},
        {"pen 17", "box.zev -O out.zev -XP 17C", "", "1 to 15"},
    };
    for (const Case& c : cases) {
        Job job;
        job.write("plain.dmez", "not compressed");
        job.write("stock.dmf", "not read");
        // The container header of a compressed file whose blocks are missing.
        job.write("damaged.dmez", std::string("\x0A\x51\xE5\xC0\x18\x00", 6) +
                                      std::string(18, '\0'));
        std::string args = c.args;
        if (!c.script.empty()) {
            job.write("job.mac", c.script);
            args = "job.mac " + std::string(BOX);
        }
        EXPECT_EQ(job.run(args), 2) << c.what << "\n" << job.err;
        EXPECT_NE(job.err.find(c.err), std::string::npos) << c.what << "\n" << job.err;
        EXPECT_TRUE(job.temp_folder_empty()) << c.what;
    }
}

TEST(BatchJobs, MissingNcFileIsLoggedAndEndsTheJob)
{
    Job job;
    EXPECT_EQ(job.run("missing-part -X6 " + std::string(BOX) + " -O out.zev"), 2);
    EXPECT_NE(job.file("velmor.log").find("missing-part - The NC data does not exist.\n"),
              std::string::npos);
    EXPECT_FALSE(job.exists("out.zev"));
}

TEST(BatchJobs, OverlongScriptLinesAreRefusedWhole)
{
    Job job;
    std::string line = "#" + std::string(520, 'x') + "\n";
    std::string tail_exec = "#" + std::string(510, 'y') + "EXEC touch tail-ran\n";
    job.write("job.mac", line + tail_exec + "SAVE_WORK after\nEXIT\n");
    EXPECT_EQ(job.run(std::string("job.mac ") + BOX), 2);
    EXPECT_FALSE(job.exists("tail-ran"));
    EXPECT_TRUE(job.exists("after.ZEV"));
    EXPECT_NE(job.err.find("line 2: the line is longer than 511 characters"), std::string::npos)
        << job.err;
}

TEST(BatchJobs, BatchOperationsOnAStock)
{
    Job job;
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    ASSERT_EQ(job.run("box.zev -O painted.zev -XP P"), 0) << job.err;
    ASSERT_EQ(job.run("painted.zev -O peeled.zev -XP C"), 0) << job.err;
    EXPECT_TRUE(job.file("painted.zev") != job.file("box.zev"));
    EXPECT_TRUE(job.file("peeled.zev") == job.file("box.zev"));
    ASSERT_EQ(job.run("box.zev -O pens.zev -XP AC"), 0) << job.err;
    EXPECT_TRUE(job.file("pens.zev") == job.file("box.zev"));
    ASSERT_EQ(job.run("box.zev -O moved.zev -XM \"(5,0,0)\""), 0) << job.err;
    EXPECT_TRUE(job.file("moved.zev") != job.file("box.zev"));
    // A paint request without a stock is withdrawn: nothing to do.
    EXPECT_EQ(job.run("-XP P -O o.zev"), 2);
    EXPECT_NE(job.err.find("nothing to do"), std::string::npos) << job.err;
}

TEST(BatchJobs, StopSignalEndsAScriptBetweenLines)
{
    Job job;
    job.write("job.mac", "EXEC sh -c \"kill -TERM $PPID\"\nSAVE_WORK not-written\nEXIT\n");
    EXPECT_EQ(job.run(std::string("job.mac ") + BOX), 4) << job.err;
    EXPECT_FALSE(job.exists("not-written.ZEV"));
    EXPECT_NE(job.err.find("stop request"), std::string::npos) << job.err;
}
