// The cutting report, byte for byte: every template keyword from known check results, the
// fixed text without a template, the template's awkward lines, the report's name and mode, and
// a report of a program that the data check has just run over.
#include "sim_fixture.h"

#include "defs/util.h"
#include "nc/nc_check.h"
#include "nc/nc_time.h"
#include "plat/enc.h"
#include "sim/rep_verify.h"
#include "shell/cmd.h"
#include "shell/cmd_state.h"

namespace {

class RepVerifyTest : public SimRunTest {
protected:
    void SetUp() override
    {
        SimRunTest::SetUp();
        SimDefs d;
        d.ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\nMAGAZINE 2 BALL 6, 20\nLENGTH 70\n";
        load(d);
        g_product = 0;
        g_settings.naming_mode_verify = 1;
        g_settings.create_mode_verify = 0;
        std::strcpy(g_settings.verify_suffix, "txt");
        g_dir_verify[0] = 0;
        g_prog_dir[0] = 0;
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path("part.nc").c_str());
        put("part.nc", std::string(1234, 'x'));
    }
    void TearDown() override
    {
        std::memset(g_work_offsets, 0, sizeof g_work_offsets);
        SimRunTest::TearDown();
    }
    // Known results of a check: every value differs from the others.
    void results()
    {
        NcPathTotals& t = g_path_totals;
        t = NcPathTotals{};
        t.len_rapid = 100.4;
        t.len_feed = 50.5;
        t.len_g00 = 99.5;
        t.len_g01 = 51.2;
        t.time_rapid = 12.5;
        t.time_feed = 3599.4;
        t.time_g00 = 10.49;
        t.time_g01 = 360000.2;
        t.proc_count = 2;
        t.proc_tools[0] = 1;
        t.proc_times[0] = 61.6;
        t.proc_tools[1] = 123;
        t.proc_times[1] = 3600.0;
        g_check_minmax.mach_all = {{100.5, 20.0, 50.0}, {-1.25, 0.0, -3.0}};
        g_check_minmax.prog_all = {{90.5, 10.0, 40.0}, {-11.25, -10.0, -13.0}};
        g_check_minmax.mach_feed = {{80.0, 15.0, 2.0}, {5.0, 1.0, -3.0}};
        g_check_minmax.prog_feed = {{70.0, 5.0, -8.0}, {-5.0, -9.0, -13.0}};
        g_check_max_feed = 5000.9;
        g_check_max_cut_feed = 800.7;
        g_check_min_feed = 99.99;
        g_check_max_spindle = 12000.6;
        g_check_line_count = 42;
        std::memset(g_check_h_used, 0, sizeof g_check_h_used);
        std::memset(g_check_d_used, 0, sizeof g_check_d_used);
        g_check_h_used[1] = g_check_h_used[12] = g_check_h_used[999] = 1;
        std::memset(g_g_usage, 0, sizeof g_g_usage);
        for (int g : {0, 1, 17, 54, 56, 90, 199})
            g_g_usage[g] = 1;
        std::memset(g_m_usage, 0, sizeof g_m_usage);
        for (int m : {3, 6, 30})
            g_m_usage[m] = 1;
        std::memset(g_tool_used, 0, static_cast<size_t>(g_max_tool) + 1);
        g_tool_used[2] = g_tool_used[150] = 1;
        g_check_switches.rapid_feed_threshold = 999999999.0;
        g_machine_def.rapid[0] = 20000.9f;
        g_machine_def.rapid[1] = 15000.0f;
        g_machine_def.rapid[2] = 8000.0f;
        std::memset(g_work_offsets, 0, sizeof g_work_offsets);
        const double shift[5] = {1.0, 2.0, 3.0, 0.0, 0.0};
        const double g54[5] = {-100.25, 50.5, 0.0, 0.0, 90.0};
        const double g59[5] = {6.0, 0.0, 0.0, 0.0, 0.0};
        const double p1[5] = {7.0, 0.0, 0.0, 0.0, 0.0};
        std::memcpy(g_work_offsets[0], shift, sizeof shift);
        std::memcpy(g_work_offsets[1], g54, sizeof g54);
        std::memcpy(g_work_offsets[6], g59, sizeof g59);
        std::memcpy(g_work_offsets[7], p1, sizeof p1);
        std::strcpy(g_ttl_path, "a.ttl");
        std::strcpy(g_ctl_path, "b.ctl");
        std::strcpy(g_mtl_path, "c.mtl");
    }
    // The report of a template given as text.
    std::string report(const std::string& tpl)
    {
        put("verify_form.def", tpl);
        std::string name;
        EXPECT_TRUE(rep_write_verify_report(&name));
        EXPECT_EQ(name, "verify.txt");
        return get("verify.txt");
    }
    std::string nc() const { return std::string(g_nc_path); }
};

