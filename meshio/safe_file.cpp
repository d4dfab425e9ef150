#include "safe_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prim {

namespace {

constexpr std::size_t bufferSize = 1 << 20;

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

void fail(OutputFile& out, int err)
{
    if (out.error.empty())
        out.error = "cannot write " + out.path + ": " + std::strerror(err);
}

// The mode a new file gets: what the umask leaves of rw-rw-rw-.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeAll(OutputFile& out, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(out.fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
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

} // namespace

bool openOutput(OutputFile& out, const std::string& path)
{
    out = OutputFile{};
    out.path = path;
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        out.error = "cannot write " + path + ": " +
                    (S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
        return false;
    }
    std::string name = folderOf(path) + "/." + baseName(path) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(out, errno);
        return false;
    }
    out.fd = fd;
    out.temp = name;
    if (::fchmod(fd, exists ? (st.st_mode & 07777) : newFileMode()) != 0) {
        fail(out, errno);
        discardOutput(out);
        return false;
    }
    out.buffer.reserve(bufferSize);
    return true;
}

void openStandardOutput(OutputFile& out)
{
    out = OutputFile{std::string(1, '-'), {}, STDOUT_FILENO, {}, {}};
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
    if (out.fd >= 0 && out.fd != STDOUT_FILENO) {
        if (out.error.empty() && ::fsync(out.fd) != 0)
            fail(out, errno);
        if (::close(out.fd) != 0)
            fail(out, errno);
        out.fd = -1;
    }
    return out.error.empty();
}

bool replaceTarget(OutputFile& out)
{
    if (out.temp.empty())
        return out.error.empty();
    if (::rename(out.temp.c_str(), out.path.c_str()) != 0) {
        fail(out, errno);
        discardOutput(out);
        return false;
    }
    out.temp.clear();
    // The rename lasts once the folder's entry is on disk too.
    const int dir = ::open(folderOf(out.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void discardOutput(OutputFile& out)
{
    if (out.fd >= 0 && out.fd != STDOUT_FILENO)
        ::close(out.fd);
    out.fd = -1;
    if (!out.temp.empty())
        ::unlink(out.temp.c_str());
    out.temp.clear();
}

std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    OutputFile out;
    if (!openOutput(out, path))
        return out.error;
    writeBytes(out, bytes.data(), bytes.size());
    if (!finishOutput(out) || !replaceTarget(out)) {
        const std::string error = out.error;
        discardOutput(out);
        return error;
    }
    return "";
}

} // namespace prim
