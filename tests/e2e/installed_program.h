#pragma once
// For the tests that make files (an install, the Debian package, screenshots): a
// scratch folder, and a program from an installed tree started on Xvfb.
#include <string>

namespace e2e {

// A folder under /tmp, removed with all it holds whatever the test's outcome.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path;  // empty when it could not be made
};

// Runs the program at `path` on a private Xvfb, expects its window `title` to
// show a lit scene, and "q" to end it with status 0 (gtest failures otherwise).
void expectDrawsAndQuits(const std::string& path, const std::string& title);

} // namespace e2e
