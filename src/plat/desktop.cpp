/*
 * Finds a graphical text editor and builds the command line that opens files in it. The desktop's
 * default handler is asked first: its entry is looked up in the application folders, and its Exec
 * line is split into arguments with the files filled in. When that gives no usable command,
 * $VISUAL is taken unless it names a terminal editor. The editor is not started here; the caller
 * gets its argument vector.
 */
#include "plat/desktop.h"

#include "plat/proc.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Editors that draw in a terminal, by the name of their program.
const char* const TERMINAL_EDITORS[] = {
    "vi",    "vim",  "vim.basic", "vim.tiny", "vim.nox", "nvim", "view",  "nano",  "rnano",
    "pico",  "ed",   "red",       "ex",       "joe",     "jmacs", "jpico", "jstar", "jed",
    "mcedit", "micro", "ne",      "mg",       "zile",    "kak",  "hx",    "helix", "nvi",
    "elvis", "vis",  "tilde",     "dte",      "mle",     "e3",   "le",    "emacs-nox",
    "editor", "sensible-editor",
};
// Arguments that keep an otherwise graphical editor in the terminal.
const char* const TERMINAL_FLAGS[] = {"-nw", "--no-window-system", "-t", "--tty"};

// A variable that is set but empty counts as unset.
std::string env_or(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// The folders that hold desktop entries, the user's own first.
std::vector<std::string> application_dirs()
{
    const char* home = std::getenv("HOME");
    std::vector<std::string> dirs{
        env_or("XDG_DATA_HOME", std::string(home ? home : "") + "/.local/share") + "/applications/"};
    std::string data = env_or("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/");
    // Cuts the list at colons and skips empty parts: "/a::/b" gives /a/applications/ and
    // /b/applications/. After the last part, at becomes size + 1 and ends the loop.
    for (size_t at = 0; at <= data.size();) {
        size_t end = data.find(':', at);
        if (end == std::string::npos)
            end = data.size();
        if (end > at)
            dirs.push_back(data.substr(at, end - at) + "/applications/");
        at = end + 1;
    }
    return dirs;
}

struct DesktopEntry {
    std::string exec;
    bool terminal = false;
};

// The [Desktop Entry] group of the first file of that name in the folders.
bool read_desktop_entry(const std::string& id, DesktopEntry* entry)
{
    // A slash would let the name lead out of the application folders.
    if (id.empty() || id.find('/') != std::string::npos)
        return false;
    for (const std::string& dir : application_dirs()) {
        std::ifstream in(dir + id);
        if (!in)
            continue;
        bool in_group = false;
        for (std::string line; std::getline(in, line);) {
            // A carriage return left from a CRLF line end would spoil the exact comparisons below.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] == '[') {
                in_group = line == "[Desktop Entry]";
                continue;
            }
            if (!in_group)
                continue;
            if (line.compare(0, 5, "Exec=") == 0)
                entry->exec = line.substr(5);
            else if (line.compare(0, 9, "Terminal=") == 0)
                entry->terminal = line.substr(9) == "true";
        }
        // The first file found decides, even without an Exec line: a user's entry hides the
        // system's entry of the same name.
        return !entry->exec.empty();
    }
    return false;
}

std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string base_name(const std::string& program)
{
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

std::vector<std::string> plat_desktop_exec_argv(const char* exec,
                                                const std::vector<std::string>& files)
{
    // For files a and b, "edit --name=%c %F" gives edit, --name=, a, b; with %f in place of %F, b
    // is left out.
    std::vector<std::string> argv;
    bool placed = false;
    for (const std::string& token : proc_split_args(exec)) {
        if (token == "%f" || token == "%u" || token == "%F" || token == "%U") {
            const bool all = token == "%F" || token == "%U";
            for (size_t i = 0; i < files.size() && (all || i == 0); i++)
                argv.push_back(files[i]);
            placed = true;
            continue;
        }
        std::string arg;
        for (size_t i = 0; i < token.size(); i++) {
            // A percent sign that ends the token has no code letter and is copied as it is.
            if (token[i] != '%' || i + 1 == token.size()) {
                arg += token[i];
            } else if (token[++i] == '%') {
                arg += '%';
            }
        }
        // A token made only of a dropped code, such as %i, must not become an empty argument.
        if (!arg.empty())
            argv.push_back(arg);
    }
    if (!placed)
        argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

bool plat_is_terminal_editor(const char* command)
{
    const std::vector<std::string> args = proc_split_args(command);
    if (args.empty())
        return false;
    const std::string name = base_name(args[0]);
    for (const char* editor : TERMINAL_EDITORS)
        if (name == editor)
            return true;
    // Catches commands such as "emacs -nw", whose program name alone is not in the table.
    for (size_t i = 1; i < args.size(); i++)
        for (const char* flag : TERMINAL_FLAGS)
            if (args[i] == flag)
                return true;
    return false;
}

bool plat_text_editor_argv(const std::vector<std::string>& files, std::vector<std::string>* argv)
{
    std::string handler;
    DesktopEntry entry;
    // The order matters: the entry is read only when the query exits with 0, and its terminal flag
    // counts only once an entry was found. The handler's name is trimmed because command output
    // ends in a line break.
    if (proc_run_output({"xdg-mime", "query", "default", "text/plain"}, &handler) == 0 &&
        read_desktop_entry(trimmed(handler), &entry) && !entry.terminal) {
        *argv = plat_desktop_exec_argv(entry.exec.c_str(), files);
        if (!argv->empty())
            return true;
    }
    const std::string visual = env_or("VISUAL", "");
    if (visual.empty() || plat_is_terminal_editor(visual.c_str()))
        return false;
    *argv = proc_split_args(visual.c_str());
    argv->insert(argv->end(), files.begin(), files.end());
    return !argv->empty();
}
