#include "grid_solid.h"

#include "face_crossings.h"
#include "parallel_blocks.h"
#include "solid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

namespace prim {

namespace {

// Normals and texture coordinates this close are one record's.
constexpr float recordTolerance = 1e-6f;

bool near(const float* a, const float* b, int n)
{
    for (int k = 0; k < n; k++)
        if (!(std::fabs(a[k] - b[k]) <= recordTolerance) && std::memcmp(&a[k], &b[k], sizeof(float)) != 0)
            return false;
    return true;
}

} // namespace

namespace {

// v grown to n values (new ones 0), a large new array made resident on the threads.
template <class T>
void grow(std::vector<T>& v, std::size_t n)
{
    if (v.size() >= n)
        return;
    if (v.empty())
        v = detail::largeArray<T>(n);
    else
        v.resize(n);
}

bool isPoleRow(const GridTopology& g, long long row)
{
    if (g.rowPeriod > 0)
        row = ((row % g.rowPeriod) + g.rowPeriod) % g.rowPeriod;
    return std::find(std::begin(g.poleRows), std::end(g.poleRows), row) != std::end(g.poleRows);
}

} // namespace

void GridSolidBuilder::texCoord(float s, float t)
{
    if (!textured) {
        // Everything sent so far had GL's initial texture coordinate, (0, 0).
        textured = true;
        grow(texCoords, positions.size() / 3 * 2);
        extraTexCoords.assign(extraPosition.size() * 2, 0.0f);
    }
    currentTex[0] = s;
    currentTex[1] = t;
}

void GridSolidBuilder::grid(const GridTopology& g)
{
    if (anyGrid)
        finishGrid();
    anyGrid = true;
    facesMade = false;
    topology = g;
    poleRows = std::any_of(std::begin(g.poleRows), std::end(g.poleRows), [](long long r) { return r >= 0; });
    cursor = GridCursor(topology);
    expected = gridVertices(g);
    sent = 0;
    gridFirstPosition = positionCount;
    gridFirstExtra = extraPosition.size();
    gridFirstTriangle = triangles.size();
    poles.clear();
    if (g.layout == GridLayout::None) {
        coverFirstRow = 0, coverLastRow = -1, coverLastColumn = -1, coverFirstNode = 0;
        nodeRecord.clear();
        return;
    }
    coverFirstRow = g.firstRow;
    coverLastRow = g.lastRow;
    coverLastColumn = cellColumns(g);
    coverFirstNode = g.firstRow * g.columnLines;
    const std::size_t nodes = std::size_t((g.lastRow - g.firstRow + 1) * g.columnLines);
    nodeRecord = detail::largeArray<std::uint32_t>(nodes, unset);
    // Room for the cover's positions and the records apart from them, so that
    // neither array grows again: a node is a position where it is its point's
    // own; the others are records apart at most (a cone's cap rims and apex are
    // one a column, a seam or a pole a few).
    std::size_t own = 0, aliased = 0;
    const std::size_t period = std::size_t(g.columnPeriod > 0 ? std::min(g.columnPeriod, coverLastColumn + 1)
                                                            : coverLastColumn + 1);
    for (long long r = g.firstRow; r <= g.lastRow; r++) {
        const bool joined = (g.rowPeriod > 0 && r >= g.rowPeriod) ||
                            (g.layout == GridLayout::Conic && (r == 1 || r == 4));
        const bool pole = std::find(std::begin(g.poleRows), std::end(g.poleRows), r) != std::end(g.poleRows);
        const std::size_t row = joined ? 0 : pole ? 1 : period;
        own += row;
        aliased += std::size_t(g.columnLines) - row;
    }
    if (g.layout == GridLayout::Conic)
        aliased = std::size_t(g.columnLines) * std::size_t(g.bottomCap + g.topCap + (g.poleRows[2] >= 0) +
                                                           (g.poleRows[3] >= 0));
    const std::size_t room = positionCount + extraPosition.size() + own + aliased;
    grow(positions, 3 * room);
    grow(normals, 3 * room);
    if (textured)
        grow(texCoords, 2 * room);
    extraPosition.reserve(extraPosition.size() + aliased);
    extraNormals.reserve(extraNormals.size() + 3 * aliased);
}

bool GridSolidBuilder::skipBatch(std::uint64_t vertices)
{
    if (!open && topology.layout == GridLayout::RowStrips && cursor.at == 0 && sent + vertices <= expected) {
        const long long strip = cursor.batch;
        if (strip + 1 < coverFirstRow || strip > coverLastRow) {
            cursor.batch++;
            sent += vertices;
            return true;
        }
    }
    return false;
}

std::uint32_t GridSolidBuilder::firstSent(long long node, float x, float y, float z)
{
    return firstSentOf(node, pointNode(topology, cursor.nodeRow, cursor.nodeColumn), x, y, z);
}

void GridSolidBuilder::facedGrid(const GridTopology& g, const float* nodePositions, const float* nodeNormals)
{
    grid(g);
    const GridFaces* faces = g.layout == GridLayout::Faces ? g.faces.get() : nullptr;
    const bool whole = faces && coverFirstNode == 0 && nodeRecord.size() == faces->points.size() &&
                       expected == faces->corners.size();
    if (!whole) {
        // Not a list this builder can take at once: vertex by vertex.
        begin(GL_TRIANGLES);
        if (faces)
            for (const std::uint32_t node : faces->corners) {
                const float* n = nodeNormals + 3 * std::size_t(node);
                const float* p = nodePositions + 3 * std::size_t(faces->points[node]);
                normal(n[0], n[1], n[2]);
                vertex(p[0], p[1], p[2]);
            }
        end();
        return;
    }
    // Each node's record where it is first a corner, in the order sent; a
    // corner's normal is the current one when its record is made. The nodes
    // that are not their points' own may each be a record apart.
    const std::uint32_t* points = faces->points.data();
    const std::vector<std::size_t> aliased = detail::keptStarts(faces->points.size(), [&](std::size_t n) {
        return points[n] != n;
    });
    extraPosition.reserve(extraPosition.size() + aliased.back());
    extraNormals.reserve(extraNormals.size() + 3 * aliased.back());
    std::uint32_t* record = nodeRecord.data();
    if (faces->corners.size() > detail::blockSize && !textured && faces->corners.size() < unset) {
        parallelFirstSent(*faces, nodePositions, nodeNormals);
        std::copy_n(nodeNormals + 3 * std::size_t(faces->corners.back()), 3, current);
        sent = expected;
        return;
    }
    for (const std::uint32_t node : faces->corners) {
        if (record[node] != unset)
            continue;
        std::copy_n(nodeNormals + 3 * std::size_t(node), 3, current);
        const std::uint32_t point = points[node];
        const float* p = nodePositions + 3 * std::size_t(point);
        record[node] = firstSentOf(node, point, p[0], p[1], p[2]);
    }
    if (!faces->corners.empty())
        std::copy_n(nodeNormals + 3 * std::size_t(faces->corners.back()), 3, current);
    sent = expected;
}

void GridSolidBuilder::parallelFirstSent(const GridFaces& faces, const float* nodePositions, const float* nodeNormals)
{
    // What the corners sent one by one make, worked out on the threads: each
    // node's first corner; each point's first (the least of its nodes'); the
    // node sent first of each point makes its position, numbered in the order
    // sent; the other nodes sent, few (a seam's, a pole's, a crease's), then
    // take their records one by one in the order sent, as firstSentOf does.
    const std::uint32_t* corners = faces.corners.data();
    const std::uint32_t* points = faces.points.data();
    const std::size_t count = faces.corners.size(), nodes = faces.points.size();
    std::vector<std::uint32_t> firstCorner = detail::largeArray<std::uint32_t>(nodes, unset);
    std::vector<std::uint32_t> pointFirst = detail::largeArray<std::uint32_t>(nodes, unset);
    // to = min(to, value), to shared by the threads (the compilers' atomic
    // builtins: the web build's C++ library has no std::atomic_ref).
    const auto lower = [](std::uint32_t& to, std::uint32_t value) {
        std::uint32_t was = __atomic_load_n(&to, __ATOMIC_RELAXED);
        while (value < was && !__atomic_compare_exchange_n(&to, &was, value, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
        }
    };
    detail::parallelFor(count, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; k++)
            lower(firstCorner[corners[k]], std::uint32_t(k));
    });
    detail::parallelFor(nodes, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t n = begin; n < end; n++)
            if (firstCorner[n] != unset)
                lower(pointFirst[points[n]], firstCorner[n]);
    });
    // Corner k is its node's first; it makes a position where it is its point's first.
    const auto first = [&](std::size_t k) { return firstCorner[corners[k]] == k; };
    const auto makes = [&](std::size_t k) { return first(k) && pointFirst[points[corners[k]]] == k; };
    const std::vector<std::size_t> start = detail::keptStarts(count, makes);
    const std::size_t base = positionCount;
    std::vector<std::vector<std::uint32_t>> others(start.size() - 1);
    std::uint32_t* record = nodeRecord.data();
    float* p = positions.data();
    float* m = normals.data();
    detail::parallelFor(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::size_t id = base + start[block];
        for (std::size_t k = begin; k < end; k++) {
            if (!first(k))
                continue;
            const std::uint32_t node = corners[k], point = points[node];
            if (pointFirst[point] != k) {
                others[block].push_back(node);
                continue;
            }
            std::copy_n(nodePositions + 3 * std::size_t(point), 3, p + 3 * id);
            std::copy_n(nodeNormals + 3 * std::size_t(node), 3, m + 3 * id);
            record[node] = std::uint32_t(id);
            if (point != node)
                record[point] = std::uint32_t(id);  // the point's own node, sent later or never
            id++;
        }
    });
    positionCount = base + start.back();
    for (const std::vector<std::uint32_t>& block : others)
        for (const std::uint32_t node : block) {
            if (record[node] != unset)
                continue;  // its point's own node, its record made with its point's position
            std::copy_n(nodeNormals + 3 * std::size_t(node), 3, current);
            const std::uint32_t point = points[node];
            const float* q = nodePositions + 3 * std::size_t(point);
            record[node] = firstSentOf(node, point, q[0], q[1], q[2]);
        }
}

