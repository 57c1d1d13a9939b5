// The line reader: LF, CR LF and a CR alone end a line; long lines in pieces as fgets gives them.
#include "plat/textio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Piece {
    std::string text;
    bool split;
};

std::vector<Piece> read_all(const std::string& bytes, int size)
{
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    std::vector<Piece> out;
    std::vector<char> buf(static_cast<size_t>(size));
    bool split = false;
    while (plat_read_line(f, buf.data(), size, &split))
        out.push_back({buf.data(), split});
    std::fclose(f);
    return out;
}

TEST(LineReader, PiecesTable)
{
    struct {
        std::string bytes;
        int size;
        std::vector<Piece> want;
    } cases[] = {
        {"abc\r\ndef\n\r\nlast", 16, {{"abc\n", false}, {"def\n", false}, {"\n", false},
                                      {"last", false}}},
        // A CR alone ends a line as CR LF does: files whose every line ends so, and mixed ends.
        {"a\rb\n", 16, {{"a\n", false}, {"b\n", false}}},
        {"G90\rG1 X1.\rM30\r", 16, {{"G90\n", false}, {"G1 X1.\n", false}, {"M30\n", false}}},
        {"a\r\rb\r\n\rc", 16, {{"a\n", false}, {"\n", false}, {"b\n", false}, {"\n", false},
                                   {"c", false}}},
        {"abcd\rx", 5, {{"abcd", true}, {"\n", false}, {"x", false}}},
        {"abc\rx", 5, {{"abc\n", false}, {"x", false}}},
        // Pieces of size - 1 bytes.
        {"abcdefghij\nxy\n", 5, {{"abcd", true}, {"efgh", true}, {"ij\n", false},
                                 {"xy\n", false}}},
        // Text that just fits, its line end does not: the end comes as the next piece.
        {"abcd\nx", 5, {{"abcd", true}, {"\n", false}, {"x", false}}},
        {"abcd\r\nx", 5, {{"abcd", true}, {"\n", false}, {"x", false}}},
        // A CR that is the last byte to fit belongs to its LF.
        {"abc\r\nx", 5, {{"abc\n", false}, {"x", false}}},
        // A full buffer at the end of the file is a whole line.
        {"abcd", 5, {{"abcd", false}}},
        {"", 5, {}},
    };
    for (const auto& c : cases) {
        std::vector<Piece> got = read_all(c.bytes, c.size);
        ASSERT_EQ(got.size(), c.want.size()) << c.bytes;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.want[i].text) << c.bytes << " piece " << i;
            EXPECT_EQ(got[i].split, c.want[i].split) << c.bytes << " piece " << i;
        }
    }
}

TEST(LineReader, DefinitionFileBufferOf1024)
{
    std::string line(2000, 'x');
    std::vector<Piece> got = read_all(line + "\r\n", 1024);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text.size(), 1023u);
    EXPECT_TRUE(got[0].split);
    EXPECT_EQ(got[1].text, std::string(977, 'x') + "\n");
    EXPECT_FALSE(got[1].split);
}

// A NUL byte ends the line as a reader sees it; the length says what was read.
TEST(LineReader, LengthCountsTheBytesBeyondANul)
{
    using namespace std::string_literals;
    FILE* f = std::tmpfile();
    const std::string bytes = "\0hello\r\nab\0c\n\0\0\0"s;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    char buf[16];
    std::vector<std::pair<std::string, int>> got;
    int length = -1;
    while (plat_read_line(f, buf, sizeof buf, nullptr, &length))
        got.emplace_back(std::string(buf, static_cast<size_t>(length)), length);
    EXPECT_EQ(length, 0);
    std::fclose(f);
    const std::vector<std::pair<std::string, int>> want = {
        {"\0hello\n"s, 7}, {"ab\0c\n"s, 5}, {"\0\0\0"s, 3}};
    EXPECT_EQ(got, want);
}

TEST(LineReader, RefusesUselessBuffers)
{
    FILE* f = std::tmpfile();
    std::fputs("abc\n", f);
    std::rewind(f);
    char buf[1] = {'z'};
    bool split = true;
    EXPECT_FALSE(plat_read_line(f, buf, 1, &split));
    EXPECT_EQ(buf[0], '\0');
    EXPECT_FALSE(plat_read_line(nullptr, buf, 1, nullptr));
    std::fclose(f);
}

}  // namespace
