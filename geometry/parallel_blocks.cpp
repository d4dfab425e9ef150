#include "parallel_blocks.h"

#include "portable.h"

#include <sched.h>

namespace prim {

std::size_t solidThreads()
{
    if (!haveThreads)
        return 1;
    std::size_t n = std::thread::hardware_concurrency();
#if defined(__GLIBC__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        n = std::size_t(CPU_COUNT(&set));
#endif
    return std::clamp<std::size_t>(n, 1, 16);
}

} // namespace prim
