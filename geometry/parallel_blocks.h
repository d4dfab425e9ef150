#pragma once
// How the solid stage works on a large mesh: over index ranges cut into blocks
// of a fixed size, the blocks shared out over solidThreads() threads (solid.h).
// A block's number and range never depend on the number of threads, so neither
// does anything summed block by block and combined in block order: the solid is
// the same on one thread as on sixteen. Internal to the library.

#include "large_arrays.h"
#include "solid.h"
#include "thread_start.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace prim::detail {

// The id of nothing, in the stage's arrays of ids (vertex, position, record,
// half-edge).
inline constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

inline constexpr std::size_t blockSize = std::size_t(1) << 18;

// The blocks over 0 .. n - 1.
inline std::size_t blocks(std::size_t n, std::size_t size = blockSize) { return (n + size - 1) / size; }

// `each(block, begin, end)` for every block of 0 .. n - 1, on solidThreads()
// threads (on this one alone where there is one block). `each` may run on
// several blocks at once: it writes only what is its block's own. The threads
// take the blocks in turn, so a thread the system will not start means fewer
// threads, not lost blocks; what `each` throws (out of memory) is thrown here
// once every thread has stopped.
template <class Each>
void parallelFor(std::size_t n, Each each, std::size_t size = blockSize)
{
    const std::size_t b = blocks(n, size);
    const std::size_t t = b <= 1 ? 1 : std::min(solidThreads(), b);
    if (t <= 1) {
        for (std::size_t block = 0; block < b; block++)
            each(block, block * size, std::min(n, (block + 1) * size));
        return;
    }
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::exception_ptr failure;
    const auto run = [&] {
        try {
            for (std::size_t block = next++; block < b; block = next++)
                each(block, block * size, std::min(n, (block + 1) * size));
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failing);
            if (!failure)
                failure = std::current_exception();
            next = b;
        }
    };
    std::thread threads[16];
    for (std::size_t k = 1; k < t && k < std::size(threads); k++) {
        threads[k] = startIfPossible(run);
        if (!threads[k].joinable())
            break;
    }
    run();
    for (std::thread& th : threads)
        if (th.joinable())
            th.join();
    if (failure)
        std::rethrow_exception(failure);
}

// An array of n values, its pages made resident block by block on the threads
// when it is large (the system's work for fresh memory, which is most of the
// stage's time on a large mesh, shared out as the rest is).
template <class T>
std::vector<T> largeArray(std::size_t n, T value = T())
{
    std::vector<T> v;
    v.reserve(n);
    if (n * sizeof(T) >= largeArrayBytes) {
        const char* base = reinterpret_cast<const char*>(v.data());
        parallelFor(n * sizeof(T), [&](std::size_t, std::size_t begin, std::size_t end) {
            populatePages(base + begin, end - begin);
        }, largeArrayBytes);
    }
    v.resize(n, value);
    return v;
}

// Where each block's items that `keep(i)` holds start among all kept items of
// 0 .. n - 1, and how many there are (the last entry): a count a block, summed
// in order. With it a block can write its kept items to their places on its own.
template <class Keep>
std::vector<std::size_t> keptStarts(std::size_t n, Keep keep)
{
    std::vector<std::size_t> start(blocks(n) + 1, 0);
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::size_t c = 0;
        for (std::size_t i = begin; i < end; i++)
            c += keep(i) ? 1 : 0;
        start[block + 1] = c;
    });
    for (std::size_t b = 1; b < start.size(); b++)
        start[b] += start[b - 1];
    return start;
}

} // namespace prim::detail
