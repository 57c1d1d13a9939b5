// velmor-batch as a process in a folder of its own: the fixture of the end-to-end tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

inline const std::string DATA = std::string(VELMOR_TEST_DATA) + "/batch/";
inline const std::string BIN = std::string(VELMOR_BUILD_DIR) + "/bin/";

struct Job {
    std::string dir;
    int status = -1;
    std::string err;
    // Shell words run before the program in its shell: a limit ("ulimit -f 100") it runs under.
    std::string before;

    Job()
    {
        char tmpl[] = "/tmp/velmor-e2e-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        // The settings name the definitions of the fixture folder, which a job finds beside
        // them.
        for (const char* name : {"velmor.ini", "velmor5000.mes", "tools.ttl", "mill.ctl", "mill.mtl"})
            copy(name);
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
    int run(const std::string& args) { return run_limited(args, 0); }
    // The same, killed after `seconds` when not 0 (a job that hangs then ends with status 137),
    // and with without_rights as a user that owns none of the job's files: a file made unreadable
    // (chmod 000) cannot then be read, which root always can. Tests run as root here: the job then
    // runs as nobody, with its folder open to everyone.
    int run_limited(const std::string& args, int seconds, bool without_rights = false)
    {
        std::string user;
        if (without_rights && geteuid() == 0) {
            std::system(("chmod 0777 " + dir + " " + dir + "tmp").c_str());
            user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        }
        const std::string limit = seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : "";
        std::string cmd = "cd " + dir + " && " + (before.empty() ? "" : before + " && ") + "TMPDIR=" + dir +
                          "tmp " + limit + user + VELMOR_BATCH_EXE + " " + args + " >out.txt 2>err.txt";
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

// A part ("o.zev.part-...") left in a folder: what a write cut short leaves.
inline bool part_left(const std::string& folder)
{
    DIR* d = opendir(folder.c_str());
    bool found = false;
    while (dirent* e = readdir(d))
        found = found || std::string(e->d_name).find(".part-") != std::string::npos;
    closedir(d);
    return found;
}

// The definitions and a program of the fixture folder, as script lines.
inline std::string defs_lines()
{
    return "LOAD_TTL " + DATA + "tools.ttl\nLOAD_CTL " + DATA + "mill.ctl\nLOAD_MTL " + DATA +
           "mill.mtl\n";
}

inline const char BOX[] = "-D \"(0,0,-10,50,40,0)\"";

// The same definitions as command-line options.
inline std::string defs_args()
{
    return "-T " + DATA + "tools.ttl -C " + DATA + "mill.ctl -M " + DATA + "mill.mtl ";
}

// A closed box (x0, y0, z0)..(x1, y1, z1) as ASCII STL, two triangles a face, turned outwards.
inline std::string box_stl(const double lo[3], const double hi[3])
{
    const double c[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]},
                            {lo[0], hi[1], lo[2]}, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]},
                            {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::string s = "solid box\n";
    for (const auto& q : quads) {
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : tris) {
            s += "facet normal 0 0 0\nouter loop\n";
            for (int v : t)
                s += "vertex " + std::to_string(c[v][0]) + " " + std::to_string(c[v][1]) + " " +
                     std::to_string(c[v][2]) + "\n";
            s += "endloop\nendfacet\n";
        }
    }
    return s + "endsolid box\n";
}

// {dir}, {cfg} and {bin} in a text stand for the job's folder, the user's settings folder of the
// test program (which the job inherits) and the program's folder.
inline std::string expand(std::string text, const Job& job)
{
    const std::string cfg = std::string(std::getenv("XDG_CONFIG_HOME")) + "/velmor/";
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{dir}", job.dir}, {"{cfg}", cfg}, {"{bin}", BIN}}) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}