std::uint32_t GridSolidBuilder::firstSentOf(long long node, long long point, float x, float y, float z)
{
    const bool ownPoint = point == node || point < coverFirstNode ||
                          std::size_t(point - coverFirstNode) >= nodeRecord.size();
    std::uint32_t* pointRecord = ownPoint ? nullptr : &nodeRecord[std::size_t(point - coverFirstNode)];
    if (ownPoint || *pointRecord == unset) {
        // The first node sent of its point: a position.
        const std::size_t id = positionCount++;
        float* p = &positions[3 * id];
        p[0] = x, p[1] = y, p[2] = z;
        float* n = &normals[3 * id];
        n[0] = current[0], n[1] = current[1], n[2] = current[2];  // not a call to memcpy for 12 bytes
        if (textured)
            std::copy_n(currentTex, 2, &texCoords[2 * id]);
        if (pointRecord)
            *pointRecord = std::uint32_t(id);  // the point's own node, never sent (a cap's centre at column 0)
        if (poleRows && onePoleNode())
            addPoleNode(std::uint32_t(id), x, y, z);
        return std::uint32_t(id);
    }
    // Another node of a position already made: its record, where the values agree.
    const std::uint32_t first = *pointRecord;
    const std::uint32_t position = first & extraFlag ? extraPosition[first & ~extraFlag] : first;
    if (poleRows && onePoleNode())
        addPoleNode(position, x, y, z);
    const auto same = [&](const float* n, const float* t) {
        return near(current, n, 3) && (!textured || near(currentTex, t, 2));
    };
    if (same(&normals[3 * std::size_t(position)], textured ? &texCoords[2 * std::size_t(position)] : nullptr))
        return position;
    // The record made last, where it is this position's (the next column of a
    // pole or a seam), may agree too.
    const std::size_t count = extraPosition.size();
    if (count > 0 && extraPosition[count - 1] == position &&
        same(&extraNormals[3 * (count - 1)], textured ? &extraTexCoords[2 * (count - 1)] : nullptr))
        return std::uint32_t(count - 1) | extraFlag;
    extraPosition.push_back(position);
    extraNormals.insert(extraNormals.end(), current, current + 3);
    if (textured)
        extraTexCoords.insert(extraTexCoords.end(), currentTex, currentTex + 2);
    return std::uint32_t(count) | extraFlag;
}

