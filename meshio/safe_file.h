#pragma once
// Output that replaces a file only whole, and leaves nothing behind otherwise.
//
// The bytes go to an unnamed temporary file (O_TMPFILE) in the target's folder,
// which the system removes whatever ends the program, even SIGKILL. Replacing
// syncs it, gives it a name and renames that over the target in one step. On a
// file system without unnamed files the temporary file has a short name of its
// own (".primgen-XXXXXX"), removed on failure and by a handler for every
// signal that ends a program and can be caught (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE and the rest), which then ends the program
// by the signal as before. SIGXFSZ is ignored while writing: a file size limit
// is a failed write like a full disk.
//
// A symbolic link is written through to the file at the end of its chain (a
// dangling link creates its target), in that file's folder. A file that is
// write-protected is refused; a replaced file keeps its mode and, where the
// system allows it, its owner and group. Standard output is an output too,
// written straight through.

#include <cstddef>
#include <string>
#include <vector>

namespace prim {

struct OutputFile {
    std::string path;    // as given, for messages; "-" for standard output
    std::string target;  // the file written: `path` at the end of its links
    int folder = -1;     // the target's folder, open while the output is
    std::string name;    // the target's name in `folder`
    int fd = -1;
    std::string temp;    // the temporary file's name in `folder`, when it has one
    std::vector<char> buffer;
    std::string error;   // the first failure, as a line for the user
};

// A temporary file for `path`, with the mode (and owner) the target has or would
// get. False, with `error` set, when there is none to be had: no such folder, no
// permission, a folder or a write-protected file at `path`. `unnamed` false
// takes a named temporary file even where unnamed ones are to be had.
bool openOutput(OutputFile& out, const std::string& path, bool unnamed = true);
void openStandardOutput(OutputFile& out);

// Buffered; after a failure writes do nothing and `error` says what failed.
void writeBytes(OutputFile& out, const void* data, std::size_t size);
void writeText(OutputFile& out, const std::string& text);

// Flushes and syncs. False, with `error` set, on any failure so far.
bool finishOutput(OutputFile& out);
// Puts the finished outputs in place of their targets, in order, all or none:
// when one fails, those before it get back the files they replaced. Other
// writers through this function that share a folder with them wait meanwhile
// (a lock on each folder), so a set such as an .obj and its .mtl always comes
// from one run. The signals above wait until it is done; SIGKILL cannot, and
// one in the microseconds of the renames may leave a ".primgen-XXXXXX" name
// beside the target or, of a set, the earlier files new and the later old.
bool replaceTargets(const std::vector<OutputFile*>& outs);
// The locks replaceTargets holds while it puts a set of files in place, one on
// each folder (open descriptors, in the order of distinct device and inode):
// flock on the folder, and a name in the abstract socket namespace made of its
// device and inode, which a writer that may not read the folder (its descriptor
// open as O_PATH, which flock does not take) takes alone. Both wait for the
// other writers' and go with the process, whatever ends it, leaving no file.
struct FolderLocks {
    explicit FolderLocks(const std::vector<int>& folders);
    ~FolderLocks();
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;
    std::vector<int> names;  // the bound sockets
    std::vector<int> folders;
};

// Closes and removes the temporary file, if any.
void discardOutput(OutputFile& out);

// `bytes` as the whole of `path`, replacing it only whole: "" or the error line.
std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);

// "cannot write PATH: WHY", PATH shown printable.
std::string cannotWrite(const std::string& path, const std::string& why);

} // namespace prim
