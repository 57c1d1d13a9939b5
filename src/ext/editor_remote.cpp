#include "ext/editor_remote.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "plat/proc.h"

namespace {

const char* const VIM_SERVER = "VELMOR";
// How long an editor may take to answer one call: the GUI thread waits that long at most.
constexpr int ANSWER_MS = 500;
// A line sent from the sender thread may take longer: nobody waits for it.
constexpr int LINE_MS = 2000;

// file as a string of the editor's language: Vim single quotes double a quote; Emacs Lisp
// escapes quotes and backslashes.
std::string quoted(int32_t kind, const std::string& file)
{
    std::string q = kind == EDITOR_KIND_GVIM ? "'" : "\"";
    for (char c : file) {
        if (kind == EDITOR_KIND_GVIM && c == '\'')
            q += '\'';
        else if (kind != EDITOR_KIND_GVIM && (c == '"' || c == '\\'))
            q += '\\';
        q += c;
    }
    return q + (kind == EDITOR_KIND_GVIM ? "'" : "\"");
}

// Vim: the number of the buffer whose full name is file exactly (a buffer name given to bufnr()
// would be a pattern), -1 when none.
std::string vim_buffer(const std::string& file)
{
    return "get(map(filter(getbufinfo(), {_, b -> b.name ==# " + quoted(EDITOR_KIND_GVIM, file) +
           "}), {_, b -> b.bufnr}), 0, -1)";
}

// Emacs: the buffer visiting file (by its true name as well), bound to b around body.
std::string emacs_with_buffer(const std::string& file, const std::string& body)
{
    return "(let ((b (find-buffer-visiting " + quoted(EDITOR_KIND_EMACS, file) + "))) (when b " +
           body + ") nil)";
}

// The client's call that evaluates expression in the editor.
std::vector<std::string> evaluate(int32_t kind, std::vector<std::string> client,
                                  const std::string& expression)
{
    client.push_back(kind == EDITOR_KIND_GVIM ? "--remote-expr" : "--eval");
    client.push_back(expression);
    return client;
}

std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// What the editor answers to expression; false when it does not answer in time.
bool ask(int32_t kind, const std::vector<std::string>& client, const std::string& expression,
         int limit_ms, std::string* answer)
{
    std::string out;
    const int status = proc_run_output_within(evaluate(kind, client, expression), &out, limit_ms);
    *answer = trimmed(out);
    return status == 0;
}

std::string holds_expression(int32_t kind, const std::string& file)
{
    if (kind == EDITOR_KIND_GVIM)
        return "len(filter(getbufinfo({'bufloaded': 1}), {_, b -> b.name ==# " +
               quoted(kind, file) + "}))";
    return "(if (find-buffer-visiting " + quoted(kind, file) + ") t nil)";
}

// The cursor of the windows that show the file goes to line, without raising the editor or
// touching its other windows, its mode or what the user types. Vim shows a cursor moved from
// outside only when it is told to redraw.
std::string goto_expression(int32_t kind, const std::string& file, int32_t line)
{
    const std::string n = std::to_string(line);
    if (kind == EDITOR_KIND_GVIM)
        return "win_execute(bufwinid(" + vim_buffer(file) + "), 'call cursor(" + n +
               ", 1) | redraw')";
    return emacs_with_buffer(file, "(with-current-buffer b (save-restriction (widen) "
                                   "(goto-char (point-min)) (forward-line " + std::to_string(line - 1) +
                                   ") (dolist (w (get-buffer-window-list b nil t)) "
                                   "(set-window-point w (point)))))");
}

std::string forward_expression(int32_t kind, const std::string& file)
{
    if (kind == EDITOR_KIND_GVIM)
        return "foreground()";
    return emacs_with_buffer(file, "(let ((w (get-buffer-window b t))) (if w (progn "
                                   "(select-frame-set-input-focus (window-frame w)) "
                                   "(select-window w)) (pop-to-buffer b)))");
}

// Closes the file's buffer unless it holds unsaved edits.
std::string close_expression(int32_t kind, const std::string& file)
{
    if (kind == EDITOR_KIND_GVIM) {
        const std::string n = vim_buffer(file);
        return "execute(" + n + " > 0 && bufloaded(" + n + ") && !getbufvar(" + n +
               ", '&modified') ? 'bdelete ' . " + n + " : '')";
    }
    return emacs_with_buffer(file, "(unless (buffer-modified-p b) (kill-buffer b))");
}

// The editor that follows, and the sender thread that hands it the newest line.
struct Followed {
    int32_t kind = 0;
    std::vector<std::string> client;
    std::string file;
    bool opened_here = false;
};

std::mutex s_lock;
std::condition_variable s_wake;
Followed s_editor;        // guarded by s_lock, as the three below
bool s_following = false;
int32_t s_wanted = 0;     // the newest line waiting to be sent, 0 none
bool s_quit = false;

void send_lines()
{
    std::unique_lock<std::mutex> lock(s_lock);
    for (;;) {
        s_wake.wait(lock, [] { return s_quit || s_wanted > 0; });
        if (s_quit)
            return;
        const int32_t line = s_wanted;
        s_wanted = 0;
        const Followed e = s_editor;
        lock.unlock();
        std::string answer;
        ask(e.kind, e.client, goto_expression(e.kind, e.file, line), LINE_MS, &answer);
        lock.lock();
    }
}

// Ended with the program when nothing forgot the editor before.
struct Sender {
    std::thread thread;
    void stop()
    {
        {
            std::lock_guard<std::mutex> guard(s_lock);
            s_quit = true;
        }
        s_wake.notify_all();
        if (thread.joinable())
            thread.join();
        std::lock_guard<std::mutex> guard(s_lock);
        s_quit = false;
        s_wanted = 0;
    }
    ~Sender() { stop(); }
} s_sender;

}  // namespace