bool GridSolidBuilder::onePoleNode() const
{
    // A wrapped row's last column is its first again: counted once.
    return isPoleRow(topology, cursor.nodeRow) &&
           (topology.columnPeriod <= 0 || cursor.nodeColumn < topology.columnPeriod);
}

void GridSolidBuilder::addPoleNode(std::uint32_t position, float x, float y, float z)
{
    auto pole = std::find_if(poles.begin(), poles.end(), [&](const PoleNodes& p) { return p.position == position; });
    if (pole == poles.end())
        pole = poles.insert(poles.end(), PoleNodes{position, {0, 0, 0}, {x, y, z}, {x, y, z}, 0});
    const float p[3] = {x, y, z};
    for (int k = 0; k < 3; k++) {
        pole->sum[k] += p[k];
        pole->low[k] = std::min(pole->low[k], p[k]);
        pole->high[k] = std::max(pole->high[k], p[k]);
    }
    pole->count++;
}

void GridSolidBuilder::placePoles()
{
    if (poles.empty() || positionCount == gridFirstPosition)
        return;
    float low[3], high[3];
    std::copy_n(&positions[3 * gridFirstPosition], 3, low);
    std::copy_n(low, 3, high);
    for (std::size_t p = gridFirstPosition; p < positionCount; p++)
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], positions[3 * p + std::size_t(k)]);
            high[k] = std::max(high[k], positions[3 * p + std::size_t(k)]);
        }
    const double size = std::hypot(double(high[0]) - low[0], double(high[1]) - low[1], double(high[2]) - low[2]);
    for (const PoleNodes& pole : poles) {
        const double spread = std::hypot(double(pole.high[0]) - pole.low[0], double(pole.high[1]) - pole.low[1],
                                         double(pole.high[2]) - pole.low[2]);
        if (!(spread > solidWeldTolerance * size))
            continue;
        for (int k = 0; k < 3; k++)
            positions[3 * std::size_t(pole.position) + std::size_t(k)] = float(pole.sum[k] / double(pole.count));
        placedPoles++;
    }
}

