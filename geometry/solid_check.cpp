#include "solid_check.h"

#include "face_geometry.h"
#include "mesh_edges.h"
#include "mesh_report.h"
#include "weld.h"
#include "welded_solid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace prim {

const char* const noInside = "it has no inside (its volume is 0: a flat or doubled surface)";
const char* const pinchedSheets = "two sheets of its surface meet at one point";
const char* const unmatchedEdges = "its faces do not meet two at every edge";

namespace {

using namespace detail;

// Whether two positions are one float (grid nodes apart that round together,
// a placement that rounds close points together), next to each other or not.
bool hasEqualPositions(const Mesh& m, std::size_t positions)
{
    const std::vector<float> points(m.positions.begin(), m.positions.begin() + std::ptrdiff_t(3 * positions));
    const std::vector<std::uint32_t> first = firstEqualPoints(points);
    for (std::size_t p = 0; p < first.size(); p++)
        if (first[p] != p)
            return true;
    return false;
}

// Whether some position's faces make more than one fan: walking round it from
// one face across the edges it shares with the next, not every face is met.
// The edges are known to be on two faces each, run opposite ways.
bool hasPinchVertex(const Faces& f, const EdgeIndex& e, std::size_t positions)
{
    std::vector<unsigned char> pinched(blocks(positions), 0);
    parallelFor(positions, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end && !pinched[block]; v++) {
            const std::uint32_t first = e.start[v], count = e.start[v + 1] - first;
            if (count < 3)
                continue;
            // From half-edge h (v to b) of face (v, b, c), the next face round v
            // is the one with the half-edge v to c.
            std::uint32_t h = e.out[first], met = 0;
            do {
                const std::uint32_t c = f.pos(h - h % 3 + (h % 3 + 2) % 3);
                std::uint32_t next = none;
                e.edges(std::uint32_t(v), c, [&](std::uint32_t g) { next = g; });
                h = next;
                met++;
            } while (h != none && h != e.out[first] && met <= count);
            pinched[block] = met != count;
        }
    });
    return std::any_of(pinched.begin(), pinched.end(), [](unsigned char p) { return p != 0; });
}

// Whether a face's corners lie on one line, exactly: the differences of floats
// and their products are exact in double, so the area vector is 0 only where it
// is.
bool flat(const Mesh& m, const std::uint32_t* t)
{
    const Vec a = at(m.positions, t[0]), b = at(m.positions, t[1]), c = at(m.positions, t[2]);
    const Vec n = cross(minus(b, a), minus(c, a));
    return n.x == 0 && n.y == 0 && n.z == 0;
}

// Faces whose corners lie apart on one line (a placement far from the origin
// rounds three points of a small face onto a line) go: such a face (a, b, c),
// c between a and b, is dropped and the face across its long edge, (b, a, d),
// is split at c into (b, c, d) and (c, a, d), so the surface stays closed with
// every position where it was. Repeated while the split makes more.
void splitFlatFaces(Mesh& m)
{
    const auto positionOf = [&](std::uint32_t record) { return m.positionIds[record]; };
    for (int pass = 0; pass < 8; pass++) {
        std::vector<std::vector<std::uint32_t>> found(blocks(m.triangleCount()));
        parallelFor(m.triangleCount(), [&](std::size_t block, std::size_t begin, std::size_t end) {
            for (std::size_t f = begin; f < end; f++)
                if (flat(m, &m.triangles[3 * f]))
                    found[block].push_back(std::uint32_t(f));
        });
        std::vector<std::uint32_t> flats;
        for (const auto& f : found)
            flats.insert(flats.end(), f.begin(), f.end());
        if (flats.empty())
            return;
        // The faces by their directed edges (positions).
        std::unordered_map<std::uint64_t, std::uint32_t> byEdge;
        const auto key = [](std::uint32_t a, std::uint32_t b) { return std::uint64_t(a) << 32 | b; };
        for (std::size_t f = 0; f < m.triangleCount(); f++)
            for (int k = 0; k < 3; k++)
                byEdge[key(positionOf(m.triangles[3 * f + std::size_t(k)]),
                           positionOf(m.triangles[3 * f + std::size_t(k + 1) % 3]))] = std::uint32_t(f);
        std::vector<unsigned char> gone(m.triangleCount(), 0), touched(m.triangleCount(), 0);
        std::vector<std::uint32_t> added;
        bool changed = false;
        for (const std::uint32_t f : flats) {
            if (touched[f])
                continue;  // its neighbours changed this pass: looked at again in the next
            const std::uint32_t* t = &m.triangles[3 * std::size_t(f)];
            // c: the corner opposite the longest edge, between the other two.
            int k = 0;
            double longest = -1;
            for (int e = 0; e < 3; e++) {
                const Vec d = minus(at(m.positions, t[(e + 1) % 3]), at(m.positions, t[e]));
                if (dot(d, d) > longest)
                    longest = dot(d, d), k = e;
            }
            const std::uint32_t a = t[k], b = t[(k + 1) % 3], c = t[(k + 2) % 3];
            const auto across = byEdge.find(key(positionOf(b), positionOf(a)));
            if (across == byEdge.end() || touched[across->second] || across->second == f)
                continue;
            const std::uint32_t g = across->second;
            const std::uint32_t* u = &m.triangles[3 * std::size_t(g)];
            int j = 0;
            while (j < 3 && positionOf(u[j]) != positionOf(b))
                j++;
            const std::uint32_t gb = u[j], ga = u[(j + 1) % 3], gd = u[(j + 2) % 3];
            // g becomes (b, c, d); (c, a, d) is added; f goes.
            const std::uint32_t first[3] = {gb, c, gd}, second[3] = {c, ga, gd};
            std::copy_n(first, 3, &m.triangles[3 * std::size_t(g)]);
            added.insert(added.end(), second, second + 3);
            gone[f] = 1;
            touched[f] = touched[g] = 1;
            changed = true;
        }
        if (!changed)
            return;
        std::vector<std::uint32_t> kept;
        kept.reserve(m.triangles.size() + added.size());
        for (std::size_t f = 0; f < m.triangleCount(); f++)
            if (!gone[f])
                kept.insert(kept.end(), &m.triangles[3 * f], &m.triangles[3 * f] + 3);
        kept.insert(kept.end(), added.begin(), added.end());
        m.triangles = std::move(kept);
    }
}