const char k_g54[] = "( -100.250,   50.500,    0.000,    0.000,   90.000)";
const char k_shift[] = "(    1.000,    2.000,    3.000,    0.000,    0.000)";
const char k_g59[] = "(    6.000,    0.000,    0.000,    0.000,    0.000)";
const char k_p1[] = "(    7.000,    0.000,    0.000,    0.000,    0.000)";

TEST_F(RepVerifyTest, EveryKeywordOfTheTemplate)
{
    results();
    const std::string tpl =
        "Rapid=$LENRmm\n"
        "$LENF|$LEN1|$LEN2|$LEN\n"
        "$TIMER|$TIMEF|$TIME1|$TIME2|$TIME\n"
        "$TIMR|$TIMF|$TIM1|$TIM2|$TIM\n"
        "D:$DCODE H:$HCODE T:$TCODE\n"
        "G:$GCODEW/$GCODE M:$MCODE\n"
        "[$MAXX2W][$MAXY2E][$MAXZ2][$MAXXW][$MAXYE][$MAXZ][$MAXS]\n"
        "[$MINX2W][$MINY2E][$MINZ2][$MINXW][$MINYE][$MINZ]\n"
        "[$MAXF2][$MAXF][$MINF][$RAPIDFEEDRATE][$RAPIDFX][$RAPIDFY][$RAPIDFZ]\n"
        "$NC;$TTL;$CTL;$MTL;$SIZE;$LINES;$VOLUME\n"
        "$EXOFS|$G54|$G59;$G53x|$WK7;$WK201|$WK-1|\n"
        "100%$ and $FOO\n";
    const std::string want =
        "Rapid=    100mm\n"
        "     51|    100|     51|    151\n"
        "     13|   3599|     10| 360000| 360010\n"
        " 00:00:13| 00:59:59| 00:00:10| 100:00:00| 100:00:10\n"
        "D:None H:01,12,999 T:02,150\n"
        "G:54,56/00,01,17,90,199 M:03,06,30\n"
        "[   70.000][   13.000][    2.000][   90.500][   18.000][   50.000][   12000]\n"
        "[   -5.000][   -1.000][   -3.000][  -11.250][   -2.000][   -3.000]\n"
        "[    800][   5000][     99][NO][  20000][  15000][   8000]\n" +
        nc() + ";a.ttl;b.ctl;c.mtl;     1234;      42;0.000\n" + k_shift + "|" + k_g54 + k_g59 + "|" +
        k_p1 + "1|K-1|\n" + "100%and OO\n";
    EXPECT_EQ(report(tpl), want);
    // An NC file that cannot be opened has no size to write.
    fs::remove(dir_ / "part.nc");
    EXPECT_EQ(report("[$SIZE]\n"), "[]\n");
}

TEST_F(RepVerifyTest, ProcessTableTakesItsFormFromTheLineBefore)
{
    results();
    const std::string tpl = "No.,Tool,Time\n$EP_INFO\nNo. | Tool | Time\n$EP_INFO\n$EP_INFO";
    EXPECT_EQ(report(tpl), "No.,Tool,Time\n"
                           "1,T01,00:01:02\n2,T123,01:00:00\n\n"
                           "No. | Tool | Time\n"
                           "  1 | T01  | 00:01:02\n  2 | T123 | 01:00:00\n\n"
                           "  1 | T01  | 00:01:02\n  2 | T123 | 01:00:00\n\n");
}

