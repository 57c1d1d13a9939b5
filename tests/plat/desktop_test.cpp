// The desktop's text editor: a desktop entry's Exec line with files, and which $VISUAL
// commands need a terminal.
#include "plat/desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Both tests run tables of cases: one compares the whole argument list built from an Exec line,
// the other a yes or no for a command text. EXPECT_EQ lets later rows run after a failure, and the
// streamed command names the failing row.
TEST(DesktopExec, FieldCodesTakeTheFiles)
{
    // Two files tell %F and %U, which take both, from %f and %u, which take the first; the blank
    // shows that a name stays one argument.
    const std::vector<std::string> two{"/a b.nc", "/c.ttl"};
    // A code inside a word, as in "--file=%f", is dropped and both files follow as arguments, just
    // as for "xed" without codes; "%c%k" leaves no empty argument.
    struct Case {
        const char* exec;
        std::vector<std::string> want;
    } cases[] = {
        {"gedit %U", {"gedit", "/a b.nc", "/c.ttl"}},
        {"gnome-text-editor --new-window %F", {"gnome-text-editor", "--new-window", "/a b.nc", "/c.ttl"}},
        {"mousepad %f", {"mousepad", "/a b.nc"}},
        {"kate -b %u --icon %i", {"kate", "-b", "/a b.nc", "--icon"}},
        {"xed", {"xed", "/a b.nc", "/c.ttl"}},
        {"\"/opt/my editor/ed\" %c%k 100%% %F", {"/opt/my editor/ed", "100%", "/a b.nc", "/c.ttl"}},
        {"ed --file=%f", {"ed", "--file=", "/a b.nc", "/c.ttl"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_desktop_exec_argv(c.exec, two), c.want) << c.exec;
}

TEST(DesktopExec, TerminalEditorsByNameAndArguments)
{
    // The folder before the name does not matter, while arguments can decide: "emacs" is false,
    // "emacs -nw" true.
    struct Case {
        const char* command;
        bool terminal;
    } cases[] = {
        {"vim", true},           {"/usr/bin/nvim -p", true}, {"nano", true},
        {"emacs -nw", true},     {"emacsclient -t", true},   {"gvim -f", false},
        {"emacs", false},        {"code --wait", false},     {"/usr/bin/gedit", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_is_terminal_editor(c.command), c.terminal) << c.command;
}
