#pragma once
// Progress of long work on standard error, when standard error is a terminal:
// once the work has taken half a second, one line says what is being done and
// for how long ("primgen: making the solid of sphere... 1.5 s"), rewritten in
// place four times a second and cleared when the work is done, so that a
// terminal is left as it was and a pipe or file never sees it.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace prim {

class Progress {
public:
    // Shown only when `show` (primgen passes isatty(2)); `out` is the descriptor written.
    Progress(bool show, int out);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // What is being done from now on, without "primgen: " or the dots.
    void stage(const std::string& what);

private:
    void run();

    int out_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string stage_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace prim
