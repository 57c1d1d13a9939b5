// A fuzz target as a test program of the suite, for builds without libFuzzer: replays every kept
// input of the target (the corpus folder), then tries random mutations of them until the time
// budget is spent. Every input must end within the time bound; a crash, a sanitizer report
// (leaks at the end included), a failed check of the target or an input over the bound ends the
// program with a non-zero status, after the input was written beside the program's starting
// folder ("fuzz-<target>-<kind>-<hash>") and shown, with what it wrote on stderr.
//
//   fuzz_<target> [--seconds S] [--timeout S] [--seed N] [--max-len N] [--verbose] [file or folder...]
//
// Files or folders given: only those are replayed. --verbose lets the standard error of every
// input through. Defaults: the budget of the build
// (g_fuzz_seconds, overridden by the environment variable VELMOR_FUZZ_SECONDS), a 20 s bound per
// input, seed 1. The mutations are libFuzzer's simple ones (bytes, ranges, numbers, lines,
// dictionary words, splices of two inputs); there is no coverage feedback here: the long runs
// use libFuzzer itself.
//
// The inputs run in a child process; the parent watches the time bound and, whatever ends the
// child (a sanitizer report, a signal, the bound), keeps the input from memory the two share and
// shows the child's standard error of that input only.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_support.h"

// What the build gives each target (fuzz/fuzz.cmake writes them beside it, so that this driver is
// compiled once for all): its name, its folder of kept inputs, its dictionary and the mutation
// budget of the build.
extern const char* const g_fuzz_target;
extern const char* const g_fuzz_corpus;
extern const char* const g_fuzz_dict;
extern const double g_fuzz_seconds;

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_ASAN 1
#endif
#endif

#ifdef FUZZ_ASAN
// A refused huge allocation (a work grid the input asks for) is the program's to report as
// "Memory over!", not a finding: allocations beyond the limit fail as they would on a full
// machine.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// What the child shares with the parent: the input being run and when it started.
struct Shared {
    std::atomic<int64_t> started_ms;  // -1 between inputs
    std::atomic<uint64_t> size;
    std::atomic<int64_t> tried;
    double replay_s;
    char sandbox[1024];
    uint8_t bytes[1];
};
Shared* s_shared;

int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void run_one(const std::string& bytes, int err_fd)
{
    // Only the standard error of the current input is kept.
    if (::ftruncate(err_fd, 0) == 0)
        ::lseek(err_fd, 0, SEEK_SET);
    std::memcpy(s_shared->bytes, bytes.data(), bytes.size());
    s_shared->size = bytes.size();
    s_shared->started_ms = now_ms();
    // libFuzzer hands over a buffer of exactly the input's size: reads beyond it are caught.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
    s_shared->started_ms = -1;
}

std::string escaped(const uint8_t* p, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = p[i];
        if (c == '\n') {
            out += "\\n";
        } else if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        }
    }
    return out;
}

// Keeps the input of a failed run and shows it with the child's last standard error.
void report_failure(const char* kind, const std::string& start_dir, int err_fd)
{
    std::string err;
    char buf[65536];
    ::lseek(err_fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(err_fd, buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<size_t>(n));
    if (err.size() > 200000)
        err = "...\n" + err.substr(err.size() - 200000);
    std::fprintf(stderr, "%s", err.c_str());
    if (s_shared->started_ms.load() < 0) {
        std::fprintf(stderr, "\nfuzz %s: %s after the last input (leaks are checked at the end)\n",
                     g_fuzz_target, kind);
        return;
    }
    const size_t n = s_shared->size.load();
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; i++)
        h = (h ^ s_shared->bytes[i]) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    const std::string path = start_dir + "/fuzz-" + g_fuzz_target + "-" + kind + "-" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(s_shared->bytes), n);
    std::fprintf(stderr, "\nfuzz %s: %s; the input was written to %s\n", g_fuzz_target, kind, path.c_str());
    if (n <= 4000)
        std::fprintf(stderr, "fuzz: input \"%s\"\n", escaped(s_shared->bytes, n).c_str());
}

bool read_file(const fs::path& p, std::string* out)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

void collect(const fs::path& p, std::vector<std::string>* inputs, std::vector<std::string>* names)
{
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(p, ec))
            if (e.is_regular_file())
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files)
            collect(f, inputs, names);
        return;
    }
    std::string bytes;
    if (read_file(p, &bytes)) {
        inputs->push_back(bytes);
        names->push_back(p.string());
    }
}