void GridSolidBuilder::finishGrid()
{
    const GridTopology& g = topology;
    if (sent != expected)
        miscounted = true;
    if (g.layout == GridLayout::None || miscounted)
        return;
    placePoles();
    const long long columns = cellColumns(g), lines = g.columnLines;
    const std::uint32_t* nodes = nodeRecord.data();
    // The record standing for a cell's corner: its node's, or the node one
    // period on where that is the one sent (a cap starts a column on).
    const auto record = [&](long long r, long long c) -> std::uint32_t {
        for (long long at : {c, c + (g.columnPeriod > 0 ? g.columnPeriod : 0)}) {
            const long long n = cornerNode(g, r, at) - coverFirstNode;
            if (n >= 0 && std::size_t(n) < nodeRecord.size() && nodes[n] != unset)
                return nodes[n];
            if (g.columnPeriod <= 0)
                break;
        }
        return unset;
    };
    const std::uint32_t* extraAt = extraPosition.data();
    const auto positionOf = [extraAt](std::uint32_t rec) { return rec & extraFlag ? extraAt[rec & ~extraFlag] : rec; };
    const bool outward = g.outward;
    // Triangle a, b, c wound outward, unless two corners are one position.
    const auto face = [&](std::uint32_t*& out, std::uint32_t a, std::uint32_t b, std::uint32_t c, bool check) {
        if (check) {
            const std::uint32_t pa = positionOf(a), pb = positionOf(b), pc = positionOf(c);
            if (pa == pb || pb == pc || pa == pc)
                return;
        }
        out[0] = a;
        out[1] = outward ? b : c;
        out[2] = outward ? c : b;
        out += 3;
    };
    if (g.layout == GridLayout::Faces && facesMade) {
        closeGrid(true);  // its triangles written as its corners came, every one sent
        return;
    }
    if (g.layout == GridLayout::Faces) {
        // The cells are the triangles listed.
        bool whole = g.faces != nullptr;
        if (whole) {
            // Block by block on the threads: each block's faces counted, then
            // written to their places, in the order listed.
            const std::uint32_t* corners = g.faces->corners.data();
            const std::size_t count = g.faces->corners.size() / 3;
            const auto cornersSent = [&](std::size_t t) {
                return nodes[corners[3 * t]] != unset && nodes[corners[3 * t + 1]] != unset &&
                       nodes[corners[3 * t + 2]] != unset;
            };
            const auto isFace = [&](std::size_t t) {
                const std::uint32_t pa = positionOf(nodes[corners[3 * t]]), pb = positionOf(nodes[corners[3 * t + 1]]),
                                    pc = positionOf(nodes[corners[3 * t + 2]]);
                return pa != pb && pb != pc && pa != pc;
            };
            if (count <= detail::blockSize) {
                // One block: in one pass.
                const std::size_t first = triangles.size();
                grow(triangles, first + 3 * count);
                std::uint32_t* out = triangles.data() + first;
                for (std::size_t t = 0; t < count; t++) {
                    if (cornersSent(t))
                        face(out, nodes[corners[3 * t]], nodes[corners[3 * t + 1]], nodes[corners[3 * t + 2]], true);
                    else
                        whole = false;
                }
                triangles.resize(std::size_t(out - triangles.data()));
                closeGrid(whole);
                return;
            }
            std::vector<unsigned char> blockWhole(detail::blocks(count), 1);
            const std::vector<std::size_t> start = detail::keptStarts(count, [&](std::size_t t) {
                if (!cornersSent(t)) {
                    blockWhole[t / detail::blockSize] = 0;
                    return false;
                }
                return isFace(t);
            });
            whole = std::all_of(blockWhole.begin(), blockWhole.end(), [](unsigned char w) { return w != 0; });
            const std::size_t first = triangles.size();
            grow(triangles, first + 3 * start.back());
            detail::parallelFor(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
                std::uint32_t* out = triangles.data() + first + 3 * start[block];
                for (std::size_t t = begin; t < end; t++)
                    if (cornersSent(t))
                        face(out, nodes[corners[3 * t]], nodes[corners[3 * t + 1]], nodes[corners[3 * t + 2]], true);
            });
            triangles.resize(first + 3 * start.back());
        }
        closeGrid(whole);
        return;
    }
    // Each cell is split as GL splits the quad sent over it: along its
    // (r, c) - (r + 1, c + 1) diagonal, or where the strips send the upper
    // row first, along the other.
    const bool otherDiagonal = g.upperFirst;
    // A band's cells are parallelograms skewed round the ring by its twist:
    // each is split along its shorter diagonal (by more than rounding: a cell
    // all but symmetric keeps the drawn one), so that its triangles keep to
    // the tube.
    const bool shortDiagonal = g.skewedCells;
    const float* at = positions.data();
    const auto shorter = [&](std::uint32_t p, std::uint32_t q, std::uint32_t r, std::uint32_t t) {
        const auto length = [&](std::uint32_t x, std::uint32_t y) {
            const float* u = at + 3 * std::size_t(positionOf(x));
            const float* v = at + 3 * std::size_t(positionOf(y));
            const double d[3] = {double(u[0]) - v[0], double(u[1]) - v[1], double(u[2]) - v[2]};
            return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        };
        return length(p, q) < (1.0 - 1e-3) * length(r, t);
    };
    // The cells of row r from column c0 to c1, written from `out` on; false
    // where a corner was never sent.
    // A row of nodes none of which was sent (a cap not sent) has its column 1
    // unsent too.
    const auto rowSent = [&](long long r) {
        const std::uint32_t* row = nodes + (r - g.firstRow) * lines;
        return row[0] != unset || (lines > 1 && row[1] != unset);
    };
    const auto cells = [&](long long r, long long c0, long long c1, std::uint32_t* out, bool check) {
        bool whole = true;
        const std::uint32_t* lower = nodes + (r - g.firstRow) * lines;
        const std::uint32_t* upper = lower + lines;
        if (!rowSent(r) || !rowSent(r + 1))
            return std::make_pair(g.layout == GridLayout::Conic && r != 2, out);
        for (long long c = c0; c < c1; c++) {
            std::uint32_t a, b, e, d;
            if (c + 1 < lines && lower[c] != unset && lower[c + 1] != unset && upper[c] != unset &&
                upper[c + 1] != unset) {
                a = lower[c], b = upper[c], e = upper[c + 1], d = lower[c + 1];
            } else {
                a = record(r, c), b = record(r + 1, c), e = record(r + 1, c + 1), d = record(r, c + 1);
                if (a == unset || b == unset || e == unset || d == unset) {
                    // A Conic's rows between a cap not sent and the side have no cells.
                    whole = whole && g.layout == GridLayout::Conic && r != 2;
                    continue;
                }
            }
            if (otherDiagonal || (shortDiagonal && shorter(b, d, a, e))) {
                face(out, a, b, d, check);
                face(out, b, e, d, check);
            } else {
                face(out, a, b, e, check);
                face(out, a, e, d, check);
            }
        }
        return std::make_pair(whole, out);
    };
    // The cells in pieces of a row (a cone's rows are few and long): every cell
    // of a row whose corners are all apart gives two triangles; the pieces of
    // the others (next to a pole, a Conic's) are counted first, all on the
    // threads, then written to their places.
    const long long rows = g.lastRow - g.firstRow;
    const auto regular = [&](long long r) {
        return g.layout != GridLayout::Conic && g.columnPeriod != 1 && g.rowPeriod != 1 && !isPoleRow(g, r) &&
               !isPoleRow(g, r + 1);
    };
    const long long span = 1 << 15;
    const long long pieces = (columns + span - 1) / span;
    const std::size_t units = std::size_t(rows * pieces);
    const auto piece = [&](std::size_t u) {
        const long long r = g.firstRow + (long long)u / pieces, c0 = ((long long)u % pieces) * span;
        return std::make_tuple(r, c0, std::min(columns, c0 + span));
    };
    const std::size_t unitsABlock = std::max<std::size_t>(1, std::size_t((1 << 17) / std::min(columns, span)));
    std::vector<std::size_t> start(units + 1, 0);
    detail::parallelFor(units, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<std::uint32_t> scratch;
        for (std::size_t u = begin; u < end; u++) {
            const auto [r, c0, c1] = piece(u);
            if (regular(r)) {
                start[u + 1] = std::size_t(6 * (c1 - c0));
                continue;
            }
            scratch.resize(std::size_t(6 * span));
            start[u + 1] = std::size_t(cells(r, c0, c1, scratch.data(), true).second - scratch.data());
        }
    }, unitsABlock);
    for (std::size_t u = 0; u < units; u++)
        start[u + 1] += start[u];
    const std::size_t caps = (g.capRows[0] >= 0) + (g.capRows[1] >= 0);
    const std::size_t first = triangles.size();
    grow(triangles, first + start.back() + caps * 3 * std::size_t(std::max(0LL, columns - 2)));
    std::vector<unsigned char> pieceWhole(units, 1);
    detail::parallelFor(units, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t u = begin; u < end; u++) {
            const auto [r, c0, c1] = piece(u);
            pieceWhole[u] = cells(r, c0, c1, triangles.data() + first + start[u], !regular(r)).first;
        }
    }, unitsABlock);
    bool whole = std::all_of(pieceWhole.begin(), pieceWhole.end(), [](unsigned char w) { return w != 0; });
    const std::size_t written = first + start.back();
    // The cover's end rings (planar) are closed by a strip zigzagging across
    // them, wound as the cells next to them: no sliver fans from one corner.
    std::uint32_t* out = triangles.data() + written;
    for (int end = 0; end < 2; end++) {
        const long long r = g.capRows[end];
        if (r < 0)
            continue;
        long long lo = 0, hi = columns - 1;
        for (bool fromLow = true; hi - lo > 1; fromLow = !fromLow) {
            const long long a = lo, b = fromLow ? lo + 1 : hi - 1, c = hi;
            const std::uint32_t p = record(r, a), q = record(r, b), t = record(r, c);
            if (p == unset || q == unset || t == unset)
                whole = false;
            else if (end == 0)
                face(out, p, q, t, true);
            else
                face(out, p, t, q, true);
            (fromLow ? lo : hi) = b;
        }
    }
    triangles.resize(std::size_t(out - triangles.data()));
    closeGrid(whole);
}

