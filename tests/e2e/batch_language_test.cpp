// The batch program without its message file speaks Japanese: every line it writes on stderr
// (and its usage) for a table of jobs that fail, are refused, warn or end on an alarm holds
// Japanese and no English word beside the names given, codes and numbers.
#include "batch_job.h"
#include "lang_words.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A job run by a copy of the program in the job's folder, where no message file lies: the
// program then looks for it in vain there and beside itself.
struct JapaneseJob : Job {
    JapaneseJob()
    {
        std::remove((dir + "velmor5000.mes").c_str());
        std::system(("cp " + std::string(VELMOR_BATCH_EXE) + " " + dir + "velmor-batch").c_str());
    }
    int run_here(const std::string& args)
    {
        const std::string cmd = "cd " + dir + " && TMPDIR=" + dir + "tmp ./velmor-batch " + args +
                                " >out.txt 2>err.txt";
        const int rc = std::system(cmd.c_str());
        status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        err = file("err.txt");
        return status;
    }
};

// Every line of text that is not Japanese, with the first reason.
std::vector<std::string> lines_not_japanese(const std::string& text, const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> why = not_japanese(line, names);
        if (!line.empty() && !why.empty())
            out.push_back(line + "  [" + why[0] + "]");
    }
    return out;
}

}  // namespace

TEST(BatchLanguage, EveryLineOnStderrIsJapaneseWithoutTheMessageFile)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string args;
        std::string script;  // job.mac when not empty
        int status;
        void (*prepare)(JapaneseJob& job) = nullptr;
    };
    const std::string defs = defs_args();
    // Names no path holds, and a folder that makes the run log's path too long.
    const std::string v300(300, 'v'), i250(250, 'i');
    const Case cases[] = {
        {"unknown option", "-Q", "", 2},
        {"bad cylinder", "-DZ \"(0,0,0,0,1,0)\"", "", 2},
        {"withdrawn cut", "-X6 -O o.zev", "", 2},
        {"nothing to do", "-T tools.ttl", "", 2},
        {"missing stock", "absent.zev -O o.stl", "", 2},
        {"missing NC file", defs + "absent.nc -X6 " + BOX, "", 2},
        {"script lines", defs + BOX,
         "LOAD_WORKS s1.zev\nEXECUTE touch started\nSAVE_WROK o.zev\nKEY F1\nSET_PITCH 0\nSLEEP\n"
         "LOAD_TTL absent.ttl\nSET_PITCH 0.5,inf\nSET_INTERFERENCE_CHECKX YYYY\nKEYX foo\nKEY Q\nCUT(REAL)\n"
         "\0CUT(REAL)\n"s,
         2},
        {"an option where a file belongs", "warn.nc -X6 -O \"-D(0,0,-10,50,40,0)\"", "", 2},
        {"a tool size below zero", "-T neg.ttl warn.nc -X6 " + std::string(BOX), "", 2},
        {"a pitch of the settings replaced", "-I nan.ini " + defs + "warn.nc -X6 " + BOX, "", 0},
        {"data error", defs + "-V6 arc.nc", "", 0},
        {"finding in the data", defs + "warn.nc -X6 " + BOX, "", 0},
        {"a model name beyond the path limit", "-M long.mtl warn.nc -X6 " + std::string(BOX), "", 2},
        {"a settings file beyond the path limit", "-I " + i250 + ".ini warn.nc -X6 " + BOX, "", 2},
        {"a run log beyond the path limit", "-I log.ini " + defs + "warn.nc -X6 " + BOX, "", 0},
        {"a missing temporary folder", "s.dmez -O s.stl", "", 2,
         [](JapaneseJob& job) {
             ASSERT_EQ(job.run_here(std::string(BOX) + " -O s.dmez"), 0) << job.err;
             ASSERT_EQ(rmdir((job.dir + "tmp").c_str()), 0);
         }},
        {"a margin that is no number", "-K b.stl -XD +nanH -O o.zev", "", 2},
        {"a mirror plane that is no number", "-K b.stl,MXnan -XD +0.1H -O o.zev", "", 2},
        {"a move beyond the range", std::string(BOX) + " -XM \"(200000,0,0)\" -O o.zev", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JapaneseJob job;
        job.write("arc.nc", "%\nO0004\nG90 G54\nT1 M06\nG00 X0. Y0. Z5.\nG01 Z-1. F100\n"
                            "G02 X10. Y0. I1. J0.\nM30\n%\n");
        job.write("warn.nc", "%\nG90 G54\nT1 M06\nG00 X10. Y10. Z5.\nG01 Z-1. F-5\nX20. F100\nM30\n%\n");
        job.write("neg.ttl", "MAGAZINE 1 FLAT -10, 30\nLENGTH 80\nI 1\n");
        job.write("nan.ini", "[Define]\nPITCH(MOVE)=nan\n");
        job.write("long.mtl", "VICE MODEL = " + v300 + ".stl\n");
        job.write(i250 + ".ini", job.file("velmor.ini"));
        job.write("log.ini", "[OUTPUTdata]\nTarget_LOGdir=" + i250 + "\n");
        mkdir((job.dir + i250).c_str(), 0777);
        if (c.prepare)
            c.prepare(job);
        if (::testing::Test::HasFatalFailure())
            return;
        std::string args = c.args;
        if (!c.script.empty()) {
            job.write("job.mac", c.script);
            args = "job.mac " + args;
        }
        EXPECT_EQ(job.run_here(args), c.status) << job.err;
        EXPECT_NE(job.err, "");
        const std::vector<std::string> names = {job.dir, "velmor-batch", "job.mac", "absent.zev", "absent.nc",
                                                "absent.ttl", "arc.nc", "warn.nc", "o.zev", "o.stl",
                                                "SAVE_WROK", "s1.zev", "tools.ttl", DATA, "neg.ttl",
                                                "nan.ini [Define] PITCH(MOVE)=nan", v300 + ".stl",
                                                i250 + ".ini", i250 + "/velmor.log", "s.dmez",
                                                std::string(std::getenv("XDG_CONFIG_HOME")) + "/velmor/", BIN,
                                                "tmp/", "atc.ttl", "hanuc.ctl", "oguma.mtl", "+nanH", "MXnan",
                                                // The alarm's Japanese text as it stands.
                                                "G02/G03 IJK Error"};
        for (const std::string& line : lines_not_japanese(job.err, names))
            ADD_FAILURE() << c.what << ": " << line;
    }
    // The usage.
    JapaneseJob job;
    EXPECT_EQ(job.run_here("--help"), 0);
    const std::string usage = job.file("out.txt");
    EXPECT_NE(usage.find("velmor-batch"), std::string::npos);
    for (const std::string& line : lines_not_japanese(usage, {"velmor-batch", "(x1,y1,z1,x2,y2,z2)", "nC", "b2"}))
        ADD_FAILURE() << "usage: " << line;
}