// The area vector of face t (three record ids), in double.
Vec faceArea(const Mesh& m, const std::uint32_t* t)
{
    const Vec a = at(m.positions, t[0]), b = at(m.positions, t[1]), c = at(m.positions, t[2]);
    return cross(minus(b, a), minus(c, a));
}

// Each record's normal turned the way of its faces: where it points against
// the summed area vectors of the faces at that record (a drawn normal facing
// inward, a band's seam), it is that sum made unit length. A normal that
// cannot be lit (zero, not finite) is left to the writers (normals.h).
void normalsWithFaces(Mesh& m)
{
    const std::size_t faces = m.triangles.size() / 3;
    // The records some face disagrees with, block by block.
    std::vector<std::vector<std::uint32_t>> suspects(blocks(faces));
    parallelFor(faces, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t f = begin; f < end; f++) {
            const std::uint32_t* t = &m.triangles[3 * f];
            const Vec area = faceArea(m, t);
            for (int k = 0; k < 3; k++)
                if (dot(at(m.normals, t[k]), area) < 0)
                    suspects[block].push_back(t[k]);
        }
    });
    std::vector<std::uint32_t> records;
    for (const auto& s : suspects)
        records.insert(records.end(), s.begin(), s.end());
    if (records.empty())
        return;
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    std::vector<Vec> sums(records.size(), Vec{0, 0, 0});
    std::vector<unsigned char> suspect(m.vertexCount(), 0);
    for (const std::uint32_t r : records)
        suspect[r] = 1;
    for (std::size_t f = 0; f < faces; f++) {
        const std::uint32_t* t = &m.triangles[3 * f];
        for (int k = 0; k < 3; k++) {
            if (!suspect[t[k]])
                continue;
            const auto found = std::lower_bound(records.begin(), records.end(), t[k]);
            if (found == records.end() || *found != t[k])
                continue;
            const Vec area = faceArea(m, t);
            Vec& sum = sums[std::size_t(found - records.begin())];
            sum = {sum.x + area.x, sum.y + area.y, sum.z + area.z};
        }
    }
    for (std::size_t k = 0; k < records.size(); k++) {
        float* n = &m.normals[3 * std::size_t(records[k])];
        const Vec sum = sums[k];
        const double length = std::sqrt(dot(sum, sum));
        if (dot(at(m.normals, records[k]), sum) < 0 && length > 0 && std::isfinite(length)) {
            n[0] = float(sum.x / length);
            n[1] = float(sum.y / length);
            n[2] = float(sum.z / length);
        }
    }
}

} // namespace

