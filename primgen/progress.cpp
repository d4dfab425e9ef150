/*
 * Keeps one status line up to date from a thread of its own while the owner works. The owner names
 * the work through stage, and the destructor sets done_, wakes the thread and joins it, so the
 * line is cleared before destruction ends. Both stage_ and done_ are shared under mutex_.
 */
#include "progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace prim {

namespace {

void writeAll(int out, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(out, text.data() + done, text.size() - done);
        // Progress is only a courtesy, so a write that fails drops the rest of the text and the
        // work goes on.
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

} // namespace

Progress::Progress(bool show, int out) : out_(out)
{
    if (show)
        thread_ = std::thread([this] { run(); });
}

Progress::~Progress()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Progress::stage(const std::string& what)
{
    std::lock_guard<std::mutex> lock(mutex_);
    stage_ = what;
}

void Progress::run()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    // Nothing for the first half second: most work is done by then.
    if (wake_.wait_until(lock, start + std::chrono::milliseconds(500), [this] { return done_; }))
        return;
    bool shown = false;
    while (!done_) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", std::chrono::duration<double>(Clock::now() - start).count());
        // Carriage return, the line, and the rest of the old one erased.
        writeAll(out_, "\rprimgen: " + stage_ + "... " + seconds + " s\033[K");
        shown = true;
        // The wait lets go of the mutex, so stage can get in between two repaints; a new name
        // shows at the next one.
        wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return done_; });
    }
    if (shown)
        writeAll(out_, "\r\033[K");
}

} // namespace prim
