#include "solid_check.h"

#include "face_crossings.h"
#include "face_geometry.h"
#include "mesh_edges.h"
#include "mesh_report.h"
#include "weld.h"
#include "welded_solid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace prim {

const char* const noInside = "it has no inside (its volume is 0: a flat or doubled surface)";
const char* const pinchedSheets = "two sheets of its surface meet at one point";
const char* const unmatchedEdges = "its faces do not meet two at every edge";
const char* const crossingFaces =
    "faces of it cross by its cusps, where its sides come closer together than its floats hold apart";
const char* const thinFaces =
    "faces of it are thinner than a float's step where they lie (parts finer than its floats hold there cross)";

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

// Positions of a placed solid that round onto one float joined by collapsing
// the edge between them, the two faces on it dropped: where the two are on one
// edge and share no neighbour but the two faces' third corners (the link
// condition), the surface stays a closed manifold with every other face as it
// was, so placement changes no more of its topology than the points it merges.
// Two points apart on the surface (the sides of a thin part) are kept apart
// instead, the later moved by one float's step. False where some collapse
// would pinch the surface (`m` then as it came, but for such steps).
bool collapseEqualPositions(Mesh& m, std::size_t positions, int round = 0)
{
    const std::vector<float> points(m.positions.begin(), m.positions.begin() + std::ptrdiff_t(3 * positions));
    const std::vector<std::uint32_t> first = firstEqualPoints(points);
    const std::size_t faces = m.triangleCount();
    std::vector<std::uint32_t> corner(3 * faces);  // each corner's position
    for (std::size_t k = 0; k < corner.size(); k++)
        corner[k] = m.positionIds[m.triangles[k]];
    std::vector<std::vector<std::uint32_t>> facesOf(positions);
    for (std::size_t f = 0; f < faces; f++)
        for (int k = 0; k < 3; k++)
            facesOf[corner[3 * f + std::size_t(k)]].push_back(std::uint32_t(f));
    std::vector<unsigned char> dead(faces, 0);
    std::vector<std::uint32_t> into(positions);  // where each position went
    for (std::size_t p = 0; p < positions; p++)
        into[p] = std::uint32_t(p);
    const auto has = [&](std::size_t f, std::uint32_t p) {
        return corner[3 * f] == p || corner[3 * f + 1] == p || corner[3 * f + 2] == p;
    };
    const auto neighbours = [&](std::uint32_t p) {
        std::vector<std::uint32_t> n;
        for (const std::uint32_t f : facesOf[p])
            if (!dead[f])
                for (int k = 0; k < 3; k++)
                    if (corner[3 * f + std::size_t(k)] != p)
                        n.push_back(corner[3 * f + std::size_t(k)]);
        std::sort(n.begin(), n.end());
        n.erase(std::unique(n.begin(), n.end()), n.end());
        return n;
    };
    // 0: q collapsed into the point it equals; 1: not on an edge with it (yet:
    // the collapse of others may bring them together); 2: on one, but the
    // collapse would pinch the surface (yet: others may undo that).
    const auto root = [&](std::uint32_t p) {
        while (into[p] != p)
            p = into[p];
        return p;
    };
    const auto collapseInto = [&](std::uint32_t q, std::uint32_t r) {
        std::vector<std::uint32_t> across, apexes;
        for (const std::uint32_t f : facesOf[q])
            if (!dead[f] && has(f, r)) {
                across.push_back(f);
                for (int k = 0; k < 3; k++)
                    if (corner[3 * f + std::size_t(k)] != q && corner[3 * f + std::size_t(k)] != r)
                        apexes.push_back(corner[3 * f + std::size_t(k)]);
            }
        if (across.empty())
            return 1;
        std::sort(apexes.begin(), apexes.end());
        const std::vector<std::uint32_t> nq = neighbours(q), nr = neighbours(r);
        std::vector<std::uint32_t> common;
        std::set_intersection(nq.begin(), nq.end(), nr.begin(), nr.end(), std::back_inserter(common));
        if (across.size() != 2 || apexes.size() != 2 || apexes[0] == apexes[1] || common != apexes)
            return 2;
        for (const std::uint32_t f : across)
            dead[f] = 1;
        for (const std::uint32_t f : facesOf[q])
            if (!dead[f]) {
                for (int k = 0; k < 3; k++)
                    if (corner[3 * f + std::size_t(k)] == q)
                        corner[3 * f + std::size_t(k)] = r;
                facesOf[r].push_back(f);
            }
        facesOf[q].clear();
        into[q] = r;
        return 0;
    };
    const auto collapse = [&](std::uint32_t q) { return collapseInto(q, root(first[q])); };
    std::vector<std::uint32_t> pending;
    for (std::size_t q = 0; q < positions; q++)
        if (first[q] != q)
            pending.push_back(std::uint32_t(q));
    for (bool progress = true; progress && !pending.empty();) {
        progress = false;
        std::vector<std::uint32_t> left;
        for (const std::uint32_t q : pending) {
            if (collapse(q) == 0)
                progress = true;
            else
                left.push_back(q);
        }
        pending = std::move(left);
        if (progress)
            continue;
        // A point all of whose neighbours are joining into one (the pole of a
        // cap whose ring rounds onto one float) would be left on a sliver:
        // it joins them, its faces' sides below the floats' step anyway.
        for (const std::uint32_t q : pending) {
            const std::uint32_t r = root(first[q]);
            for (const std::uint32_t v : neighbours(q)) {
                const std::vector<std::uint32_t> around = neighbours(v);
                const bool allJoining = std::all_of(around.begin(), around.end(), [&](std::uint32_t a) {
                    return root(a) == r || (first[a] != a && root(first[a]) == r);
                });
                if (root(v) == v && first[v] == v && v != r && allJoining && collapseInto(v, r) == 0) {
                    progress = true;
                    break;
                }
            }
            if (progress)
                break;
        }
    }
    bool moved = false;
    for (const std::uint32_t q : pending) {
        if (collapse(q) == 2)
            return false;
        // Apart on the surface (the two sides of a thin part): q is moved a
        // float's step off the point it equals, out along its normal's
        // largest component, which takes it away from the other side.
        const float* n = &m.normals[3 * std::size_t(q)];
        int axis = 0;
        for (int k = 1; k < 3; k++)
            if (std::fabs(n[k]) > std::fabs(n[axis]))
                axis = k;
        float& x = m.positions[3 * std::size_t(q) + std::size_t(axis)];
        x = std::nextafter(x, n[axis] < 0 ? -INFINITY : INFINITY);
        into[q] = q;
        moved = true;
    }
    // The records again: the positions left first, each its own record, then
    // every other record (a crease's, a seam's, a joined position's own),
    // pointing at its position's new number.
    const std::size_t records = m.vertexCount();
    std::vector<std::uint32_t> newPosition(positions, none), newRecord(records, none);
    std::size_t kept = 0;
    for (std::size_t p = 0; p < positions; p++)
        if (into[p] == p)
            newPosition[p] = std::uint32_t(kept), newRecord[p] = std::uint32_t(kept), kept++;
    std::size_t next = kept;
    for (std::size_t r = 0; r < records; r++)
        if (newRecord[r] == none)
            newRecord[r] = std::uint32_t(next++);
    Mesh out;
    out.positions.resize(3 * records);
    out.normals.resize(3 * records);
    out.texCoords.resize(m.texCoords.empty() ? 0 : 2 * records);
    out.positionIds.resize(records);
    for (std::size_t r = 0; r < records; r++) {
        const std::size_t to = newRecord[r];
        std::uint32_t p = m.positionIds[r];
        while (into[p] != p)
            p = into[p];
        std::copy_n(&m.positions[3 * std::size_t(p)], 3, &out.positions[3 * to]);
        std::copy_n(&m.normals[3 * r], 3, &out.normals[3 * to]);
        if (!m.texCoords.empty())
            std::copy_n(&m.texCoords[2 * r], 2, &out.texCoords[2 * to]);
        out.positionIds[to] = newPosition[p];
    }
    out.triangles.reserve(m.triangles.size());
    for (std::size_t f = 0; f < faces; f++)
        if (!dead[f])
            for (int k = 0; k < 3; k++)
                out.triangles.push_back(newRecord[m.triangles[3 * f + std::size_t(k)]]);
    m.positions = std::move(out.positions);
    m.normals = std::move(out.normals);
    m.texCoords = std::move(out.texCoords);
    m.positionIds = std::move(out.positionIds);
    m.triangles = std::move(out.triangles);
    // A step off may have met another point: looked at again.
    return !moved || !hasEqualPositions(m, kept) || (round < 4 && collapseEqualPositions(m, kept, round + 1));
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

// Where a position's faces make more than one fan (two sheets meeting at a
// point, as a horn torus's at its centre), the point is split into one a
// sheet, as CAD kernels take it: each fan but the first gets a position of its
// own, moved off the point towards that fan's other corners by a millionth of
// the shape's size (so that readers joining close points keep them apart),
// and records of its own for the records its faces had
// there. The edges are known to be on two faces each, run opposite ways.
// False, the mesh as it came, where no position is pinched, or where the split
// sheets' faces would cross (then it stays pinched).
bool splitPinches(Mesh& m)
{
    const std::size_t positions = positionCount(m), records = m.vertexCount(), faces = m.triangleCount();
    const Faces f{m.triangles, m.positionIds};
    const EdgeIndex e(f, positions);
    std::vector<std::uint32_t> fanOf(3 * faces, 0);  // per half-edge, the fan round the position it leaves
    std::vector<unsigned char> met(3 * faces, 0);
    struct Split {
        std::uint32_t position, fan;
        double toward[3];  // the sum of the fan's other corners less the point, each
    };
    std::vector<Split> splits;
    std::unordered_map<std::uint64_t, std::uint32_t> splitOf;  // position << 32 | fan -> index in splits
    for (std::size_t v = 0; v < positions; v++) {
        const std::uint32_t first = e.start[v], count = e.start[v + 1] - first;
        if (count < 3)
            continue;
        // Each fan walked round from a half-edge not yet met, across the edge
        // each face shares with the next.
        std::uint32_t fans = 0;
        for (std::uint32_t k = 0; k < count; k++) {
            std::uint32_t h = e.out[first + k];
            if (met[h])
                continue;
            while (!met[h]) {
                met[h] = 1;
                fanOf[h] = fans;
                const std::uint32_t c = f.pos(h - h % 3 + (h % 3 + 2) % 3);
                std::uint32_t next = none;
                e.edges(std::uint32_t(v), c, [&](std::uint32_t g) { next = g; });
                if (next == none)
                    return false;
                h = next;
            }
            fans++;
        }
        if (fans < 2)
            continue;
        for (std::uint32_t k = 0; k < count; k++) {
            const std::uint32_t h = e.out[first + k];
            if (fanOf[h] == 0)
                continue;
            const auto [it, fresh] =
                splitOf.emplace((std::uint64_t(v) << 32) | fanOf[h], std::uint32_t(splits.size()));
            if (fresh)
                splits.push_back({std::uint32_t(v), fanOf[h], {0, 0, 0}});
            Split& sp = splits[it->second];
            for (const std::size_t corner : {h - h % 3 + (h % 3 + 1) % 3, h - h % 3 + (h % 3 + 2) % 3})
                for (int a = 0; a < 3; a++)
                    sp.toward[a] += double(m.positions[3 * std::size_t(f.pos(corner)) + std::size_t(a)]) -
                                    m.positions[3 * v + std::size_t(a)];
        }
    }
    if (splits.empty())
        return false;
    // The records again: the positions, the new ones after them, then the
    // other records, then new ones for the other records a split fan used.
    const std::size_t added = splits.size();
    Mesh out;
    out.closed = m.closed;
    out.notSolid = m.notSolid;
    out.selfIntersecting = m.selfIntersecting;
    const bool textured = !m.texCoords.empty();
    // A record like m's record `from`, at the point `at` (three floats).
    const auto addRecord = [&](std::size_t from, const float* at, std::uint32_t position) {
        out.positions.insert(out.positions.end(), at, at + 3);
        out.normals.insert(out.normals.end(), &m.normals[3 * from], &m.normals[3 * from] + 3);
        if (textured)
            out.texCoords.insert(out.texCoords.end(), &m.texCoords[2 * from], &m.texCoords[2 * from] + 2);
        out.positionIds.push_back(position);
    };
    for (std::size_t p = 0; p < positions; p++)
        addRecord(p, &m.positions[3 * p], std::uint32_t(p));
    // How far a split point moves: a millionth of the shape's size (2^-20 of
    // its largest extent), which readers that join points on a grid of their
    // own (OpenSCAD's of about 1e-6) keep apart.
    double extent = 0;
    for (int a = 0; a < 3; a++) {
        float low = m.positions[std::size_t(a)], high = low;
        for (std::size_t p = 0; p < positions; p++) {
            low = std::min(low, m.positions[3 * p + std::size_t(a)]);
            high = std::max(high, m.positions[3 * p + std::size_t(a)]);
        }
        extent = std::max(extent, double(high) - low);
    }
    for (std::size_t k = 0; k < added; k++) {
        const Split& sp = splits[k];
        const double length = std::sqrt(sp.toward[0] * sp.toward[0] + sp.toward[1] * sp.toward[1] +
                                        sp.toward[2] * sp.toward[2]);
        float at[3];
        for (int a = 0; a < 3; a++) {
            const float was = m.positions[3 * std::size_t(sp.position) + std::size_t(a)];
            at[a] = length > 0 ? float(was + std::ldexp(extent, -20) * sp.toward[a] / length) : was;
            if (at[a] == was && sp.toward[a] != 0)
                at[a] = std::nextafter(was, sp.toward[a] > 0 ? INFINITY : -INFINITY);
        }
        addRecord(sp.position, at, std::uint32_t(positions + k));
    }
    for (std::size_t r = positions; r < records; r++)
        addRecord(r, &m.positions[3 * std::size_t(m.positionIds[r])], m.positionIds[r]);
    std::unordered_map<std::uint64_t, std::uint32_t> newRecords;  // record << 32 | split -> record
    out.triangles.resize(m.triangles.size());
    for (std::size_t h = 0; h < m.triangles.size(); h++) {
        const std::uint32_t r = m.triangles[h];
        if (fanOf[h] == 0) {
            out.triangles[h] = r < positions ? r : std::uint32_t(r + added);
            continue;
        }
        const std::uint32_t k = splitOf.at((std::uint64_t(m.positionIds[r]) << 32) | fanOf[h]);
        const std::uint32_t position = std::uint32_t(positions + k);
        if (r < positions) {
            out.triangles[h] = position;
            continue;
        }
        const auto [it, fresh] =
            newRecords.emplace((std::uint64_t(r) << 32) | k, std::uint32_t(out.positionIds.size()));
        if (fresh) {
            const float at[3] = {out.positions[3 * position], out.positions[3 * position + 1],
                                 out.positions[3 * position + 2]};
            addRecord(r, at, position);
        }
        out.triangles[h] = it->second;
    }
    if (facesCross(out.positions, out.triangles))
        return false;
    m = std::move(out);
    return true;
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
    bool thinFaces = false;
    bool normalsAgainst = false;
    double volume6 = 0.0;
};

// The float step at x: its float's power of two (the exponent bits alone; 0
// below the normal floats), times 2^-23.
double floatStep(double x)
{
    const float f = float(x);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    bits &= 0x7F800000u;
    float power;
    std::memcpy(&power, &bits, sizeof power);
    return double(power) * 0x1p-23;
}

// The longest of a face's edges, squared.
double longestEdge(const Vec& a, const Vec& b, const Vec& c)
{
    const Vec e[3] = {minus(b, a), minus(c, b), minus(a, c)};
    return std::max({dot(e[0], e[0]), dot(e[1], e[1]), dot(e[2], e[2])});
}

// Whether a face is thinner than one float's step at its farthest corner (its
// height across its longest edge below that step): there the rounding of its
// corners decides which way it faces, and a surface of such faces (a part
// finer than the floats where it lies hold: a sharp superquadric's tips, a
// small shape placed far from the origin) folds through itself.
bool thin(const Vec& a, const Vec& b, const Vec& c, const Vec& n, double longest)
{
    const double far = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y),
                                 std::fabs(b.z), std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    if (!(far > 0) || !std::isfinite(far))
        return false;
    const double step = floatStep(far);
    return dot(n, n) < step * step * longest;
}

