#pragma once
// The edges of a mesh's faces, by position: every half-edge (corner k to corner
// k + 1 of a face, k modulo 3) listed by the position it leaves, so that the
// faces on an edge are found without a look at every face. Half-edge h is
// corner h % 3 of face h / 3. Internal to the library.

#include "parallel_blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim::detail {

// Triangles over vertex ids, three a face, and the position each vertex lies at.
struct Faces {
    const std::vector<std::uint32_t>& corners;  // vertex ids, three per face
    const std::vector<std::uint32_t>& positionOf;  // vertex id -> position id
    std::uint32_t pos(std::size_t h) const { return positionOf[corners[h]]; }
    std::uint32_t from(std::size_t h) const { return pos(h); }
    std::uint32_t to(std::size_t h) const { return pos(h - h % 3 + (h % 3 + 1) % 3); }
    std::size_t count() const { return corners.size() / 3; }
};

// A position's half-edges are in the order of their ids; where there are more
// than `sortedFrom` of them (a cone's apex, a fan's centre: as many as the shape
// has columns), they are sorted by the position they go to, and then by id, so
// that an edge is found in them by halving rather than by a look at each.
// The positions are 0 .. positions - 1.
struct EdgeIndex {
    static constexpr std::uint32_t sortedFrom = 16;
    std::vector<std::uint32_t> start;  // per position, into `out`
    std::vector<std::uint32_t> out;    // half-edges by the position they leave
    std::vector<std::uint32_t> outTo;  // the position each of them goes to, beside it

    EdgeIndex(const Faces& f, std::size_t positions);

    // Every half-edge from a to b, `each(half-edge)`, in the order of their ids.
    template <class Each>
    void edges(std::uint32_t a, std::uint32_t b, Each each) const
    {
        std::uint32_t k = start[a], e = start[a + 1];
        if (e - k > sortedFrom) {
            const auto at = outTo.begin();
            k = std::uint32_t(std::lower_bound(at + k, at + e, b) - at);
            e = std::uint32_t(std::upper_bound(at + k, at + e, b) - at);
        }
        for (; k < e; k++)
            if (outTo[k] == b)
                each(out[k]);
    }
};

// The faces on half-edge h's edge: `same` run it as h does (h among them),
// `opposite` the other way; `first` the smallest half-edge of the edge, `twin`
// one other half-edge when there is any.
struct EdgeFaces {
    int same = 0;
    int opposite = 0;
    std::uint32_t first = none;
    std::uint32_t twin = none;
};

inline EdgeFaces edgeFaces(const Faces& f, const EdgeIndex& e, std::uint32_t h)
{
    EdgeFaces r;
    const std::uint32_t a = f.from(h), b = f.to(h);
    r.first = h;
    e.edges(a, b, [&](std::uint32_t g) {
        r.same++;
        r.first = std::min(r.first, g);
        if (g != h)
            r.twin = g;
    });
    e.edges(b, a, [&](std::uint32_t g) {
        r.opposite++;
        r.first = std::min(r.first, g);
        r.twin = g;
    });
    return r;
}

// The half-edges on one face only (a hole's rim, an open shape's border), in
// the order of their ids.
std::vector<std::uint32_t> freeHalfEdges(const Faces& f, const EdgeIndex& e);

struct EdgeCounts {
    std::size_t edges = 0;
    std::size_t boundary = 0;     // on one face
    std::size_t nonManifold = 0;  // on three faces or more
    std::size_t misoriented = 0;  // on two faces that run it the same way
};

EdgeCounts countEdges(const Faces& f, const EdgeIndex& e);
inline EdgeCounts countEdges(const Faces& f, std::size_t positions) { return countEdges(f, EdgeIndex(f, positions)); }

} // namespace prim::detail
