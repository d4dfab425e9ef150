#pragma once
// Threads that may fail to start. The system refuses a thread when the user's
// process limit or the address space (its stack) runs out; the work is then done
// on fewer threads, never given up. Shared by the solid stage and the writers.

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace prim {

// A thread running `f`, or, where the system will not start one, `f` run here
// and an empty (not joinable) thread returned.
template <class F>
std::thread runBeside(F f)
{
    try {
        return std::thread(f);
    } catch (const std::system_error&) {
        f();
        return std::thread();
    }
}

// A thread running `f`, or an empty one where the system will not start it.
template <class F>
std::thread startIfPossible(F f)
{
    try {
        return std::thread(std::move(f));
    } catch (const std::system_error&) {
        return std::thread();
    }
}

} // namespace prim
