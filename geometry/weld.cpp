#include "weld.h"

#include "face_geometry.h"
#include "mesh_edges.h"
#include "parallel_blocks.h"
#include "solid.h"

#include <algorithm>
#include <cmath>

namespace prim {

using namespace detail;

namespace {

bool samePoint(const float* a, const float* b)
{
    return floatKey(a[0]) == floatKey(b[0]) && floatKey(a[1]) == floatKey(b[1]) &&
           floatKey(a[2]) == floatKey(b[2]);
}

std::uint64_t pointHash(const float* p)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (int k = 0; k < 3; k++) {
        h ^= floatKey(p[k]);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    return h;
}

std::uint32_t findRoot(std::vector<std::uint32_t>& parent, std::uint32_t x)
{
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// The positions on a free edge, each once, in increasing order.
std::vector<std::uint32_t> freePositions(const Faces& f, std::size_t positions)
{
    const EdgeIndex e(f, positions);
    std::vector<std::uint32_t> free;
    for (const std::uint32_t h : freeHalfEdges(f, e)) {
        free.push_back(f.from(h));
        free.push_back(f.to(h));
    }
    std::sort(free.begin(), free.end());
    free.erase(std::unique(free.begin(), free.end()), free.end());
    return free;
}

} // namespace

std::vector<std::uint32_t> firstEqualPoints(const std::vector<float>& points)
{
    // The points are put in buckets by a hash of their value (a stable radix
    // pass, sequential rather than a large table's random probes), and equal
    // points found within each bucket.
    const std::size_t n = points.size() / 3;
    const auto at = [&](std::size_t i) { return &points[3 * i]; };
    // Into 1024 buckets by the hash's top bits, stably, block by block: the
    // buckets counted, then each point's key (the hash's top half and its
    // index) put in its bucket, the hash found again rather than kept.
    constexpr int bucketBits = 10;
    constexpr std::size_t buckets = std::size_t(1) << bucketBits;
    const auto key = [&](std::size_t i) { return (pointHash(at(i)) & 0xffffffff00000000ull) | i; };
    const auto bucketOf = [](std::uint64_t k) { return std::size_t(k >> (64 - bucketBits)); };
    const std::size_t b = blocks(n);
    std::vector<std::size_t> place(b * buckets, 0);  // per block and bucket: where its next key goes
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i++)
            place[block * buckets + bucketOf(key(i))]++;
    });
    std::vector<std::size_t> bucketStart(buckets + 1, 0);
    std::size_t sum = 0;
    for (std::size_t u = 0; u < buckets; u++) {
        bucketStart[u] = sum;
        for (std::size_t block = 0; block < b; block++) {
            const std::size_t c = place[block * buckets + u];
            place[block * buckets + u] = sum;
            sum += c;
        }
    }
    bucketStart[buckets] = sum;
    std::vector<std::uint64_t> keys = largeArray<std::uint64_t>(n);
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i++) {
            const std::uint64_t k = key(i);
            keys[place[block * buckets + bucketOf(k)]++] = k;
        }
    });
    // Each bucket's points, in the order of their indices, looked up in a table
    // of the bucket's own (a few thousand entries: it stays in the cache) by the
    // rest of their hash: a point is the first of its value, or equal to the
    // first one before it. Only the latter are written there in bucket order
    // (the points' indices at random).
    std::vector<std::uint32_t> first = largeArray<std::uint32_t>(n);
    parallelFor(n, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i++)
            first[i] = std::uint32_t(i);
    });
    parallelFor(buckets, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<std::uint32_t> table;
        for (std::size_t u = begin; u < end; u++) {
            const std::size_t from = bucketStart[u], to = bucketStart[u + 1];
            std::size_t size = 16;
            while (size < 2 * (to - from))
                size *= 2;
            table.assign(size, none);
            for (std::size_t k = from; k < to; k++) {
                const std::uint32_t i = std::uint32_t(keys[k]), hash = std::uint32_t(keys[k] >> 32);
                for (std::size_t slot = hash & (size - 1);; slot = (slot + 1) & (size - 1)) {
                    const std::uint32_t e = table[slot];
                    if (e == none) {
                        table[slot] = std::uint32_t(k);
                        break;
                    }
                    const std::uint32_t j = std::uint32_t(keys[e]);
                    if (std::uint32_t(keys[e] >> 32) == hash && samePoint(at(j), at(i))) {
                        first[i] = j;
                        break;
                    }
                }
            }
        }
    }, n < (std::size_t(1) << 20) ? buckets : buckets / 64);
    return first;
}

