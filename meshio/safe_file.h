#pragma once
// Output that replaces a file only whole. The bytes go to a temporary file in
// the target's own folder; finishing flushes and syncs it, and replacing renames
// it over the target in one step. Until then the target is untouched, and a
// discarded or failed output leaves nothing behind. Standard output is an
// output too, written straight through.

#include <cstddef>
#include <string>
#include <vector>

namespace prim {

struct OutputFile {
    std::string path;  // the file to replace; "-" for standard output
    std::string temp;  // the temporary file, while there is one
    int fd = -1;
    std::vector<char> buffer;
    std::string error;  // the first failure, as a line for the user
};

// A temporary file beside `path`, with the mode the target has (or would get).
// False, with `error` set, when there is none to be had: no such folder, no
// permission, a folder at `path`.
bool openOutput(OutputFile& out, const std::string& path);
void openStandardOutput(OutputFile& out);

// Buffered; after a failure writes do nothing and `error` says what failed.
void writeBytes(OutputFile& out, const void* data, std::size_t size);
void writeText(OutputFile& out, const std::string& text);

// Flushes, syncs and closes. False, with `error` set, on any failure so far.
bool finishOutput(OutputFile& out);
// Renames the finished temporary file over the target.
bool replaceTarget(OutputFile& out);
// Closes and removes the temporary file, if any.
void discardOutput(OutputFile& out);

// `bytes` as the whole of `path`, replacing it only whole: "" or the error line.
std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace prim