// One pass over a solid's faces. Thin faces and the volume are looked for in
// a closed solid only (an open one has no inside to check).
FaceScan scanFaces(const Mesh& m)
{
    const std::size_t faces = m.triangleCount();
    const bool closed = m.closed;
    // The step at the largest coordinate, which no face's step exceeds: a face
    // thicker than it is no thin face, whatever its corners (thin() decides
    // the others).
    double largest = 0.0;
    if (closed)
        for (const float x : m.positions)
            largest = std::max(largest, double(std::fabs(x)));
    const double stepAll = largest > 0 && std::isfinite(largest) ? floatStep(largest) : HUGE_VAL;
    std::vector<FaceScan> part(blocks(faces));
    parallelFor(faces, [&](std::size_t block, std::size_t begin, std::size_t end) {
        FaceScan s;
        bool equal = false, flatFace = false, thinFace = false, against = false;
        for (std::size_t f = begin; f < end; f++) {
            const std::uint32_t* t = &m.triangles[3 * f];
            const float* p[3] = {&m.positions[3 * std::size_t(t[0])], &m.positions[3 * std::size_t(t[1])],
                                 &m.positions[3 * std::size_t(t[2])]};
            const auto same = [](const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
            equal |= same(p[0], p[1]) | same(p[1], p[2]) | same(p[0], p[2]);
            const Vec a = at(m.positions, t[0]), b = at(m.positions, t[1]), c = at(m.positions, t[2]);
            const Vec n = cross(minus(b, a), minus(c, a));
            flatFace |= n.x == 0 && n.y == 0 && n.z == 0;
            for (int k = 0; k < 3; k++)
                against |= dot(at(m.normals, t[k]), n) < 0;
            if (closed) {
                const double longest = longestEdge(a, b, c);
                if (!(dot(n, n) >= stepAll * stepAll * longest))
                    thinFace |= thin(a, b, c, n, longest);
                s.volume6 += dot(a, cross(b, c));
            }
        }
        s.equalCorners = equal;
        s.flatFaces = flatFace;
        s.thinFaces = thinFace;
        s.normalsAgainst = against;
        part[block] = s;
    });
    FaceScan all;
    for (const FaceScan& s : part) {
        all.equalCorners = all.equalCorners || s.equalCorners;
        all.flatFaces = all.flatFaces || s.flatFaces;
        all.thinFaces = all.thinFaces || s.thinFaces;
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
    // share a face), but for a shape that has no inside, whose sheets may meet
    // anywhere. One that passes through itself is said to (self-intersecting)
    // and is not looked at again: where its sheets cross is no edge of it.
    bool byConstruction = gridMade && !scan.equalCorners && !m.notSolid;
    // Positions on one float: joined by collapsing the edges between them
    // where that keeps the surface a closed manifold, or else welded as the
    // general stage welds, holes closed where the solid was closed.
    const bool equal = !byConstruction && hasEqualPositions(m, positionCount(m));
    if (equal && m.closed && !m.notSolid && collapseEqualPositions(m, positionCount(m))) {
        scan = scanFaces(m);
    } else if (equal) {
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
    const char* why = scan.thinFaces && !m.selfIntersecting ? thinFaces : nullptr;
    if (!why && !byConstruction) {
        const Faces f{m.triangles, m.positionIds};
        const EdgeIndex index(f, positions);
        const EdgeCounts edges = countEdges(f, index);
        if (edges.boundary > 0 || edges.nonManifold > 0 || edges.misoriented > 0)
            why = unmatchedEdges;
        else if (hasPinchVertex(f, index, positions) && !splitPinches(m))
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
