#pragma once
// Large arrays in fresh memory: the mesh builder's and the solid stage's.
// An array of megabytes is made of pages the system faults in one by one as it
// is first written, and on many threads at once those faults queue on one lock.
// Where the system has them, such an array is asked for in huge pages
// (MADV_HUGEPAGE, 2 MiB a fault instead of 4 KiB) and, where it is to be filled
// in order, resident at once (MADV_POPULATE_WRITE, Linux 5.14 on). Where a call
// is refused nothing changes but the time. Internal to the library.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim::detail {

// Advice for the whole pages inside data .. data + bytes, for arrays of 4 MiB or
// more: huge pages, and with `populate` every page resident now.
inline void adviseLargeArray(const void* data, std::size_t bytes, bool populate)
{
    if (bytes < (std::size_t(4) << 20))
        return;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end <= begin)
        return;
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    if (populate)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

// Room for n values, resident at once when it is new (an array to be appended to).
template <class T>
void reserveFilled(std::vector<T>& v, std::size_t n)
{
    const bool fresh = v.capacity() < n;
    v.reserve(n);
    if (fresh)
        adviseLargeArray(v.data(), n * sizeof(T), true);
}

// An array of n copies of `value`, in huge pages where it is large.
template <class T>
std::vector<T> largeArray(std::size_t n, T value = T())
{
    std::vector<T> v;
    v.reserve(n);
    adviseLargeArray(v.data(), n * sizeof(T), false);
    v.resize(n, value);
    return v;
}

} // namespace prim::detail