TEST_F(RepVerifyTest, OtherProductsReadGcodewAsGcodeAndALetter)
{
    results();
    g_product = 1;
    g_check_switches.rapid_feed_threshold = 3000.5;
    EXPECT_EQ(report("$GCODEW|$GCODE|$RAPIDFEEDRATE\n"),
              "00,01,17,54,56,90,199W|00,01,17,54,56,90,199|   3000\n");
}

TEST_F(RepVerifyTest, KeywordsAtTheEndOfTheTemplateEndTheLine)
{
    results();
    // "$G54" takes the character after its digit, here the line end; the last line has none.
    EXPECT_EQ(report("a$G54\nb$LEN1"), std::string("a") + k_g54 + "\nb    100\n");
    EXPECT_EQ(report("x$G54"), std::string("x") + k_g54 + "\n");
    EXPECT_EQ(report("x$G5"), "x5");
    EXPECT_EQ(report("x$"), "x\n");
    EXPECT_EQ(report("x$\ny\n"), "x\ny\n");
    // A "$" before a double-byte character takes the whole character.
    EXPECT_EQ(report(std::string("$") + enc_sjis("時間") + "\n"), std::string(enc_sjis("間")) + "\n");
}

TEST_F(RepVerifyTest, LongTemplateLinesStayOneLine)
{
    results();
    // Longer than the line buffer: the keyword past the first piece is still replaced, and the
    // report line ends once.
    const std::string pad(1500, '.');
    EXPECT_EQ(report(pad + "$LEN1" + pad + "\nnext $LEN2\n"), pad + "    100" + pad + "\nnext      51\n");
    // A keyword that ends a piece exactly does not end the report line.
    const std::string head(1023 - 5, '-');
    EXPECT_EQ(report(head + "$LEN1" + "tail\n"), head + "    100tail\n");
    // The commas of all pieces count for the process table's form.
    EXPECT_EQ(report(std::string(1100, ' ') + "a,b,c\n$EP_INFO\n"),
              std::string(1100, ' ') + "a,b,c\n1,T01,00:01:02\n2,T123,01:00:00\n\n");
}

TEST_F(RepVerifyTest, WithoutTemplateTheFixedText)
{
    results();
    std::string name;
    ASSERT_TRUE(rep_write_verify_report(&name));
    const std::string en = "<<< \"" + nc() + "\" Cutting Information >>>\n" + enc_sjis("※") +
                           ":\"verify_form.def\" is not found.\n"
                           "Length of Rapid Path:    100\n"
                           "Length of Feed Path:     51\n"
                           "Time: 360010\n"
                           "Maximum X:  100.500 ,Y:   20.000 ,Z:   50.000\n"
                           "Minimum X:   -1.250 ,Y:    0.000 ,Z:   -3.000\n";
    EXPECT_EQ(get("verify.txt"), en);
    g_english_ui = 0;
    ASSERT_TRUE(rep_write_verify_report(&name));
    g_english_ui = 1;
    const std::string jp = std::string(enc_sjis("<<< \"")) + nc() + enc_sjis("\" の加工情報出力 >>>\n") +
                           enc_sjis("※:\"verify_form.def\"が見つかりません。一部適当に出力しておきます。\n") +
                           enc_sjis("早送り長さ:    100\n") + enc_sjis("切削送り長さ:     51\n") +
                           enc_sjis("全加工時間: 360010\n") +
                           enc_sjis("最大 X:  100.500 ,Y:   20.000 ,Z:   50.000\n") +
                           enc_sjis("最小 X:   -1.250 ,Y:    0.000 ,Z:   -3.000\n");
    EXPECT_EQ(get("verify.txt"), jp);
}

