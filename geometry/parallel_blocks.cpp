#include "parallel_blocks.h"

#include "portable.h"

#include <sched.h>

namespace prim {

std::size_t solidThreads()
{
    if (!haveThreads)
        return 1;
#if defined(__GLIBC__)
    // The affinity is one call; the processor count (a file read) only where it fails.
    cpu_set_t set;
    const std::size_t n = sched_getaffinity(0, sizeof set, &set) == 0 ? std::size_t(CPU_COUNT(&set))
                                                                      : std::thread::hardware_concurrency();
#else
    const std::size_t n = std::thread::hardware_concurrency();
#endif
    return std::clamp<std::size_t>(n, 1, 16);
}

} // namespace prim
