// Gang-layout tools ("LAYOUT1") in a run: the tools mounted beside the current one are checked
// against the vice, the tables and the basic model as the current tool is, and what they hit
// ends the run with the gang form of the alarm.
#include "sim_fixture.h"

namespace {

// T1 feeds from Z 50 down to Z -20 at X x (line 3). The part stands at X 90-110 with its top
// at Z -10: T1 at X 0 passes it by, a tool 100 mm along X from T1 plunges into it.
std::string plunge(const char* x)
{
    return std::string("T1 M6\nG00 X") + x + " Y0 Z50.\nG01 Z-20. F100.\nG00 Z50.\nM30\n";
}

}  // namespace

TEST_F(SimRunTest, GangToolsMeetTheFixedPartsOfTheMachine)
{
    struct Case {
        const char* holder;
        const char* rotary;  // lines of the machine definition
        const char* part;    // the machine part's key
        const char* check;   // its cutter check
        const char* ttl;
        int code;
        const char* text;
    };
    // T2 in the holder 100 mm along X from T1, which passes the part by; T1 alone over the
    // part; T1 in the holder over the part, T2 far off; T1 and T2 sharing their place over it.
    const std::string beside = "MAGAZINE 1 FLAT 10, 40 LAYOUT1 0, 0, 0\nLENGTH 100\n"
                               "MAGAZINE 2 FLAT 10, 40 LAYOUT1 100, 0, 0\nLENGTH 100\n";
    const std::string alone = "MAGAZINE 1 FLAT 10, 40 LAYOUT1 -100, 0, 0\nLENGTH 100\n"
                              "MAGAZINE 2 FLAT 10, 40 LAYOUT1 -200, 0, 0\nLENGTH 100\n";
    const std::string shared = "MAGAZINE 1 FLAT 10, 40 LAYOUT1 0, 0, 0\nLENGTH 100\n"
                               "MAGAZINE 2 FLAT 10, 40 LAYOUT1 0, 0, 0\nLENGTH 100\n";
    // TABLE1 and TABLE2 belong to table machines; such a machine checks TABLE1 and TABLE in
    // their own frames, into which it poses the tool from where the tool stands.
    const char table_machine[] = "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
    const std::string plain = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\n";
    const Case cases[] = {
        {"beside", "", "VICE", "TOOL-VICE CHECK", beside.c_str(), 11, "KUSHIHA and VICE interfered"},
        {"beside", table_machine, "TABLE2", "TOOL-TABLE2 CHECK", beside.c_str(), 12, "KUSHIHA and TABLE2 interfered"},
        {"beside", table_machine, "TABLE1", "TOOL-TABLE1 CHECK", beside.c_str(), 13, "KUSHIHA and TABLE1 interfered"},
        {"beside", "", "TABLE", "TOOL-TABLE CHECK", beside.c_str(), 14, "KUSHIHA and TABLE interfered"},
        {"beside", table_machine, "TABLE", "TOOL-TABLE CHECK", beside.c_str(), 14, "KUSHIHA and TABLE interfered"},
        {"plain", "", "VICE", "TOOL-VICE CHECK", plain.c_str(), 11, "TOOLvsVICE interfered."},
        {"alone", "", "VICE", "TOOL-VICE CHECK", alone.c_str(), 11, "TOOLvsVICE interfered."},
        {"shared", "", "VICE", "TOOL-VICE CHECK", shared.c_str(), 11, "TOOLvsVICE interfered."},
        {"alone", "", "BASIC", "TOOL-BASIC CHECK", alone.c_str(), 17, "TOOLvsBASIC interfered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder) + " " + c.rotary + c.part);
        SetUp();
        const double lo[3] = {90, -20, -60}, hi[3] = {110, 20, -10};
        put("part.stl", box_stl(lo, hi));
        SimDefs d;
        d.define = std::string("ARBOR CHECK=YES\n") + c.check + "=YES\n";
        d.ttl = c.ttl;
        d.mtl = std::string("NAME=TEST\n") + c.rotary + c.part + " MODEL = " + path("part.stl") + "\n";
        load(d);
        box(-300, -300, -50, -250, -250, 0);
        RunOutcome r = run(plunge(c.ttl == beside.c_str() ? "0" : "100."));
        EXPECT_EQ(r.kind, RUN_END_ALARM);
        EXPECT_EQ(r.alarm_code, c.code);
        EXPECT_EQ(log_text(), path("main.nc") + "(3) - " + c.text + "\n");
        TearDown();
    }
}

// A gang tool that cuts the stock ends the run with the gang alarm, unless "ARBOR CHECK" cuts
// through the defined shapes. While the necessary length is measured ("OUTPUT") nothing records
// the finding, so it stops the run all the same, and says what stopped it.
TEST_F(SimRunTest, AGangToolInTheStockIsTheGangAlarm)
{
    struct Case {
        const char* arbor_check;
        RunEndKind kind;
        int code;
        const char* log;
    };
    const Case cases[] = {
        {"YES", RUN_END_ALARM, 8, "(3) - KUSHIHA interfered"},
        {"OUTPUT", RUN_END_ALARM, 8, "(3) - KUSHIHA interfered"},
        {"CUT", RUN_END_FINISHED, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arbor_check);
        SetUp();
        SimDefs d;
        d.define = std::string("ARBOR CHECK=") + c.arbor_check + "\n";
        d.ttl = "MAGAZINE 1 FLAT 10, 40 LAYOUT1 0, 0, 0\nLENGTH 100\n"
                "MAGAZINE 2 FLAT 10, 40 LAYOUT1 100, 0, 0\nLENGTH 100\n";
        load(d);
        box(80, -20, -50, 120, 20, -10);
        RunOutcome r = run(plunge("0"));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.alarm_code, c.code);
        EXPECT_EQ(log_text(), path("main.nc") + c.log + "\n");
        TearDown();
    }
}