// libFuzzer's dictionary format: one "word" per line, optionally name=, with \\, \" and \xNN.
std::vector<std::string> read_dictionary(const char* path)
{
    std::vector<std::string> words;
    std::string text;
    if (!path || !*path || !read_file(path, &text))
        return words;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        size_t q = line.find('"');
        if (line.empty() || line[0] == '#' || q == std::string::npos)
            continue;
        std::string w;
        for (size_t i = q + 1; i < line.size() && line[i] != '"'; i++) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                char c = line[++i];
                if (c == 'x' && i + 2 < line.size()) {
                    w += static_cast<char>(std::strtol(line.substr(i + 1, 2).c_str(), nullptr, 16));
                    i += 2;
                } else {
                    w += c;
                }
            } else {
                w += line[i];
            }
        }
        if (!w.empty())
            words.push_back(w);
    }
    return words;
}

class Mutator {
public:
    Mutator(uint32_t seed, const std::vector<std::string>& corpus, std::vector<std::string> words, size_t max_len)
        : rng_(seed), corpus_(corpus), words_(std::move(words)), max_len_(max_len)
    {
    }

    std::string next()
    {
        std::string s = !last_.empty() && pick(4) == 0 ? last_ : corpus_[pick(corpus_.size())];
        const int edits = 1 + static_cast<int>(pick(8));
        for (int e = 0; e < edits; e++)
            mutate(&s);
        if (s.size() > max_len_)
            s.resize(max_len_);
        last_ = s;
        return s;
    }

private:
    size_t pick(size_t n) { return n ? rng_() % n : 0; }

    std::string number()
    {
        static const char* const k[] = {"0",   "-1",  "1",     "255",    "256",      "65535", "65536",
                                        "-0.", ".5",  "1e9",   "999999", "2147483647", "-2147483648",
                                        "4294967296", "0.0001", "360.", "-360.", "1.5", "nan", "inf"};
        if (pick(2))
            return k[pick(std::size(k))];
        return std::to_string(static_cast<int64_t>(rng_()) - 0x80000000ll);
    }

