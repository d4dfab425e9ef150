#pragma once
// Work done with the calling thread bound to one processor, for the tests that
// compare what the solid stage makes on one thread with what it makes on many.

#include <sched.h>

#include <functional>

namespace prim::tests {

// Runs `work` with the calling thread bound to the first processor it may run
// on, and binds it to all of them again after. False, and nothing run, where it
// may run on one processor only or its processors cannot be read or set.
inline bool onOneProcessor(const std::function<void()>& work)
{
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return false;
    work();
    return sched_setaffinity(0, sizeof all, &all) == 0;
}

} // namespace prim::tests