// A gang tool that runs into the vice is the vice pair's finding, as the current tool's own hit
// would be: set to pause, it is recorded and the unattended run goes on, never a crash into the
// stock, which lies far off.
TEST_F(SimRunTest, AGangToolAtTheViceIsTheVicePairsFinding)
{
    const std::string beside = "MAGAZINE 1 FLAT 10, 40 LAYOUT1 0, 0, 0\nLENGTH 100\n"
                               "MAGAZINE 2 FLAT 10, 40 LAYOUT1 100, 0, 0\nLENGTH 100\n";
    const std::string plain = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\n";
    for (const char* arbor : {"YES", "OUTPUT", "NO"}) {
        std::string said[2];
        for (int gang = 0; gang < 2; gang++) {
            SCOPED_TRACE(std::string(arbor) + (gang ? " gang" : " plain"));
            SetUp();
            const double lo[3] = {90, -20, -60}, hi[3] = {110, 20, -10};
            put("vice.stl", box_stl(lo, hi));
            SimDefs d;
            d.define = std::string("ARBOR CHECK=") + arbor + "\nTOOL-VICE CHECK=STOP\n";
            d.ttl = gang ? beside : plain;
            d.mtl = "NAME=TEST\nVICE MODEL = " + path("vice.stl") + "\n";
            load(d);
            box(-300, -300, -50, -250, -250, 0);
            const RunOutcome r = run(plunge(gang ? "0" : "100."));
            EXPECT_EQ(r.kind, RUN_END_FINISHED) << "alarm " << r.alarm_code;
            // What the run log and the record of findings say, the folder left out.
            said[gang] = log_text().substr(path("").size()) + get("interference.txt");
            TearDown();
        }
        EXPECT_EQ(said[1], said[0]);
        EXPECT_EQ(said[1].rfind("main.nc\n", 0), 0u) << said[1];
        EXPECT_NE(said[1].find("VICE"), std::string::npos) << said[1];
    }
}