TEST_F(RepVerifyTest, TotalsBeyondTheIntRangeAddWithoutWrapping)
{
    // A program with a coordinate of 10^14 mm: each total is clamped to the int range, and the
    // sums of two such totals are written whole.
    results();
    NcPathTotals& t = g_path_totals;
    t.len_g00 = t.len_g01 = 1e14;
    t.time_g00 = t.time_g01 = 1e12;
    EXPECT_EQ(report("$LEN|$TIME|$TIM\n"), "4294967294|4294967294| 1193046:28:14\n");
    fs::remove(dir_ / "verify_form.def");
    std::string name;
    ASSERT_TRUE(rep_write_verify_report(&name));
    EXPECT_NE(get("verify.txt").find("\nTime:4294967294\n"), std::string::npos);
}

TEST_F(RepVerifyTest, TemplateInTheProgramFolder)
{
    results();
    fs::create_directories(dir_ / "prog");
    put("prog/verify_form.def", "from the program folder $LEN1\n");
    std::snprintf(g_prog_dir, sizeof g_prog_dir, "%s/", path("prog").c_str());
    std::string name;
    ASSERT_TRUE(rep_write_verify_report(&name));
    EXPECT_EQ(get("verify.txt"), "from the program folder     100\n");
    // The current folder comes first.
    put("verify_form.def", "here\n");
    ASSERT_TRUE(rep_write_verify_report(&name));
    EXPECT_EQ(get("verify.txt"), "here\n");
    g_prog_dir[0] = 0;
}

TEST_F(RepVerifyTest, ReportNameFolderAndAppendMode)
{
    results();
    put("verify_form.def", "$LEN1\n");
    struct Case {
        int naming;
        const char* nc;
        const char* dir;
        const char* suffix;
        std::string want;
    } cases[] = {
        {1, "part.nc", "", "txt", "verify.txt"},
        {1, "part.nc", "out", "lst", "out/verify.lst"},
        {2, "part.nc", "out", "txt", "part_verify.txt"},
        {2, "part", "", "txt", "part_verify.txt"},
        {2, "v.1/part", "", "log", "v.1/part_verify.log"},
    };
    for (const Case& c : cases) {
        g_settings.naming_mode_verify = c.naming;
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s", c.nc);
        std::snprintf(g_dir_verify, sizeof g_dir_verify, "%s", c.dir);
        std::strcpy(g_settings.verify_suffix, c.suffix);
        EXPECT_EQ(rep_verify_report_path(), c.want) << c.nc;
    }
    // The verify folder is created; APPEND adds to the report, NEW starts it again.
    g_settings.naming_mode_verify = 1;
    std::strcpy(g_settings.verify_suffix, "txt");
    std::strcpy(g_dir_verify, "reports");
    std::string name;
    ASSERT_TRUE(rep_write_verify_report(&name));
    EXPECT_EQ(name, "reports/verify.txt");
    g_settings.create_mode_verify = 1;
    ASSERT_TRUE(rep_write_verify_report(&name));
    EXPECT_EQ(get("reports/verify.txt"), "    100\n    100\n");
    g_settings.create_mode_verify = 0;
    ASSERT_TRUE(rep_write_verify_report(&name));
    EXPECT_EQ(get("reports/verify.txt"), "    100\n");
    // A name that would not fit in a path is no report, never a cut name: said whole.
    g_settings.naming_mode_verify = 2;
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s.nc", std::string(250, 'n').c_str());
    const std::string whole = std::string(250, 'n') + "_verify.txt";
    EXPECT_EQ(rep_verify_report_path(), whole);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rep_write_verify_report(&name));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), whole + ": The path is longer than 255 bytes.\n");
    // A report that cannot be opened: no report, and false.
    g_settings.naming_mode_verify = 1;
    put("blocked", "a file, not a folder");
    std::strcpy(g_dir_verify, "blocked/sub");
    EXPECT_FALSE(rep_write_verify_report(&name));
    g_dir_verify[0] = 0;
}

