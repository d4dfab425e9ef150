/*
 * Turns faces in two stages that share `piece` and `flip`. A breadth-first walk over shared edges
 * records which faces disagree with their piece's first face, then a signed sum over each piece
 * decides whether that first face itself was the wrong way round. No corner is swapped until both
 * are done, so the edge index and the sums all see the winding given.
 */
#include "orient.h"

#include "face_geometry.h"
#include "mesh_edges.h"
#include "parallel_blocks.h"

#include <algorithm>
#include <utility>

namespace prim {

using namespace detail;

Oriented orient(std::vector<std::uint32_t>&& triangles, const Welded& welded, const std::vector<float>& normals)
{
    Oriented o{std::move(triangles), 0, false};
    std::vector<std::uint32_t>& t = o.triangles;
    const Faces f{t, welded.positionOf};
    const EdgeIndex e(f, welded.positions());
    const std::size_t faces = f.count();
    // 1. The pieces, breadth first from each one's first face: `flip` says
    // whether a face must turn to agree with the piece's first face.
    std::vector<std::uint32_t> piece(faces, none);
    std::vector<unsigned char> flip(faces, 0);
    std::vector<std::uint32_t> queue;
    std::vector<bool> pieceClosed;
    for (std::size_t seed = 0; seed < faces; seed++) {
        if (piece[seed] != none)
            continue;
        const std::uint32_t id = std::uint32_t(pieceClosed.size());
        bool closed = true;
        piece[seed] = id;
        queue.assign(1, std::uint32_t(seed));
        // By index, since the queue grows while it is read.
        for (std::size_t q = 0; q < queue.size(); q++) {
            const std::uint32_t face = queue[q];
            for (std::uint32_t k = 0; k < 3; k++) {
                const EdgeFaces r = edgeFaces(f, e, 3 * face + k);
                if (r.same + r.opposite != 2) {
                    closed = false;
                    continue;
                }
                // Half-edge 3 * face + k belongs to face, so half-edge 7 leads back to face 2.
                const std::uint32_t other = r.twin / 3;
                if (piece[other] != none)
                    continue;
                piece[other] = id;
                // Two faces running the edge the same way need opposite flips: from a face with
                // flip 1, `same` == 2 gives 0 and `same` == 1 gives 1.
                flip[other] = flip[face] ^ (r.same == 2 ? 1 : 0);
                queue.push_back(other);
            }
        }
        pieceClosed.push_back(closed);
    }
    // 2. Each piece's sign, as its first face winds: volume when closed,
    // agreement with the normals when open.
    std::vector<double> sign(pieceClosed.size(), 0.0);
    for (std::size_t face = 0; face < faces; face++) {
        // Negated for a flipped face, so the sum is what the piece would have once its faces
        // agree.
        const double s = flip[face] ? -1.0 : 1.0;
        if (pieceClosed[piece[face]])
            sign[piece[face]] += s * faceVolume6(f, welded.points, face);
        else
            sign[piece[face]] += s * normalAgreement(f, welded.points, normals, face);
    }
    // A negative sum reverses the whole piece, so a face with flip 1 then stays and one with flip
    // 0 turns. A sum of zero keeps the first face's winding.
    for (std::size_t face = 0; face < faces; face++)
        if ((flip[face] != 0) != (sign[piece[face]] < 0.0)) {
            std::swap(t[3 * face + 1], t[3 * face + 2]);
            o.turnedFaces++;
        }
    o.closed = faces > 0 && std::find(pieceClosed.begin(), pieceClosed.end(), false) == pieceClosed.end();
    return o;
}

} // namespace prim
