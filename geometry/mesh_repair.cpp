#include "mesh_repair.h"

#include "mesh_edges.h"
#include "parallel_blocks.h"

#include <algorithm>
#include <array>
#include <utility>

namespace prim {

using namespace detail;

namespace {

// The faces for which `drop(triangles, face)` does not hold, in order; as a
// rule there are none to drop, and that is found on all threads.
template <class Drop>
KeptFaces dropFaces(std::vector<std::uint32_t>&& triangles, Drop drop)
{
    KeptFaces k{std::move(triangles), 0};
    std::vector<std::uint32_t>& t = k.triangles;
    const std::size_t faces = t.size() / 3;
    if (keptStarts(faces, [&](std::size_t f) { return !drop(t, f); }).back() == faces)
        return k;
    // In place: face f moves to kept <= f, after drop(t, f) has read it.
    std::size_t kept = 0;
    for (std::size_t f = 0; f < faces; f++) {
        if (drop(t, f))
            continue;
        std::copy_n(&t[3 * f], 3, &t[3 * kept]);
        kept++;
    }
    t.resize(3 * kept);
    k.dropped = faces - kept;
    return k;
}

} // namespace

KeptFaces dropDegenerateFaces(std::vector<std::uint32_t>&& triangles, const std::vector<std::uint32_t>& positionOf)
{
    return dropFaces(std::move(triangles), [&](const std::vector<std::uint32_t>& t, std::size_t f) {
        const std::uint32_t a = positionOf[t[3 * f]], b = positionOf[t[3 * f + 1]], c = positionOf[t[3 * f + 2]];
        return a == b || b == c || a == c;
    });
}

KeptFaces dropDuplicateFaces(std::vector<std::uint32_t>&& triangles, const std::vector<std::uint32_t>& positionOf)
{
    const std::vector<std::uint32_t>& t = triangles;
    const std::size_t faces = t.size() / 3;
    // The faces by their sorted positions, then by id: each group of faces over
    // the same positions together, in face order.
    std::vector<std::array<std::uint32_t, 4>> keys(faces);
    for (std::size_t f = 0; f < faces; f++) {
        std::array<std::uint32_t, 4> k = {positionOf[t[3 * f]], positionOf[t[3 * f + 1]], positionOf[t[3 * f + 2]],
                                          std::uint32_t(f)};
        std::sort(k.begin(), k.begin() + 3);
        keys[f] = k;
    }
    std::sort(keys.begin(), keys.end());
    // Whether face f runs its positions in increasing order, turned round.
    const auto even = [&](std::uint32_t f) {
        const std::uint32_t a = positionOf[t[3 * f]], b = positionOf[t[3 * f + 1]], c = positionOf[t[3 * f + 2]];
        return (a < b) + (b < c) + (c < a) == 2;
    };
    std::vector<unsigned char> drop(faces, 0);
    for (std::size_t k = 0; k < faces;) {
        std::size_t end = k + 1;
        while (end < faces && std::equal(keys[end].begin(), keys[end].begin() + 3, keys[k].begin()))
            end++;
        if (end - k > 1) {
            std::size_t evens = 0;
            for (std::size_t j = k; j < end; j++)
                evens += even(keys[j][3]);
            const std::size_t odds = end - k - evens;
            // The winding left over after opposite pairs cancel, if any.
            const int keep = evens > odds ? 1 : odds > evens ? 0 : -1;
            bool kept = false;
            for (std::size_t j = k; j < end; j++) {
                const bool stays = !kept && keep >= 0 && int(even(keys[j][3])) == keep;
                kept = kept || stays;
                drop[keys[j][3]] = !stays;
            }
        }
        k = end;
    }
    return dropFaces(std::move(triangles), [&](const std::vector<std::uint32_t>&, std::size_t f) { return drop[f] != 0; });
}

std::vector<std::uint32_t> closeHoles(std::vector<std::uint32_t>&& triangles, const Welded& welded)
{
    std::vector<std::uint32_t> t = std::move(triangles);
    const Faces f{t, welded.positionOf};
    // Both ends of every free half-edge, by position (a hole's positions have two).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> free;  // (position, half-edge)
    for (const std::uint32_t h : freeHalfEdges(f, EdgeIndex(f, welded.positions()))) {
        free.push_back({f.from(h), h});
        free.push_back({f.to(h), h});
    }
    std::sort(free.begin(), free.end());
    // Each loop followed from its least position's first unused free half-edge,
    // one free half-edge to the next at each position it reaches.
    std::vector<unsigned char> used(t.size(), 0);
    std::vector<std::uint32_t> fans;
    for (const auto& start : free) {
        if (used[start.second])
            continue;
        used[start.second] = 1;
        const std::uint32_t first = f.from(start.second);
        std::vector<std::uint32_t> loop = {first};
        for (std::uint32_t p = f.to(start.second); p != first;) {
            loop.push_back(p);
            std::uint32_t next = none;
            for (auto it = std::lower_bound(free.begin(), free.end(), std::make_pair(p, 0u));
                 it != free.end() && it->first == p; ++it)
                if (!used[it->second]) {
                    next = it->second;
                    break;
                }
            if (next == none)
                break;
            used[next] = 1;
            p = f.from(next) == p ? f.to(next) : f.from(next);
        }
        // Wound against the rim's first edge, as the face on the other side of it.
        const std::vector<std::uint32_t>& v = welded.firstVertex;
        for (std::size_t k = 1; k + 1 < loop.size(); k++)
            fans.insert(fans.end(), {v[loop[0]], v[loop[k + 1]], v[loop[k]]});
    }
    t.insert(t.end(), fans.begin(), fans.end());
    return t;
}

} // namespace prim