const char* editor_remote_line_option(int32_t kind)
{
    return kind == EDITOR_KIND_GVIM ? "--remote-silent +%2 %1" : "-n +%2 %1";
}

std::vector<std::string> editor_remote_open_args(int32_t kind, std::vector<std::string> args)
{
    if (kind == EDITOR_KIND_GVIM && editor_remote_client(kind, args).size() < 3 && !args.empty())
        args.insert(args.begin() + 1, {"--servername", VIM_SERVER});
    return args;
}

std::vector<std::string> editor_remote_client(int32_t kind, const std::vector<std::string>& args)
{
    std::vector<std::string> client;
    if (args.empty())
        return client;
    client.push_back(args[0]);
    // The options that choose the server, with their value in the next argument or after "=".
    static const char* const vim[] = {"--servername"};
    static const char* const emacs[] = {"-s", "-f", "--socket-name", "--server-file"};
    for (size_t i = 1; i < args.size(); i++) {
        const std::string& a = args[i];
        const auto* begin = kind == EDITOR_KIND_GVIM ? std::begin(vim) : std::begin(emacs);
        const auto* end = kind == EDITOR_KIND_GVIM ? std::end(vim) : std::end(emacs);
        for (const auto* o = begin; o != end; o++) {
            const std::string option = *o;
            const bool short_option = option.size() == 2;
            if (a == option && i + 1 < args.size()) {
                client.insert(client.end(), {a, args[++i]});
                break;
            }
            if (a.size() > option.size() && a.compare(0, option.size(), option) == 0 &&
                (short_option || a[option.size()] == '=')) {
                client.push_back(a);
                break;
            }
        }
    }
    return client;
}

bool editor_remote_holds(int32_t kind, const std::vector<std::string>& client,
                         const std::string& file)
{
    std::string answer;
    if (!ask(kind, client, holds_expression(kind, file), ANSWER_MS, &answer))
        return false;
    return kind == EDITOR_KIND_GVIM ? std::atoi(answer.c_str()) > 0 : answer == "t";
}

void editor_remote_follow(int32_t kind, const std::vector<std::string>& client,
                          const std::string& file, bool opened_here)
{
    s_sender.stop();
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_editor = {kind, client, file, opened_here};
        s_following = true;
    }
    s_sender.thread = std::thread(send_lines);
}

bool editor_remote_following()
{
    std::lock_guard<std::mutex> guard(s_lock);
    return s_following;
}

void editor_remote_goto(int32_t line)
{
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (!s_following)
            return;
        s_wanted = line > 1 ? line : 1;
    }
    s_wake.notify_all();
}

bool editor_remote_bring_forward()
{
    Followed e;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (!s_following)
            return false;
        e = s_editor;
    }
    if (!editor_remote_holds(e.kind, e.client, e.file)) {
        editor_remote_forget(false);
        return false;
    }
    std::string answer;
    ask(e.kind, e.client, forward_expression(e.kind, e.file), ANSWER_MS, &answer);
    return true;
}

void editor_remote_forget(bool close)
{
    s_sender.stop();
    Followed e;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        e = s_editor;
        const bool was = s_following;
        s_following = false;
        s_editor = {};
        if (!was)
            return;
    }
    std::string answer;
    if (close && e.opened_here)
        ask(e.kind, e.client, close_expression(e.kind, e.file), ANSWER_MS, &answer);
}
