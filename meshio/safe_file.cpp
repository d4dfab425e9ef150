#include "safe_file.h"

#include "printable.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prim {

namespace {

constexpr std::size_t bufferSize = 1 << 20;
constexpr int maxLinks = 40;  // as the kernel follows them

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void failWith(OutputFile& out, const std::string& why)
{
    if (!out.error.empty())
        return;
    std::string shown = out.path;
    if (!out.target.empty() && out.target != out.path)
        shown += " (a link to " + out.target + ")";
    out.error = cannotWrite(shown, why);
}

void fail(OutputFile& out, int err) { failWith(out, std::strerror(err)); }

// --- Named temporary files, removed by the signals that end a program.
// The handler reads only this table, whose entries are filled before they are
// marked used and with those signals held.

struct NamedTemp {
    volatile std::sig_atomic_t used;
    int folder;
    char name[32];
};

NamedTemp namedTemps[8];
// Every signal whose default is to end the program and that can be caught.
// SIGXFSZ is not among them: it is ignored while a file is written, so a file
// size limit is an error of the write (EFBIG) like a full disk.
const int cleanupSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                              SIGPIPE, SIGPROF, SIGVTALRM, SIGXCPU, SIGIO,   SIGSTKFLT};

extern "C" void removeNamedTemps(int sig)
{
    for (NamedTemp& t : namedTemps)
        if (t.used)
            ::unlinkat(t.folder, t.name, 0);
    // Ended by the signal itself, so the status says what ended it.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

sigset_t cleanupSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : cleanupSignals)
        sigaddset(&set, sig);
    return set;
}

// Holds those signals while it lives; they arrive when it ends.
struct SignalsHeld {
    sigset_t before;
    SignalsHeld()
    {
        const sigset_t set = cleanupSet();
        pthread_sigmask(SIG_BLOCK, &set, &before);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// The handler takes over only signals left at their default: one the caller
// ignores (nohup) or handles stays so. Asked each time a name is made, as the
// program may have set a signal back to its default since.
void installCleanup()
{
    for (int sig : cleanupSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction act {};
        act.sa_handler = removeNamedTemps;
        act.sa_mask = cleanupSet();
        ::sigaction(sig, &act, nullptr);
    }
}

// A file size limit reached is a failed write, said in one line, not the end
// of the program; as for the other signals, one the caller handles stays so.
void fileSizeLimitAsError()
{
    struct sigaction old {};
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL && !(old.sa_flags & SA_SIGINFO))
        std::signal(SIGXFSZ, SIG_IGN);
}

// Call with the signals held.
bool rememberTemp(int folder, const std::string& name)
{
    installCleanup();
    for (NamedTemp& t : namedTemps)
        if (!t.used && name.size() < sizeof t.name) {
            t.folder = folder;
            std::memcpy(t.name, name.c_str(), name.size() + 1);
            t.used = 1;
            return true;
        }
    return false;
}

void forgetTemp(int folder, const std::string& name)
{
    SignalsHeld held;
    for (NamedTemp& t : namedTemps)
        if (t.used && t.folder == folder && name == t.name)
            t.used = 0;
}

// A short name for a temporary file, so that any name the file system takes for
// the target leaves room: ".primgen-" and six letters or digits.
std::string tempName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
#if defined(__EMSCRIPTEN__)
    const ssize_t got = -1;  // its C library declares getrandom without having it
#else
    const ssize_t got = ::getrandom(bytes, sizeof bytes, GRND_NONBLOCK);
#endif
    if (got != ssize_t(sizeof bytes)) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long mix = (unsigned long)now.tv_nsec * 2654435761u ^ (unsigned long)getpid() << 20;
        for (unsigned char& b : bytes) {
            b = (unsigned char)mix;
            mix = mix * 6364136223846793005u + 1442695040888963407u;
        }
    }
    std::string name = ".primgen-";
    for (unsigned char b : bytes)
        name += letters[b % 36];
    return name;
}

// Makes a new name in `folder` by `make(name)` (which returns 0 or an errno),
// remembered for the signal handler; "" with `err` set on failure.
template <class Make>
std::string makeNamed(int folder, int& err, Make make)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::string name = tempName();
        SignalsHeld held;
        const bool remembered = rememberTemp(folder, name);
        err = make(name);
        if (err == 0)
            return name;
        if (remembered)
            forgetTemp(folder, name);
        if (err != EEXIST)
            return "";
    }
    return "";
}