namespace {

// What one pass over a solid's faces finds: corners on one float (a face with
// two), faces on one line, a normal against its face, and the signed volume.
struct FaceScan {
    bool equalCorners = false;
    bool flatFaces = false;
    bool normalsAgainst = false;
    double volume6 = 0.0;
};

FaceScan scanFaces(const Mesh& m)
{
    const std::size_t faces = m.triangleCount();
    std::vector<FaceScan> part(blocks(faces));
    parallelFor(faces, [&](std::size_t block, std::size_t begin, std::size_t end) {
        FaceScan s;
        for (std::size_t f = begin; f < end; f++) {
            const std::uint32_t* t = &m.triangles[3 * f];
            const float* p[3] = {&m.positions[3 * std::size_t(t[0])], &m.positions[3 * std::size_t(t[1])],
                                 &m.positions[3 * std::size_t(t[2])]};
            const auto same = [](const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
            s.equalCorners = s.equalCorners || same(p[0], p[1]) || same(p[1], p[2]) || same(p[0], p[2]);
            const Vec a = at(m.positions, t[0]), b = at(m.positions, t[1]), c = at(m.positions, t[2]);
            const Vec n = cross(minus(b, a), minus(c, a));
            s.flatFaces = s.flatFaces || (n.x == 0 && n.y == 0 && n.z == 0);
            for (int k = 0; k < 3; k++)
                s.normalsAgainst = s.normalsAgainst || dot(at(m.normals, t[k]), n) < 0;
            s.volume6 += dot(a, cross(b, c));
        }
        part[block] = s;
    });
    FaceScan all;
    for (const FaceScan& s : part) {
        all.equalCorners = all.equalCorners || s.equalCorners;
        all.flatFaces = all.flatFaces || s.flatFaces;
        all.normalsAgainst = all.normalsAgainst || s.normalsAgainst;
        all.volume6 += s.volume6;
    }
    return all;
}

} // namespace

void settleSolid(Mesh& m, bool gridMade)
{
    if (m.triangles.empty() || m.positionIds.empty())
        return;
    // A solid made from a grid has its edges and fans by construction: only
    // what its floats do is looked at, in one pass over its faces, unless
    // that pass finds corners on one float.
    FaceScan scan = scanFaces(m);
    // Nodes apart that round together lie next to each other on a grid (they
    // share a face), but for a shape that passes through itself or has no
    // inside, whose sheets may meet anywhere.
    bool byConstruction = gridMade && !scan.equalCorners && !m.selfIntersecting && !m.notSolid;
    if (!byConstruction && hasEqualPositions(m, positionCount(m))) {
        const bool closed = m.closed, crosses = m.selfIntersecting;
        const char* notSolid = m.notSolid;
        m = weldedSolid(std::move(m), nullptr, closed);
        m.selfIntersecting = crosses;
        if (notSolid)
            m.closed = false;  // what the grid says has no inside stays none
        m.notSolid = m.closed ? nullptr : notSolid ? notSolid : closed ? unmatchedEdges : nullptr;
        scan = scanFaces(m);
    }
    if (scan.flatFaces) {
        splitFlatFaces(m);
        scan = scanFaces(m);
    }
    if (scan.normalsAgainst)
        normalsWithFaces(m);
    if (!m.closed)
        return;
    const std::size_t positions = positionCount(m);
    const char* why = nullptr;
    if (!byConstruction) {
        const Faces f{m.triangles, m.positionIds};
        const EdgeIndex index(f, positions);
        const EdgeCounts edges = countEdges(f, index);
        if (edges.boundary > 0 || edges.nonManifold > 0 || edges.misoriented > 0)
            why = unmatchedEdges;
        else if (hasPinchVertex(f, index, positions))
            why = pinchedSheets;
    }
    if (!why) {
        // An inside: a volume that is not lost in the rounding of the box's size.
        float low[3], high[3];
        for (int k = 0; k < 3; k++)
            low[k] = high[k] = m.positions[std::size_t(k)];
        for (std::size_t p = 0; p < positions; p++)
            for (int k = 0; k < 3; k++) {
                low[k] = std::min(low[k], m.positions[3 * p + std::size_t(k)]);
                high[k] = std::max(high[k], m.positions[3 * p + std::size_t(k)]);
            }
        const double d = std::hypot(double(high[0]) - low[0], double(high[1]) - low[1], double(high[2]) - low[2]);
        if (!(scan.volume6 / 6.0 > 1e-9 * d * d * d))
            why = noInside;
    }
    if (why) {
        m.closed = false;
        m.notSolid = why;
    }
}

} // namespace prim