    void mutate(std::string* sp)
    {
        std::string& s = *sp;
        const size_t n = s.size();
        switch (pick(12)) {
        case 0:
            if (n)
                s[pick(n)] ^= static_cast<char>(1 << pick(8));
            break;
        case 1:
            if (n)
                s[pick(n)] = static_cast<char>(pick(256));
            break;
        case 2:
            s.insert(pick(n + 1), 1 + pick(4), static_cast<char>(pick(2) ? pick(256) : " \n0.-,=()"[pick(9)]));
            break;
        case 3:
            if (n) {
                size_t at = pick(n);
                s.erase(at, 1 + pick(std::min<size_t>(n - at, 32)));
            }
            break;
        case 4:
            if (n) {
                size_t from = pick(n);
                s.insert(pick(n + 1), s.substr(from, 1 + pick(std::min<size_t>(n - from, 256))));
            }
            break;
        case 5:
        case 6:
            if (!words_.empty())
                s.insert(pick(n + 1), words_[pick(words_.size())]);
            break;
        case 7: {
            const std::string& other = corpus_[pick(corpus_.size())];
            if (!other.empty()) {
                size_t from = pick(other.size());
                s.insert(pick(n + 1), other.substr(from, 1 + pick(other.size() - from)));
            }
            break;
        }
        case 8: {
            // A number of the text replaced by an interesting one.
            size_t at = pick(n + 1);
            while (at < n && !std::isdigit(static_cast<unsigned char>(s[at])))
                at++;
            size_t end = at;
            while (end < n && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.'))
                end++;
            s.replace(at, end - at, number());
            break;
        }
        case 9:
            if (n)
                s.resize(pick(n));
            break;
        case 10: {
            // A line repeated or dropped.
            size_t a = n ? s.rfind('\n', pick(n)) : std::string::npos;
            a = a == std::string::npos ? 0 : a + 1;
            size_t b = s.find('\n', a);
            b = b == std::string::npos ? n : b + 1;
            std::string line = s.substr(a, b - a);
            if (pick(2))
                s.insert(a, line);
            else
                s.erase(a, b - a);
            break;
        }
        default:
            if (n >= 2) {
                size_t a = pick(n), b = pick(n);
                std::swap(s[a], s[b]);
            }
            break;
        }
    }

    std::mt19937 rng_;
    const std::vector<std::string>& corpus_;
    std::vector<std::string> words_;
    size_t max_len_;
    std::string last_;
};

// The child: every input in turn; its standard error goes to err_fd.
[[noreturn]] void child(const std::vector<std::string>& inputs, bool replay_only, double seconds, uint32_t seed,
                        size_t max_len, int err_fd, bool verbose)
{
    if (!verbose)
        ::dup2(err_fd, 2);
    const auto t0 = Clock::now();
    for (const std::string& input : inputs) {
        run_one(input, err_fd);
        std::snprintf(s_shared->sandbox, sizeof s_shared->sandbox, "%s", fuzz_sandbox_folder());
    }
    s_shared->replay_s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!replay_only && seconds > 0) {
        Mutator m(seed, inputs, read_dictionary(g_fuzz_dict), max_len);
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            run_one(m.next(), err_fd);
            s_shared->tried++;
        }
    }
    // A normal exit: the sandbox folder goes and the leak check runs.
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = g_fuzz_seconds;
    if (const char* env = std::getenv("VELMOR_FUZZ_SECONDS"))
        seconds = std::atof(env);
    double timeout = 20.0;
    uint32_t seed = 1;
    size_t max_len = 16384;
    bool verbose = false;
    std::vector<std::string> given;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() { return i + 1 < argc ? argv[++i] : "0"; };
        if (a == "--seconds")
            seconds = std::atof(value());
        else if (a == "--timeout")
            timeout = std::atof(value());
        else if (a == "--seed")
            seed = static_cast<uint32_t>(std::strtoul(value(), nullptr, 10));
        else if (a == "--max-len")
            max_len = static_cast<size_t>(std::strtoul(value(), nullptr, 10));
        else if (a == "--verbose")
            verbose = true;
        else
            given.push_back(a);
    }
    const std::string start_dir = fs::current_path().string();
    std::vector<std::string> inputs, names;
    const bool replay_only = !given.empty();
    if (replay_only) {
        for (const std::string& g : given)
            collect(fs::absolute(g), &inputs, &names);
    } else {
        collect(g_fuzz_corpus, &inputs, &names);
    }
    if (inputs.empty())
        inputs.push_back(std::string());
    size_t capacity = max_len;
    for (const std::string& in : inputs)
        capacity = std::max(capacity, in.size());

    void* mem = ::mmap(nullptr, sizeof(Shared) + capacity, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) {
        std::perror("fuzz: mmap");
        return 2;
    }
    s_shared = new (mem) Shared{};
    s_shared->started_ms = -1;
    const char* tmp = std::getenv("TMPDIR");
    std::string err_name = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmor_fuzz_stderr_XXXXXX";
    std::vector<char> err_path(err_name.begin(), err_name.end());
    err_path.push_back(0);
    const int err_fd = ::mkstemp(err_path.data());
    if (err_fd < 0) {
        std::perror("fuzz: stderr file");
        return 2;
    }
    ::unlink(err_path.data());

    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fuzz: fork");
        return 2;
    }
    if (pid == 0)
        child(inputs, replay_only, seconds, seed, max_len, err_fd, verbose);

    const int64_t bound_ms = static_cast<int64_t>(timeout * 1000);
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        const int64_t started = s_shared->started_ms.load();
        if (started >= 0 && now_ms() - started > bound_ms) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            std::string sandbox = s_shared->sandbox;
            report_failure("timeout", start_dir, err_fd);
            std::fprintf(stderr, "fuzz %s: the input ran longer than %g s\n", g_fuzz_target, timeout);
            std::error_code ec;
            if (!sandbox.empty())
                fs::remove_all(sandbox, ec);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        report_failure(WIFSIGNALED(status) ? "crash" : "failure", start_dir, err_fd);
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "fuzz %s: ended by signal %d\n", g_fuzz_target, WTERMSIG(status));
        else
            std::fprintf(stderr, "fuzz %s: ended with status %d\n", g_fuzz_target, WEXITSTATUS(status));
        std::error_code ec;
        if (s_shared->sandbox[0])
            fs::remove_all(s_shared->sandbox, ec);
        return 1;
    }
    std::fprintf(stderr, "fuzz %s: %zu kept inputs replayed in %.1f s, %lld mutations tried\n", g_fuzz_target,
                 inputs.size(), s_shared->replay_s, static_cast<long long>(s_shared->tried.load()));
    return 0;
}