// An unnamed file's first name.
int linkUnnamed(const OutputFile& out, const std::string& name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", out.fd);
    if (::linkat(AT_FDCWD, self, out.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int viaProc = errno;
    if (viaProc != ENOENT)
        return viaProc;
    // Without /proc: by the descriptor itself, which takes CAP_DAC_READ_SEARCH.
    return ::linkat(out.fd, "", out.folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : viaProc;
}

// followLinks's answer for a link the system itself would not follow.
constexpr int foreignLink = -1;

// Whether the system refuses to follow the link `path` (lstat `link`): in a
// sticky folder anyone may write (/tmp), a link is followed only by its owner
// or where the folder's owner owns it, so that no user can plant one for
// another (fs.protected_symlinks). The links are followed here, by name, so
// that rule is kept here.
bool plantedLink(const std::string& path, const struct stat& link)
{
    struct stat folder;
    if (::stat(folderOf(path).c_str(), &folder) != 0)
        return false;
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && link.st_uid != geteuid() &&
           link.st_uid != folder.st_uid;
}

// Follows `path` through its symbolic links to where they end: a file, or the
// name a dangling link would create. 0, an errno or foreignLink.
int followLinks(std::string& path)
{
    for (int hops = 0;; hops++) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (hops == maxLinks)
            return ELOOP;
        if (plantedLink(path, st))
            return foreignLink;
        std::vector<char> link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 2);
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        if (std::size_t(n) >= link.size())
            return ENAMETOOLONG;
        const std::string to(link.data(), std::size_t(n));
        const std::size_t slash = path.rfind('/');
        path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    }
}

// The mode a new file gets: what the umask leaves of rw-rw-rw-.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A file the user may not write is not replaced, though the folder would let it
// be. Root may write anything, so for root it is a file without write permission.
bool writeProtected(const OutputFile& out, const struct stat& st)
{
    if (geteuid() == 0)
        return (st.st_mode & 0222) == 0;
    return ::faccessat(out.folder, out.name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool writeAll(OutputFile& out, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(out.fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && errno == EBADF && out.fd == STDOUT_FILENO)
                failWith(out, "standard output is closed");
            else
                fail(out, n < 0 ? errno : EIO);
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool flush(OutputFile& out)
{
    if (!out.error.empty())
        return false;
    const bool ok = writeAll(out, out.buffer.data(), out.buffer.size());
    out.buffer.clear();
    return ok;
}

void closeOutput(OutputFile& out)
{
    if (out.fd >= 0 && out.fd != STDOUT_FILENO)
        ::close(out.fd);
    out.fd = -1;
    if (out.folder >= 0)
        ::close(out.folder);
    out.folder = -1;
}

// One output put in place of its target; `backup` names the file it replaced
// while a later one may still fail.
struct Placed {
    OutputFile* out;
    bool replaced = false;
    std::string backup;
};

bool place(OutputFile& out, bool keepOld, Placed& placed)
{
    struct stat st;
    placed.replaced = ::fstatat(out.folder, out.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (placed.replaced && S_ISDIR(st.st_mode)) {
        failWith(out, "it is a folder");
        return false;
    }
    int err = 0;
    if (placed.replaced && keepOld) {
        // A second name for the old file; where hard links are not to be had, the
        // old file moves to it (the target is missing for a moment).
        placed.backup = makeNamed(out.folder, err, [&](const std::string& name) {
            if (::linkat(out.folder, out.name.c_str(), out.folder, name.c_str(), 0) == 0)
                return 0;
            if (errno == EEXIST)
                return EEXIST;
            return ::renameat(out.folder, out.name.c_str(), out.folder, name.c_str()) == 0 ? 0 : errno;
        });
        if (placed.backup.empty()) {
            fail(out, err);
            return false;
        }
    }
    if (!out.temp.empty()) {
        if (::renameat(out.folder, out.temp.c_str(), out.folder, out.name.c_str()) != 0) {
            fail(out, errno);
            return false;
        }
        forgetTemp(out.folder, out.temp);
        out.temp.clear();
        return true;
    }
    // Unnamed: a new target takes its name at once; an old one is replaced by
    // renaming a short-lived name over it.
    if (!placed.replaced) {
        err = linkUnnamed(out, out.name);
        if (err == 0)
            return true;
        if (err != EEXIST) {
            fail(out, err);
            return false;
        }
        placed.replaced = true;
    }
    const std::string named = makeNamed(out.folder, err, [&](const std::string& name) { return linkUnnamed(out, name); });
    if (named.empty()) {
        fail(out, err);
        return false;
    }
    if (::renameat(out.folder, named.c_str(), out.folder, out.name.c_str()) != 0) {
        fail(out, errno);
        ::unlinkat(out.folder, named.c_str(), 0);
        forgetTemp(out.folder, named);
        return false;
    }
    forgetTemp(out.folder, named);
    return true;
}

// Gives the target back what it held before `placed`.
void restore(const Placed& placed)
{
    OutputFile& out = *placed.out;
    if (!placed.backup.empty()) {
        ::renameat(out.folder, placed.backup.c_str(), out.folder, out.name.c_str());
        forgetTemp(out.folder, placed.backup);
    } else if (!placed.replaced) {
        ::unlinkat(out.folder, out.name.c_str(), 0);
    }
}

// The distinct folders of the outputs, each once, in the order of their
// device and inode so that two writers lock them in the same order.
std::vector<int> distinctFolders(const std::vector<OutputFile*>& outs)
{
    struct Folder {
        dev_t dev;
        ino_t ino;
        int fd;
    };
    std::vector<Folder> folders;
    for (const OutputFile* o : outs) {
        struct stat st;
        if (::fstat(o->folder, &st) != 0)
            continue;
        const bool seen = std::any_of(folders.begin(), folders.end(),
                                      [&](const Folder& f) { return f.dev == st.st_dev && f.ino == st.st_ino; });
        if (!seen)
            folders.push_back({st.st_dev, st.st_ino, o->folder});
    }
    std::sort(folders.begin(), folders.end(),
              [](const Folder& a, const Folder& b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; });
    std::vector<int> fds;
    for (const Folder& f : folders)
        fds.push_back(f.fd);
    return fds;
}

// The abstract socket name of a folder's lock; -1 where none can be bound
// (no sockets here): the flock is then the lock.
int lockByName(int folder)
{
    struct stat st;
    if (::fstat(folder, &st) != 0)
        return -1;
    const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name starts with a zero byte: abstract, no file.
    const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "primgen-folder-%llx-%llx",
                                (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(n));
    while (::bind(s, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (errno != EADDRINUSE && errno != EINTR) {
            ::close(s);
            return -1;
        }
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return s;
}

} // namespace

FolderLocks::FolderLocks(const std::vector<int>& fds) : folders(fds)
{
    for (int f : folders) {
        while (::flock(f, LOCK_EX) != 0 && errno == EINTR) {
        }
        const int name = lockByName(f);
        if (name >= 0)
            names.push_back(name);
    }
}

FolderLocks::~FolderLocks()
{
    for (int name : names)
        ::close(name);
    for (int f : folders)
        ::flock(f, LOCK_UN);
}

std::string cannotWrite(const std::string& path, const std::string& why)
{
    return "cannot write " + printable(path) + ": " + why;
}

bool openOutput(OutputFile& out, const std::string& path, bool unnamed)
{
    fileSizeLimitAsError();
    out = OutputFile{};
    out.path = path;
    // What the links end at, when they end at something: a link whose text is
    // no path (/dev/stdout to a pipe) is judged by that.
    struct stat end;
    if (::stat(path.c_str(), &end) == 0 && !S_ISREG(end.st_mode)) {
        failWith(out, S_ISDIR(end.st_mode) ? "it is a folder" : "it is not a regular file");
        return false;
    }
    std::string target = path;
    if (const int err = followLinks(target)) {
        if (err == foreignLink)
            failWith(out, "a link of another user's in a folder anyone may write, which the system does not "
                          "follow");
        else
            fail(out, err);
        return false;
    }
    out.target = target;
    out.name = baseName(target);
    const std::string folder = folderOf(target);
    out.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out.folder < 0 && errno == EACCES)
        out.folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (out.folder < 0) {
        fail(out, errno);
        return false;
    }
    struct stat st;
    const bool exists = ::fstatat(out.folder, out.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        fail(out, errno);
    else if (exists && S_ISDIR(st.st_mode))
        failWith(out, "it is a folder");
    else if (exists && !S_ISREG(st.st_mode))
        failWith(out, "it is not a regular file");
    else if (exists && writeProtected(out, st))
        failWith(out, "it is write-protected");
    if (!out.error.empty()) {
        discardOutput(out);
        return false;
    }

    int err = EOPNOTSUPP;
    if (unnamed) {
        out.fd = ::openat(out.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        err = errno;
    }
    if (out.fd < 0 && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
        // No unnamed files here (or in this kernel): a named one.
        out.temp = makeNamed(out.folder, err, [&](const std::string& name) {
            out.fd = ::openat(out.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return out.fd < 0 ? errno : 0;
        });
    }
    if (out.fd < 0) {
        fail(out, err);
        discardOutput(out);
        return false;
    }
    // The replaced file's owner and group where the system lets us give them
    // (root may; others may keep a group they belong to), then its mode, which
    // changing the owner can clear bits of. A program's set-user-id bit (and
    // set-group-id, where the group may run it) goes, as the system drops them
    // when a file is written: new contents do not inherit the old rights.
    if (exists && (st.st_uid != geteuid() || st.st_gid != getegid()) && ::fchown(out.fd, st.st_uid, st.st_gid) != 0)
        (void)::fchown(out.fd, uid_t(-1), st.st_gid);
    mode_t mode = exists ? (st.st_mode & 07777) : newFileMode();
    mode &= ~mode_t(S_ISUID | ((mode & S_IXGRP) ? S_ISGID : 0));
    if (::fchmod(out.fd, mode) != 0) {
        fail(out, errno);
        discardOutput(out);
        return false;
    }
    out.buffer.reserve(bufferSize);
    return true;
}

void openStandardOutput(OutputFile& out)
{
    fileSizeLimitAsError();
    out = OutputFile{};
    out.path = "-";
    out.fd = STDOUT_FILENO;
    out.buffer.reserve(bufferSize);
}

void writeBytes(OutputFile& out, const void* data, std::size_t size)
{
    if (!out.error.empty())
        return;
    const char* bytes = static_cast<const char*>(data);
    if (out.buffer.size() + size > bufferSize) {
        if (!flush(out))
            return;
        if (size >= bufferSize) {
            writeAll(out, bytes, size);
            return;
        }
    }
    out.buffer.insert(out.buffer.end(), bytes, bytes + size);
}

void writeText(OutputFile& out, const std::string& text) { writeBytes(out, text.data(), text.size()); }

bool finishOutput(OutputFile& out)
{
    flush(out);
    if (out.fd >= 0 && out.fd != STDOUT_FILENO && out.error.empty() && ::fsync(out.fd) != 0)
        fail(out, errno);
    return out.error.empty();
}

bool replaceTargets(const std::vector<OutputFile*>& outs)
{
    for (OutputFile* o : outs)
        if (!o->error.empty() || o->fd < 0)
            return false;
    // A set of files is replaced under a lock on each folder, so that two
    // writers' steps do not interleave.
    const std::vector<int> folders = distinctFolders(outs);
    bool ok = true;
    {
        const FolderLocks locks(outs.size() > 1 ? folders : std::vector<int>{});
        std::vector<Placed> placed;
        SignalsHeld held;
        for (std::size_t k = 0; k < outs.size() && ok; k++) {
            Placed p{outs[k], false, {}};
            ok = place(*outs[k], k + 1 < outs.size(), p);
            if (ok)
                placed.push_back(p);
        }
        if (!ok) {
            for (auto p = placed.rbegin(); p != placed.rend(); ++p)
                restore(*p);
        } else {
            for (const Placed& p : placed)
                if (!p.backup.empty()) {
                    ::unlinkat(p.out->folder, p.backup.c_str(), 0);
                    forgetTemp(p.out->folder, p.backup);
                }
        }
        // The renames last once the folders' entries are on disk too.
        for (int f : folders)
            ::fsync(f);
    }
    for (OutputFile* o : outs)
        if (ok)
            closeOutput(*o);
        else
            discardOutput(*o);
    return ok;
}

void discardOutput(OutputFile& out)
{
    if (!out.temp.empty()) {
        ::unlinkat(out.folder, out.temp.c_str(), 0);
        forgetTemp(out.folder, out.temp);
    }
    out.temp.clear();
    closeOutput(out);
}

std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    OutputFile out;
    try {
        if (!openOutput(out, path))
            return out.error;
        writeBytes(out, bytes.data(), bytes.size());
        if (!finishOutput(out) || !replaceTargets({&out})) {
            const std::string error = out.error;
            discardOutput(out);
            return error;
        }
        return "";
    } catch (const std::bad_alloc&) {
        discardOutput(out);
        return cannotWrite(path, "out of memory");
    }
}

} // namespace prim
