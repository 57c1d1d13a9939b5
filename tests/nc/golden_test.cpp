// Golden move lists: each tests/data/nc/*.case holds a controller set-up, an NC text
// (and sub-program files) and the moves it must give, in the fixed text format of
// nc_test_move_line; see tests/data/nc/README.md.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nc_harness.h"

namespace {

// One case file in parts: config and files keep their order as key/value and name/text pairs, and
// end_line is compared as a whole with the end state of the run.
struct GoldenCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> config;
    std::vector<std::pair<std::string, std::string>> files;
    std::string nc;
    std::vector<std::string> expect;
    std::string end_line;
};

GoldenCase read_case(const std::filesystem::path& path)
{
    GoldenCase c;
    c.name = path.stem().string();
    std::ifstream in(path);
    std::string line, section;
    std::string* text = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // The header "[file sub.nc]" gives the section "file sub.nc", and substr(5) below
            // leaves the name "sub.nc".
            section = line.substr(1, line.find(']') - 1);
            text = nullptr;
            if (section == "nc")
                text = &c.nc;
            else if (section.rfind("file ", 0) == 0) {
                c.files.emplace_back(section.substr(5), "");
                // The pointer stays valid while the text is read, because files grows only at the
                // next header, where text is set anew.
                text = &c.files.back().second;
            }
            continue;
        }
        // Program text is kept line by line, blank and '#' lines included; the other sections skip
        // both.
        if (text) {
            *text += line + "\n";
        } else if (section == "config" && !line.empty() && line[0] != '#') {
            size_t eq = line.find('=');
            c.config.emplace_back(line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
        } else if (section == "expect" && !line.empty() && line[0] != '#') {
            c.expect.push_back(line);
        } else if (section == "end" && !line.empty() && line[0] != '#') {
            c.end_line = line;
        }
    }
    return c;
}

std::vector<std::filesystem::path> case_files()
{
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(VELMOR_TEST_DATA "/nc"))
        if (e.path().extension() == ".case")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(NcGolden, CasesGiveTheirMoveLists)
{
    auto files = case_files();
    // Without this check a folder with no cases would pass, as the loop would compare nothing.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        GoldenCase c = read_case(path);
        SCOPED_TRACE(c.name);
        // Settings are globals that outlive a case, so they go back to the defaults before the
        // case's own config is applied.
        nc_test_defaults();
        for (const auto& kv : c.config)
            ASSERT_TRUE(nc_test_config(kv.first, kv.second)) << kv.first;
        NcRunResult r = nc_test_run(c.nc, c.files);
        std::ostringstream got;
        for (const auto& m : r.moves)
            got << m << "\n";
        std::ostringstream want;
        for (const auto& m : c.expect)
            want << m << "\n";
        EXPECT_EQ(want.str(), got.str());
        // For example "end=1 eof=0 warnings=0"; a case without an [end] line has an empty end_line
        // and fails here.
        std::string end = "end=" + std::to_string(r.end) + " eof=" + std::to_string(r.eof) +
                          " warnings=" + std::to_string(r.warnings);
        EXPECT_EQ(c.end_line, end) << r.last_warning;
    }
}

}  // namespace
