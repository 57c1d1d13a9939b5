#include "plat/file.h"

#include "plat/path.h"
#include "plat/sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The open(2) flags of an fopen mode.
int open_flags(const char* mode)
{
    bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        return plus ? O_RDWR : O_RDONLY;
    case 'w':
        return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
        return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
        return -1;
    }
}

}  // namespace

FILE* plat_fopen(const char* name, const char* mode)
{
    if (!name || !mode || open_flags(mode) < 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::string disk;
    bool reading = mode[0] == 'r';
    bool found = reading ? plat_resolve_existing(name, &disk) : plat_resolve_for_write(name, &disk);
    if (!found) {
        errno = ENOENT;
        return nullptr;
    }
    // Only regular files are read and written. The open of a FIFO waits for its other end and a
    // device such as /dev/zero never ends, so such a name is refused before it is opened; the
    // open itself never waits, and what it opened is looked at again, so that a name swapped for
    // a FIFO in between is refused as well. A folder opens on Linux but not as a file anywhere
    // else.
    struct stat st;
    if (::stat(disk.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return nullptr;
    }
    int fd = ::open(disk.c_str(), open_flags(mode) | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        int err = known && S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

bool plat_mkdir(const char* name)
{
    std::string disk;
    if (!plat_resolve_for_write(name, &disk)) {
        errno = ENOENT;
        return false;
    }
    if (::mkdir(disk.c_str(), 0777) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && ::stat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool plat_file_exists(const char* name)
{
    std::string disk;
    return plat_resolve_existing(name, &disk);
}

bool plat_is_dir(const char* name)
{
    std::string disk;
    struct stat st;
    return plat_resolve_existing(name, &disk) && ::stat(disk.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool plat_same_entry(const char* a, const char* b)
{
    std::string da, db;
    struct stat sa, sb;
    return plat_resolve_existing(a, &da) && plat_resolve_existing(b, &db) &&
           ::stat(da.c_str(), &sa) == 0 && ::stat(db.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool plat_make_folders(const char* name)
{
    std::string path = name ? name : "";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return false;
    // Each folder on the way, from the first below the root (or the current folder) down.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        plat_mkdir(path.substr(0, at).c_str());
    return plat_mkdir(path.c_str());
}

bool plat_is_special_file(const char* name)
{
    std::string disk;
    struct stat st;
    return plat_resolve_existing(name, &disk) && ::stat(disk.c_str(), &st) == 0 &&
           !S_ISREG(st.st_mode);
}

bool plat_remove(const char* name)
{
    std::string disk;
    if (!plat_resolve_existing(name, &disk)) {
        errno = ENOENT;
        return false;
    }
    return std::remove(disk.c_str()) == 0;
}

bool plat_rename(const char* from, const char* to)
{
    std::string src, dst;
    if (!plat_resolve_existing(from, &src) || !plat_resolve_for_write(to, &dst)) {
        errno = ENOENT;
        return false;
    }
    return std::rename(src.c_str(), dst.c_str()) == 0;
}

namespace {

// Writes the data to tmp, a new file, and syncs it; on failure tmp is removed and errno kept.
bool write_temp(const std::string& tmp, const void* data, size_t size)
{
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
    }
    return ok;
}

std::string temp_name(const std::string& disk)
{
    static std::atomic<unsigned> counter{0};
    return disk + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
}

}  // namespace

bool plat_replace_file(const char* name, const void* data, size_t size)
{
    PlatStagedFile staged;
    if (!plat_stage_open(name, false, &staged))
        return false;
    if (size > 0 && std::fwrite(data, 1, size, staged.file) != size) {
        int err = errno;
        plat_stage_abandon(&staged);
        errno = err;
        return false;
    }
    return plat_stage_commit(&staged);
}

bool plat_create_file_once(const char* name, const void* data, size_t size)
{
    std::string disk;
    if (plat_resolve_existing(name, &disk))
        return true;
    if (!plat_resolve_for_write(name, &disk)) {
        errno = ENOENT;
        return false;
    }
    const std::string tmp = temp_name(disk);
    if (!write_temp(tmp, data, size))
        return false;
    const bool made = ::link(tmp.c_str(), disk.c_str()) == 0 || errno == EEXIST;
    int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return made;
}

unsigned plat_replacement_mode(const std::string& disk)
{
    struct stat st;
    if (::stat(disk.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

namespace {

// The file a save to disk replaces: disk itself, or the end of the chain of links it starts (a
// relative link read against its own folder). False (ELOOP) for a chain without end.
bool link_target(const std::string& disk, std::string* target)
{
    std::string at = disk;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = at;
            return true;
        }
        std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
        if (n < 0 || size_t(n) >= buf.size())
            return false;
        std::string to(buf.data(), size_t(n));
        size_t slash = at.rfind('/');
        at = to[0] == '/' || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
    }
    errno = ELOOP;
    return false;
}

// Copies the file at from into f; true when all of it went.
bool copy_into(const std::string& from, FILE* f)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return errno == ENOENT;
    char buf[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
        ok = std::fwrite(buf, 1, n, f) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    return ok;
}

}  // namespace

bool plat_stage_open(const char* name, bool keep_old, PlatStagedFile* staged)
{
    std::string disk, target;
    if (!plat_resolve_for_write(name, &disk)) {
        errno = ENOENT;
        return false;
    }
    if (!link_target(disk, &target))
        return false;
    if (!plat_sandbox_allows(target.c_str())) {
        errno = EACCES;
        return false;
    }
    // The rename would put the new file in the place of a FIFO or a device (as root, of
    // /dev/null itself): such a target is no file to replace.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return false;
    }
    // A file that is there and cannot be opened for writing (no write permission, an immutable
    // file) is refused as a write in place would refuse it: the rename would replace it all the
    // same, as the folder allows. What the user can write, root included, stays writable.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return false;
    std::string temp = target + ".part-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; the saved file keeps the bits a plain save would give it.
    ::fchmod(fd, plat_replacement_mode(target));
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = err;
        return false;
    }
    staged->file = f;
    staged->target = target;
    staged->temp = temp;
    if (keep_old && !copy_into(target, f)) {
        int err = errno;
        plat_stage_abandon(staged);
        errno = err;
        return false;
    }
    return true;
}

bool plat_stage_commit(PlatStagedFile* staged)
{
    FILE* f = staged->file;
    staged->file = nullptr;
    bool ok = f && std::fflush(f) == 0 && !std::ferror(f) && ::fsync(::fileno(f)) == 0;
    int err = errno;
    if (f && std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(staged->temp.c_str(), staged->target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(staged->temp.c_str());
        errno = err;
    }
    staged->temp.clear();
    return ok;
}

void plat_stage_abandon(PlatStagedFile* staged)
{
    if (staged->file)
        std::fclose(staged->file);
    staged->file = nullptr;
    if (!staged->temp.empty())
        ::unlink(staged->temp.c_str());
    staged->temp.clear();
}

bool plat_read_file(const char* name, std::string* data)
{
    FILE* f = plat_fopen(name, "rb");
    if (!f)
        return false;
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        *data = std::move(out);
    return ok;
}

bool plat_file_time(const char* name, PlatFileTime* t)
{
    std::string disk;
    struct stat st;
    if (!plat_resolve_existing(name, &disk) || ::stat(disk.c_str(), &st) != 0)
        return false;
    t->sec = static_cast<int64_t>(st.st_mtim.tv_sec);
    t->nsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return true;
}

int (*g_plat_read_stop)() = nullptr;

bool plat_read_stopped()
{
    return g_plat_read_stop && g_plat_read_stop() != 0;
}