Welded weldByValue(std::vector<float>&& positions)
{
    const std::size_t n = positions.size() / 3;
    std::vector<std::uint32_t> first = firstEqualPoints(positions);
    // The vertices first of their point are the positions, in order; the others
    // take the position of the one they equal.
    const auto own = [&](std::size_t v) { return first[v] == v; };
    const std::vector<std::size_t> positionStart = keptStarts(n, own);
    const std::size_t count = positionStart.back();
    Welded w;
    w.firstVertex = largeArray<std::uint32_t>(count);
    if (count == n) {  // as a rule: no two vertices alike, vertex v is position v
        parallelFor(n, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t v = begin; v < end; v++)
                w.firstVertex[v] = std::uint32_t(v);
        });
        w.points = std::move(positions);
        w.positionOf = std::move(first);
        return w;
    }
    w.points = largeArray<float>(3 * count);
    w.positionOf = largeArray<std::uint32_t>(n);
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::size_t id = positionStart[block];
        for (std::size_t v = begin; v < end; v++)
            if (own(v)) {
                w.positionOf[v] = std::uint32_t(id);
                w.firstVertex[id] = std::uint32_t(v);
                std::copy_n(&positions[3 * v], 3, &w.points[3 * id]);
                id++;
            }
    });
    parallelFor(n, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; v++)
            if (!own(v))
                w.positionOf[v] = w.positionOf[first[v]];
    });
    return w;
}

Welded weldFreeEdges(Welded&& welded, const std::vector<std::uint32_t>& triangles)
{
    Welded w = std::move(welded);
    const std::size_t positions = w.positions();
    const std::vector<std::uint32_t> free = freePositions(Faces{triangles, w.positionOf}, positions);
    const double tolerance = solidWeldTolerance * diagonal(w.points, positions);
    if (free.empty() || !(tolerance > 0.0))
        return w;
    // Cells of the tolerance's size: a pair within it lies in neighbouring cells.
    struct Entry {
        long long cell[3];
        std::uint32_t id;
    };
    std::vector<Entry> entries;
    for (std::uint32_t id : free) {
        Entry en{{0, 0, 0}, id};
        for (int a = 0; a < 3; a++)
            en.cell[a] = (long long)std::floor(w.points[3 * std::size_t(id) + a] / tolerance);
        entries.push_back(en);
    }
    const auto less = [](const Entry& a, const Entry& b) {
        return std::lexicographical_compare(a.cell, a.cell + 3, b.cell, b.cell + 3);
    };
    std::sort(entries.begin(), entries.end(), less);
    std::vector<std::uint32_t> parent(positions);
    for (std::size_t p = 0; p < positions; p++)
        parent[p] = std::uint32_t(p);
    for (const Entry& en : entries)
        for (long long dx = -1; dx <= 1; dx++)
            for (long long dy = -1; dy <= 1; dy++)
                for (long long dz = -1; dz <= 1; dz++) {
                    const Entry key{{en.cell[0] + dx, en.cell[1] + dy, en.cell[2] + dz}, 0};
                    for (auto it = std::lower_bound(entries.begin(), entries.end(), key, less);
                         it != entries.end() && !less(key, *it); ++it) {
                        const Vec d = minus(at(w.points, en.id), at(w.points, it->id));
                        if (it->id != en.id && std::sqrt(dot(d, d)) <= tolerance) {
                            const std::uint32_t a = findRoot(parent, en.id), b = findRoot(parent, it->id);
                            if (a != b) {
                                parent[std::max(a, b)] = std::min(a, b);
                                w.joinedByDistance++;
                            }
                        }
                    }
                }
    for (std::uint32_t& p : w.positionOf)
        p = findRoot(parent, p);
    return w;
}

} // namespace prim
