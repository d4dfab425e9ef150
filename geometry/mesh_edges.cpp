/*
 * Sorts half-edges into runs by the position they leave, then looks up each half-edge's edge in
 * those runs to list the free ones and to tally the kinds of edge. The index stores half-edge ids,
 * not corners, so query it with the Faces it was built from. Both queries only read it, and each
 * block writes to its own slot.
 */
#include "mesh_edges.h"

#include <tuple>
#include <utility>

namespace prim::detail {

EdgeIndex::EdgeIndex(const Faces& f, std::size_t positions)
    : start(positions + 1, 0), out(f.corners.size()), outTo(f.corners.size())
{
    // Counts go one slot up, so the running sum turns start[p] into p's first slot: counts 2, 0, 3
    // give 0, 2, 2, 5. Position ids must be below `positions`.
    for (std::size_t h = 0; h < f.corners.size(); h++)
        start[f.from(h) + 1]++;
    for (std::size_t p = 0; p < positions; p++)
        start[p + 1] += start[p];
    // Write cursors, copied so that `start` stays intact; taking h in ascending order leaves each
    // run in id order.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t h = 0; h < f.corners.size(); h++) {
        const std::uint32_t k = fill[f.from(h)]++;
        out[k] = std::uint32_t(h);
        outTo[k] = f.to(h);
    }
    parallelFor(positions, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> run;
        for (std::size_t p = begin; p < end; p++) {
            const std::uint32_t s = start[p], e = start[p + 1];
            // Must match the test in edges(), which searches longer runs by halving and needs them
            // sorted.
            if (e - s <= sortedFrom)
                continue;
            run.clear();
            for (std::uint32_t k = s; k < e; k++)
                run.push_back({outTo[k], out[k]});
            std::sort(run.begin(), run.end());
            for (std::uint32_t k = s; k < e; k++)
                std::tie(outTo[k], out[k]) = run[k - s];
        }
    });
}

std::vector<std::uint32_t> freeHalfEdges(const Faces& f, const EdgeIndex& e)
{
    // Found block by block, joined in block order.
    std::vector<std::vector<std::uint32_t>> part(blocks(f.corners.size()));
    parallelFor(f.corners.size(), [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t h = begin; h < end; h++) {
            // h counts itself in `same`; one whose ends are the same position counts in `opposite`
            // too, so it is never free.
            const EdgeFaces r = edgeFaces(f, e, std::uint32_t(h));
            if (r.same + r.opposite == 1)
                part[block].push_back(std::uint32_t(h));
        }
    });
    std::vector<std::uint32_t> free;
    for (const std::vector<std::uint32_t>& p : part)
        free.insert(free.end(), p.begin(), p.end());
    return free;
}

EdgeCounts countEdges(const Faces& f, const EdgeIndex& e)
{
    // Each edge counted once, at its smallest half-edge; a count a block, summed.
    std::vector<EdgeCounts> part(blocks(f.corners.size()));
    parallelFor(f.corners.size(), [&](std::size_t block, std::size_t begin, std::size_t end) {
        EdgeCounts& c = part[block];
        for (std::size_t h = begin; h < end; h++) {
            const EdgeFaces r = edgeFaces(f, e, std::uint32_t(h));
            if (r.first != h)
                continue;
            c.edges++;
            const int n = r.same + r.opposite;
            // One face also has `opposite` 0, so it is tested before misorientation; a sound pair,
            // 1 and 1, adds to `edges` alone.
            if (n == 1)
                c.boundary++;
            else if (n > 2)
                c.nonManifold++;
            else if (r.opposite == 0)
                c.misoriented++;
        }
    });
    EdgeCounts c;
    for (const EdgeCounts& p : part) {
        c.edges += p.edges;
        c.boundary += p.boundary;
        c.nonManifold += p.nonManifold;
        c.misoriented += p.misoriented;
    }
    return c;
}

} // namespace prim::detail