TEST_F(RepVerifyTest, ReportOfACheckedProgram)
{
    SimDefs d;
    d.ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\nMAGAZINE 2 BALL 6, 20\nLENGTH 70\n";
    d.mtl = "NAME=TEST\nTOOL CHANGE TIME=2\nRAPID(X)=6000\nRAPID(Y)=6000\nRAPID(Z)=3000\n"
            "RAPID ACCELERATION(X)=0\nRAPID ACCELERATION(Y)=0\nRAPID ACCELERATION(Z)=0\n"
            "ACCELERATION(X)=0\nACCELERATION(Y)=0\nACCELERATION(Z)=0\n";
    load(d);
    put("part.nc", "%\nO0001\nG90 G54\nT1 M06\nG00 X10. Y20. Z5. S1000 M03\nG01 Z-3. F200 H01\n"
                   "X40. F600\nG00 Z50.\nT2 M06\nG00 X0 Y0\nG01 Z-1. F100 D02\nM30\n%\n");
    g_check_mode = 1;
    nc_data_check();
    g_check_mode = 0;
    ASSERT_EQ(g_nc_end, 0);
    EXPECT_EQ(report("$LEN1|$LEN2|$LENR|$LENF\n$TIMER|$TIMEF|$TIME1|$TIME2\n"
                     "T:$TCODE H:$HCODE D:$DCODE G:$GCODE M:$MCODE\n$MAXF2|$MINF|$MAXS|$LINES\n"
                     "[$MAXX][$MINZ][$MAXZ2]\n$EP_INFO"),
              // Rapids 22.913 + 53 + 44.721 mm; feeds 8 + 30 + 51 mm. Rapid times 0.2 (Y at
              // 100 mm/s) + 1.06 (Z at 50 mm/s) + 0.4 (X) s and two tool changes of 2 s; feed
              // times 2.4 + 3 + 30.6 s. Tool 1 has 2 + 0.2 + 2.4 + 3 + 1.06 s, tool 2 the rest.
              "    121|     89|    121|     89\n"
              "      6|     36|      6|     36\n"
              "T:01,02 H:01 D:02 G:00,01,54,90 M:03,06,30\n"
              "    600|    100|    1000|      13\n"
              "[   40.000][   -3.000][   -1.000]\n"
              "  1 | T01  | 00:00:09\n"
              "  2 | T02  | 00:00:33\n\n");
}

std::string s_opened;

TEST_F(RepVerifyTest, CheckCommandLeavesTheOffsetsAndOpensTheReportUnlessQuiet)
{
    // The program's G10 changes G54 during the check only: the report shows the table as it was.
    put("part.nc", "%\nO0001\nG10 L2 P1 X100.\nG90 G54 G00 X10.\nM30\n%\n");
    put("verify_form.def", "$G54\n");
    g_work_offsets[1][0] = 5.0;
    g_nc_selected = 1;
    s_opened.clear();
    auto* saved_hook = g_run_open_result;
    g_run_open_result = [](const char* p) { s_opened = p; };
    EXPECT_EQ(cmd_dispatch(ID_NC_CHECK, 1), CMD_DONE);
    EXPECT_EQ(g_nc_end, 0);
    EXPECT_EQ(g_work_offsets[1][0], 5.0);
    EXPECT_EQ(get("verify.txt"), "(    5.000,    0.000,    0.000,    0.000,    0.000)\n");
    EXPECT_EQ(s_opened, "");
    // A plain verify opens the report, but never in a quiet batch run.
    EXPECT_EQ(cmd_dispatch(ID_NC_CHECK, 0), CMD_DONE);
    EXPECT_EQ(s_opened, "");
    g_batch_quiet = 0;
    EXPECT_EQ(cmd_dispatch(ID_NC_CHECK, 0), CMD_DONE);
    g_batch_quiet = 1;
    EXPECT_EQ(s_opened, "verify.txt");
    g_run_open_result = saved_hook;
    g_nc_selected = 0;
}

}  // namespace