void GridSolidBuilder::closeGrid(bool whole)
{
    const GridTopology& g = topology;
    allClosed = allClosed && g.closed && whole;
    gatherCrossingChecks(crossings, g);
    if (!g.closed && !notSolid)
        notSolid = g.notClosed;
    if (triangles.size() == gridFirstTriangle) {
        // A grid with no area (every cell with two corners on one point) leaves
        // no positions either.
        positionCount = gridFirstPosition;
        extraPosition.resize(gridFirstExtra);
        extraNormals.resize(3 * gridFirstExtra);
        if (textured)
            extraTexCoords.resize(2 * gridFirstExtra);
    }
    nodeRecord = {};  // its nodes are the faces' now
}

GridSolid finishGridSolid(GridSolidBuilder&& b)
{
    if (b.anyGrid)
        b.finishGrid();
    GridSolid out;
    out.usable = !b.miscounted;
    out.unusedGrids = b.miscounted ? 1 : 0;
    out.newVertices = b.placedPoles;
    if (!out.usable) {
        b = GridSolidBuilder{};
        return out;
    }
    Mesh& m = out.mesh;
    const std::size_t positions = b.positionCount, extras = b.extraPosition.size(), records = positions + extras;
    m.positions = std::move(b.positions);
    m.normals = std::move(b.normals);
    m.texCoords = std::move(b.texCoords);
    // The records after the positions: each at its position's floats.
    m.positions.resize(3 * records);
    m.normals.resize(3 * positions);
    m.normals.insert(m.normals.end(), b.extraNormals.begin(), b.extraNormals.end());
    b.extraNormals = {};
    if (b.textured) {
        m.texCoords.resize(2 * positions);
        m.texCoords.insert(m.texCoords.end(), b.extraTexCoords.begin(), b.extraTexCoords.end());
        b.extraTexCoords = {};
    }
    m.positionIds = detail::largeArray<std::uint32_t>(records);
    detail::parallelFor(positions, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; v++)
            m.positionIds[v] = std::uint32_t(v);
    });
    for (std::size_t e = 0; e < extras; e++) {
        const std::uint32_t p = b.extraPosition[e];
        m.positionIds[positions + e] = p;
        std::copy_n(&m.positions[3 * std::size_t(p)], 3, &m.positions[3 * (positions + e)]);
    }
    m.triangles = std::move(b.triangles);
    if (extras > 0)
        detail::parallelFor(m.triangles.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; k++)
                if (m.triangles[k] & GridSolidBuilder::extraFlag)
                    m.triangles[k] = std::uint32_t(positions + (m.triangles[k] & ~GridSolidBuilder::extraFlag));
        });
    m.closed = b.allClosed && !m.triangles.empty();
    m.notSolid = m.closed || m.triangles.empty() ? nullptr : b.notSolid;
    if (m.triangles.empty())
        m = Mesh{};
    settleCrossings(m, b.crossings);
    b = GridSolidBuilder{};
    return out;
}

GridSolid gridSolidOf(const Mesh& drawn)
{
    GridSolidBuilder b;
    std::size_t covered = 0;
    const bool textured = !drawn.texCoords.empty();
    for (const GridSpan& span : drawn.grids) {
        b.grid(span.topology);
        b.begin(GL_TRIANGLES);
        for (std::size_t v = span.first; v < span.first + span.count; v++) {
            const float* n = &drawn.normals[3 * v];
            b.normal(n[0], n[1], n[2]);
            if (textured)
                b.texCoord(drawn.texCoords[2 * v], drawn.texCoords[2 * v + 1]);
            const float* p = &drawn.positions[3 * v];
            b.vertex(p[0], p[1], p[2]);
        }
        b.end();
        covered += span.count;
    }
    GridSolid out = finishGridSolid(std::move(b));
    if (covered != drawn.vertexCount() || drawn.grids.empty())
        out.usable = false;
    return out;
}

} // namespace prim
