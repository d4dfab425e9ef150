#pragma once
// Large arrays in fresh memory: the mesh builder's and the solid stage's.
// An array of megabytes is made of pages the system faults in one by one as it
// is first written. Such an array is made resident in one call instead
// (MADV_POPULATE_WRITE, Linux 5.14 on), before it is filled; where the call is
// refused nothing changes but the time. (Huge pages are not asked for: where
// memory is fragmented, as after another large program, the system compacts it
// for them first, and that costs more than the faults.) Internal to the library.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim::detail {

// Arrays this large or larger are made resident at once.
inline constexpr std::size_t largeArrayBytes = std::size_t(4) << 20;

// Every whole page inside data .. data + bytes resident now.
inline void populatePages(const void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

// The whole pages inside data .. data + bytes handed back to the system: what
// they held is gone, and they are fresh memory again when next written.
inline void releasePagesAfter(const void* data, std::size_t bytes)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// The same for an array of largeArrayBytes or more.
inline void populate(const void* data, std::size_t bytes)
{
    if (bytes >= largeArrayBytes)
        populatePages(data, bytes);
}

// Room for n values, resident at once when it is new (an array to be appended to).
template <class T>
void reserveFilled(std::vector<T>& v, std::size_t n)
{
    const bool fresh = v.capacity() < n;
    v.reserve(n);
    if (fresh)
        populate(v.data(), n * sizeof(T));
}

} // namespace prim::detail
