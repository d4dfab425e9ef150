#include "solid.h"

#include "large_arrays.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace prim {

namespace {


constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

// ---------------------------------------------------------------------------
// Large meshes: independent work over index ranges on several threads.

// Work over 0 .. n - 1 in blocks of a fixed size, `each(block, begin, end)`,
// the blocks shared out over solidThreads() threads (one for a small n). A
// block's number and range never depend on the number of threads, so neither
// does anything summed block by block.
constexpr std::size_t blockSize = std::size_t(1) << 18;

std::size_t blocks(std::size_t n, std::size_t size = blockSize) { return (n + size - 1) / size; }

template <class Each>
void parallelFor(std::size_t n, Each each, std::size_t size = blockSize)
{
    const std::size_t b = blocks(n, size);
    const std::size_t t = std::min(solidThreads(), std::max<std::size_t>(b, 1));
    const auto run = [&](std::size_t k) {
        for (std::size_t block = k; block < b; block += t)
            each(block, block * size, std::min(n, (block + 1) * size));
    };
    if (t <= 1) {
        run(0);
        return;
    }
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < t; k++)
        threads.emplace_back(run, k);
    run(0);
    for (std::thread& th : threads)
        th.join();
}

// A large array, its pages made resident block by block on the threads (the
// system's work for fresh memory, which is most of the stage's time on a large
// mesh, shared out as the rest is).
template <class T>
std::vector<T> largeArray(std::size_t n, T value = T())
{
    std::vector<T> v;
    v.reserve(n);
    if (n * sizeof(T) >= detail::largeArrayBytes) {
        const char* base = reinterpret_cast<const char*>(v.data());
        parallelFor(n * sizeof(T), [&](std::size_t, std::size_t begin, std::size_t end) {
            detail::populatePages(base + begin, end - begin);
        }, detail::largeArrayBytes);
    }
    v.resize(n, value);
    return v;
}

// Where each block's items that `keep(i)` holds start among all kept items,
// and how many there are (the last entry): a count a block, summed in order.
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

// ---------------------------------------------------------------------------
// Positions by value: 0.0 and -0.0 are one key.

std::uint32_t floatKey(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u == 0x80000000u ? 0u : u;
}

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

// For each of the points 0 .. n - 1 (`at(i)` gives point i), the first point
// equal to it: points put in buckets by a hash of their value (a stable radix
// pass, sequential rather than a large table's random probes), equal points
// found within each bucket.
template <class At>
std::vector<std::uint32_t> firstEqualPoints(std::size_t n, At at)
{
    // Into 1024 buckets by the hash's top bits, stably, block by block: the
    // buckets counted, then each point's key (the hash's top half and its
    // index) put in its bucket, the hash found again rather than kept.
    constexpr int bucketBits = 10;
    constexpr std::size_t buckets = std::size_t(1) << bucketBits;
    const auto key = [&](std::size_t i) { return (pointHash(at(std::uint32_t(i))) & 0xffffffff00000000ull) | i; };
    const auto bucketOf = [](std::uint64_t k) { return std::size_t(k >> (64 - bucketBits)); };
    const std::size_t b = blocks(n);
    std::vector<std::size_t> at_(b * buckets, 0);  // per block and bucket: its place
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i++)
            at_[block * buckets + bucketOf(key(i))]++;
    });
    std::vector<std::size_t> bucketStart(buckets + 1, 0);
    std::size_t sum = 0;
    for (std::size_t u = 0; u < buckets; u++) {
        bucketStart[u] = sum;
        for (std::size_t block = 0; block < b; block++) {
            const std::size_t c = at_[block * buckets + u];
            at_[block * buckets + u] = sum;
            sum += c;
        }
    }
    bucketStart[buckets] = sum;
    std::vector<std::uint64_t> keys = largeArray<std::uint64_t>(n);
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i++) {
            const std::uint64_t k = key(i);
            keys[at_[block * buckets + bucketOf(k)]++] = k;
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

// ---------------------------------------------------------------------------
// Grids: which node of its grid a vertex is.

struct Cell {
    long long row;     // as laid out, before any wrap
    long long nodeRow; // the canonical node's row
    long long node;    // the canonical node
};

// The vertices a grid's layout sends.
long long layoutVertices(const GridTopology& g)
{
    switch (g.layout) {
    case GridLayout::RowStrips: return g.strips * 2 * g.columnLines;
    case GridLayout::WrapStrip: return 2 * (g.rowLines - 1) * g.columnLines + 2;
    case GridLayout::Conic: return 2 * (g.columnLines - 1) * (1 + g.bottomCap + g.topCap);
    case GridLayout::QuadGrid: return 4 * (g.rowLines - 1) * (g.columnLines - 1);
    case GridLayout::None: break;
    }
    return 0;
}

// Index k's quotient and remainder by d (one division: this runs per vertex).
struct QuotientRemainder {
    long long q, r;
};
QuotientRemainder divide(long long k, long long d)
{
    const long long q = k / d;
    return {q, k - q * d};
}

// x modulo a period: x, as a rule, is below twice the period.
long long wrap(long long x, long long period)
{
    if (period <= 0 || x < period)
        return x;
    return x < 2 * period ? x - period : x % period;
}

Cell gridCell(const GridTopology& g, long long k)
{
    long long row = 0, column = 0;
    switch (g.layout) {
    case GridLayout::RowStrips: {
        const auto [strip, at] = divide(k, 2 * g.columnLines);
        const bool second = (at & 1) != 0;
        row = strip + (g.upperFirst != second ? 1 : 0);
        column = at >> 1;
        break;
    }
    case GridLayout::WrapStrip: {
        const long long pair = k >> 1, second = k & 1;
        if (pair < (g.rowLines - 1) * g.columnLines) {
            const auto [q, r] = divide(pair, g.columnLines);
            row = q + second;
            column = r;
        } else {
            row = second;
        }
        break;
    }
    case GridLayout::Conic: {
        const auto [batch, at] = divide(k, 2 * (g.columnLines - 1));
        const long long pair = at >> 1, second = k & 1;
        // Batch 0 is the side (rows 1, 2), then the bottom cap (0, 1), then the top cap (2, 3).
        const long long cap = batch == 0 ? -1 : (batch == 1 && g.bottomCap) ? 0 : 1;
        row = cap < 0 ? 1 + second : cap == 0 ? second : 2 + second;
        column = cap < 0 ? pair : pair + 1;
        break;
    }
    case GridLayout::QuadGrid: {
        const long long quad = k >> 2, corner = k & 3;
        const auto [q, r] = divide(quad, g.columnLines - 1);
        row = q + (corner == 1 || corner == 2);
        column = r + (corner >= 2);
        break;
    }
    case GridLayout::None: break;
    }
    const long long r = wrap(row, g.rowPeriod);
    long long c = wrap(column, g.columnPeriod);
    if (r == g.poleRows[0] || r == g.poleRows[1])
        c = 0;
    return {row, r, r * g.columnLines + c};
}

bool keptRow(const GridTopology& g, long long row)
{
    const long long last = g.keepLastRow < 0 ? g.rowLines - 1 : g.keepLastRow;
    return row >= g.keepFirstRow && row <= last;
}

// ---------------------------------------------------------------------------
// Edges: every half-edge (corner k to corner k + 1 of a face) listed by the
// position it starts from.

struct Faces {
    std::vector<std::uint32_t>& corners;  // vertex ids, three per face
    const std::uint32_t* positionOf;      // vertex id -> position id (null: the same)
    std::uint32_t pos(std::size_t h) const { return positionOf ? positionOf[corners[h]] : corners[h]; }
    std::uint32_t from(std::size_t h) const { return pos(h); }
    std::uint32_t to(std::size_t h) const { return pos(h - h % 3 + (h % 3 + 1) % 3); }
    std::size_t count() const { return corners.size() / 3; }
};

// A position's half-edges are in the order of their ids; where there are more
// than `sortedFrom` of them (a cone's apex, a fan's centre: as many as the shape
// has columns), they are sorted by the position they go to, and then by id, so
// that an edge is found in them by halving rather than by a look at each.
struct EdgeIndex {
    static constexpr std::uint32_t sortedFrom = 16;
    std::vector<std::uint32_t> start;  // per position, into `out`
    std::vector<std::uint32_t> out;    // half-edges by the position they leave
    std::vector<std::uint32_t> outTo;  // the position each of them goes to, beside it

    EdgeIndex(const Faces& f, std::size_t positions)
        : start(positions + 1, 0), out(f.corners.size()), outTo(f.corners.size())
    {
        for (std::size_t h = 0; h < f.corners.size(); h++)
            start[f.from(h) + 1]++;
        for (std::size_t p = 0; p < positions; p++)
            start[p + 1] += start[p];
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

EdgeFaces edgeFaces(const Faces& f, const EdgeIndex& e, std::uint32_t h)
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

// The half-edges on one face only, in order, found block by block.
std::vector<std::uint32_t> freeHalfEdges(const Faces& f, const EdgeIndex& e)
{
    std::vector<std::vector<std::uint32_t>> part(blocks(f.corners.size()));
    parallelFor(f.corners.size(), [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t h = begin; h < end; h++) {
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

struct EdgeCounts {
    std::size_t edges = 0, boundary = 0, nonManifold = 0, misoriented = 0;
};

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

// ---------------------------------------------------------------------------
// Geometry of faces over the positions.

struct Vec {
    double x, y, z;
};

Vec at(const std::vector<float>& p, std::uint32_t id) { return {p[3 * id], p[3 * id + 1], p[3 * id + 2]}; }
Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Six times the signed volume face f adds, and twice its area vector.
double faceVolume6(const Faces& f, const std::vector<float>& p, std::size_t face)
{
    const Vec a = at(p, f.pos(3 * face)), b = at(p, f.pos(3 * face + 1)), c = at(p, f.pos(3 * face + 2));
    return dot(a, cross(b, c));
}

Vec faceArea2(const Faces& f, const std::vector<float>& p, std::size_t face)
{
    const Vec a = at(p, f.pos(3 * face)), b = at(p, f.pos(3 * face + 1)), c = at(p, f.pos(3 * face + 2));
    return cross(minus(b, a), minus(c, a));
}

double diagonal(const std::vector<float>& p, std::size_t n)
{
    if (n == 0)
        return 0.0;
    // Each block's bounds, then theirs (min and max are exact in any order).
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::array<double, 6>> part(blocks(n), {inf, inf, inf, -inf, -inf, -inf});
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::array<double, 6>& b = part[block];
        for (std::size_t v = begin; v < end; v++)
            for (int k = 0; k < 3; k++) {
                const double x = p[3 * v + k];
                if (std::isfinite(x)) {
                    b[k] = std::min(b[k], x);
                    b[3 + k] = std::max(b[3 + k], x);
                }
            }
    });
    double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (const auto& b : part)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], b[k]);
            hi[k] = std::max(hi[k], b[3 + k]);
        }
    if (!(lo[0] <= hi[0]))
        return 0.0;
    const double d = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    return std::isfinite(d) ? d : 0.0;
}

// How far face f's winding agrees with its corners' normals (finite ones).
double normalAgreement(const Faces& f, const std::vector<float>& points, const std::vector<float>& normals,
                       std::size_t face)
{
    const Vec area = faceArea2(f, points, face);
    double sum = 0.0;
    for (int k = 0; k < 3; k++) {
        const double d = dot(area, at(normals, f.corners[3 * face + k]));
        if (std::isfinite(d))
            sum += d;
    }
    return sum;
}

void turn(std::vector<std::uint32_t>& corners, std::size_t face)
{
    std::swap(corners[3 * face + 1], corners[3 * face + 2]);
}

// ---------------------------------------------------------------------------
// The stage's steps.

struct Work {
    Mesh& in;
    SolidStats& stats;
    std::vector<std::uint32_t> positionOf;  // per input vertex
    std::vector<float> points;              // per position id
    std::vector<std::uint32_t> firstVertex; // per position id: the vertex that gave it
    bool closedShape = false;
    std::size_t valueMerges = 0;            // nodes joined to another by an equal point
    // Arrays done with, their memory (resident) kept for the records: fresh
    // memory costs the system more than the stage's own work on it.
    std::vector<float> spareFloats;
    std::vector<std::uint32_t> spareIds;
};

// At most the first n values of v kept, and the pages past them handed back
// to the system (the vector keeps its capacity, fresh memory again when written).
template <class T>
void keepFirst(std::vector<T>& v, std::size_t n)
{
    if (n < v.size())
        v.resize(n);
    detail::releasePagesAfter(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// An array of n values in `spare`'s memory where it has room, else a new one.
template <class T>
std::vector<T> reuse(std::vector<T>& spare, std::size_t n)
{
    if (spare.capacity() < n)
        return largeArray<T>(n);
    std::vector<T> v = std::move(spare);
    v.resize(n);
    keepFirst(v, n);
    return v;
}

struct Pole {
    long long node;
    double sum[3] = {0, 0, 0};
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    std::size_t count = 0;
};

// Steps 1 and 2: grid nodes, then equal points. Faces outside a kept cover go.
void weldByGridAndValue(Work& w)
{
    Mesh& m = w.in;
    const std::size_t n = m.vertexCount();
    std::vector<std::uint32_t>& node = w.positionOf;
    node = largeArray(n, none);
    // Vertices outside their grid's kept cover, where a grid keeps one.
    const bool covers = std::any_of(m.grids.begin(), m.grids.end(), [](const GridSpan& s) {
        return s.topology.keepFirstRow > 0 || s.topology.keepLastRow >= 0;
    });
    std::vector<unsigned char> dropped(covers ? n : 0, 0);
    std::vector<Pole> poles;
    std::size_t nodes = 0;
    for (const GridSpan& span : m.grids) {
        const GridTopology& g = span.topology;
        if (g.layout == GridLayout::None || layoutVertices(g) != (long long)span.count ||
            span.first + span.count > n)
            continue;
        w.closedShape = w.closedShape || g.closed;
        // Nodes on all threads; the poles' vertices gathered in order.
        std::vector<std::vector<std::size_t>> onPoles(blocks(span.count));
        parallelFor(span.count, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; k++) {
                const Cell c = gridCell(g, (long long)k);
                const std::size_t v = span.first + k;
                node[v] = std::uint32_t(nodes + std::size_t(c.node));
                if (covers)
                    dropped[v] = !keptRow(g, c.row);
                if (c.nodeRow == g.poleRows[0] || c.nodeRow == g.poleRows[1])
                    onPoles[chunk].push_back(v);
            }
        });
        for (const std::vector<std::size_t>& part : onPoles)
            for (const std::size_t v : part) {
                auto it = std::find_if(poles.begin(), poles.end(),
                                       [&](const Pole& p) { return p.node == (long long)node[v]; });
                if (it == poles.end()) {
                    poles.push_back({(long long)node[v]});
                    it = poles.end() - 1;
                    for (int a = 0; a < 3; a++)
                        it->lo[a] = it->hi[a] = m.positions[3 * v + a];
                }
                for (int a = 0; a < 3; a++) {
                    const float x = m.positions[3 * v + a];
                    it->sum[a] += x;
                    it->lo[a] = std::min(it->lo[a], x);
                    it->hi[a] = std::max(it->hi[a], x);
                }
                it->count++;
            }
        nodes += std::size_t(g.rowLines * g.columnLines);
    }
    std::size_t onGrids = 0;
    for (const GridSpan& span : m.grids)
        if (span.topology.layout != GridLayout::None && layoutVertices(span.topology) == (long long)span.count &&
            span.first + span.count <= n)
            onGrids += span.count;
    if (onGrids < n)  // the vertices on no grid: a node each
        for (std::size_t v = 0; v < n; v++)
            if (node[v] == none)
                node[v] = std::uint32_t(nodes++);

    // Each node's point: its first vertex's, or a wide pole's mean.
    // A node's first vertex: the least of its vertices, found on all threads.
    std::vector<std::uint32_t> nodeFirst = largeArray(nodes, none);
    parallelFor(n, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; v++) {
            std::atomic_ref<std::uint32_t> first(nodeFirst[node[v]]);
            std::uint32_t seen = first.load(std::memory_order_relaxed);
            while (v < seen && !first.compare_exchange_weak(seen, std::uint32_t(v), std::memory_order_relaxed)) {
            }
        }
    });
    const double tolerance = poles.empty() ? 0.0 : solidWeldTolerance * diagonal(m.positions, n);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> newPoints;  // node, index in `poles`
    for (std::size_t k = 0; k < poles.size(); k++) {
        const Pole& p = poles[k];
        const double d = std::hypot(double(p.hi[0]) - p.lo[0], double(p.hi[1]) - p.lo[1],
                                    double(p.hi[2]) - p.lo[2]);
        if (d > tolerance)
            newPoints.push_back({std::uint32_t(p.node), std::uint32_t(k)});
    }

    // Each used node's point, in the order of the nodes' first vertices: those
    // vertices are the candidates, in order.
    const auto firstOfNode = [&](std::size_t v) { return nodeFirst[node[v]] == v; };
    const std::vector<std::size_t> candidateStart = keptStarts(n, firstOfNode);
    std::vector<std::uint32_t> candidateVertex = largeArray<std::uint32_t>(candidateStart.back());
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::size_t c = candidateStart[block];
        for (std::size_t v = begin; v < end; v++) {
            if (!firstOfNode(v))
                continue;
            candidateVertex[c] = std::uint32_t(v);
            c++;
        }
    });
    // From here on a node's entry is its candidate, not its first vertex.
    std::vector<std::uint32_t>& nodeCandidate = nodeFirst;
    parallelFor(candidateVertex.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; c++)
            nodeCandidate[node[candidateVertex[c]]] = std::uint32_t(c);
    });
    // A candidate's point is its first vertex's, but for a wide pole's mean.
    const std::size_t count = candidateVertex.size();
    std::vector<float> candidatePoints = largeArray<float>(3 * count);
    parallelFor(count, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; c++)
            std::copy_n(&m.positions[3 * std::size_t(candidateVertex[c])], 3, &candidatePoints[3 * c]);
    });
    for (const auto& [nd, k] : newPoints) {
        const Pole& p = poles[k];
        for (int a = 0; a < 3; a++)
            candidatePoints[3 * std::size_t(nodeCandidate[nd]) + a] = float(p.sum[a] / double(p.count));
    }
    w.stats.newVertices += newPoints.size();
    // Equal points are one position, numbered in the same order.
    std::vector<std::uint32_t> first =
        firstEqualPoints(count, [&](std::uint32_t c) { return &candidatePoints[3 * std::size_t(c)]; });
    // The candidates first of their point are the positions, in order; the
    // others take the position of the one they equal. As a rule there are no
    // others, and candidate c is position c.
    const auto own = [&](std::size_t c) { return first[c] == c; };
    const std::vector<std::size_t> positionStart = keptStarts(count, own);
    w.valueMerges = count - positionStart.back();
    const bool merges = w.valueMerges != 0;
    std::vector<std::uint32_t> positionOfCandidate;
    if (!merges) {
        w.points = std::move(candidatePoints);
        w.firstVertex = std::move(candidateVertex);
    } else {
        w.points = largeArray<float>(3 * positionStart.back());
        w.firstVertex = largeArray<std::uint32_t>(positionStart.back());
        positionOfCandidate = largeArray<std::uint32_t>(count);
        parallelFor(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
            std::size_t id = positionStart[block];
            for (std::size_t c = begin; c < end; c++)
                if (own(c)) {
                    positionOfCandidate[c] = std::uint32_t(id);
                    w.firstVertex[id] = candidateVertex[c];
                    std::copy_n(&candidatePoints[3 * c], 3, &w.points[3 * id]);
                    id++;
                }
        });
        parallelFor(count, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t c = begin; c < end; c++)
                if (!own(c))
                    positionOfCandidate[c] = positionOfCandidate[first[c]];
        });
        candidatePoints = std::vector<float>();
        candidateVertex = std::vector<std::uint32_t>();
    }
    first = std::vector<std::uint32_t>();
    parallelFor(n, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; v++) {  // now the vertex's position id
            const std::uint32_t c = nodeCandidate[node[v]];
            node[v] = merges ? positionOfCandidate[c] : c;
        }
    });
    w.spareIds = std::move(nodeCandidate);

    // Faces: the kept cover, without those degenerate after welding.
    std::vector<std::uint32_t>& t = m.triangles;
    const auto keep = [&](std::size_t f) {
        const std::uint32_t a = t[3 * f], b = t[3 * f + 1], c = t[3 * f + 2];
        const std::uint32_t pa = node[a], pb = node[b], pc = node[c];
        return !(covers && (dropped[a] || dropped[b] || dropped[c])) && pa != pb && pb != pc && pa != pc;
    };
    const std::size_t faces = t.size() / 3;
    const std::size_t keeps = keptStarts(faces, keep).back();
    if (keeps == faces)
        return;
    std::size_t kept = 0;
    for (std::size_t f = 0; f < faces; f++) {
        if (!keep(f)) {
            w.stats.droppedFaces++;
            continue;
        }
        std::copy_n(&t[3 * f], 3, &t[3 * kept]);
        kept++;
    }
    t.resize(3 * kept);
}

// Drops the faces that went degenerate after positions were joined.
void dropDegenerate(Work& w)
{
    std::vector<std::uint32_t>& t = w.in.triangles;
    std::size_t kept = 0;
    for (std::size_t f = 0; f < t.size() / 3; f++) {
        const std::uint32_t pa = w.positionOf[t[3 * f]], pb = w.positionOf[t[3 * f + 1]],
                            pc = w.positionOf[t[3 * f + 2]];
        if (pa == pb || pb == pc || pa == pc) {
            w.stats.droppedFaces++;
            continue;
        }
        std::copy_n(&t[3 * f], 3, &t[3 * kept]);
        kept++;
    }
    t.resize(3 * kept);
}

std::uint32_t findRoot(std::vector<std::uint32_t>& parent, std::uint32_t x)
{
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// Step 3: positions on free edges within the tolerance of each other are one
// (the smaller id, whose point it keeps).
void weldFreeEdgesByDistance(Work& w, const Faces& f, const EdgeIndex& e)
{
    const std::size_t positions = w.points.size() / 3;
    std::vector<std::uint32_t> free;
    for (const std::uint32_t h : freeHalfEdges(f, e)) {
        free.push_back(f.from(h));
        free.push_back(f.to(h));
    }
    std::sort(free.begin(), free.end());
    free.erase(std::unique(free.begin(), free.end()), free.end());
    const double tolerance = solidWeldTolerance * diagonal(w.points, positions);
    if (free.empty() || !(tolerance > 0.0))
        return;
    // Grid cells of the tolerance's size: a pair within it lies in neighbouring cells.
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
                    Entry key{{en.cell[0] + dx, en.cell[1] + dy, en.cell[2] + dz}, 0};
                    for (auto it = std::lower_bound(entries.begin(), entries.end(), key, less);
                         it != entries.end() && !less(key, *it); ++it) {
                        const Vec d = minus(at(w.points, en.id), at(w.points, it->id));
                        if (it->id != en.id && std::sqrt(dot(d, d)) <= tolerance) {
                            const std::uint32_t a = findRoot(parent, en.id), b = findRoot(parent, it->id);
                            if (a != b) {
                                parent[std::max(a, b)] = std::min(a, b);
                                w.stats.weldedByTolerance++;
                            }
                        }
                    }
                }
    for (std::uint32_t& p : w.positionOf)
        p = findRoot(parent, p);
    dropDegenerate(w);
}

// Faces over the same three positions: a pair wound opposite ways is a fin with
// no inside and both go; of those left, wound alike, the first stays.
void dropDuplicateFaces(Work& w)
{
    std::vector<std::uint32_t>& t = w.in.triangles;
    const std::size_t faces = t.size() / 3;
    std::vector<std::array<std::uint32_t, 4>> keys(faces);
    for (std::size_t f = 0; f < faces; f++) {
        std::array<std::uint32_t, 4> k = {w.positionOf[t[3 * f]], w.positionOf[t[3 * f + 1]],
                                          w.positionOf[t[3 * f + 2]], std::uint32_t(f)};
        std::sort(k.begin(), k.begin() + 3);
        keys[f] = k;
    }
    std::sort(keys.begin(), keys.end());
    // Whether face f runs its positions in increasing order, turned round.
    const auto even = [&](std::uint32_t f) {
        const std::uint32_t a = w.positionOf[t[3 * f]], b = w.positionOf[t[3 * f + 1]], c = w.positionOf[t[3 * f + 2]];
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
            // The orientation left over after opposite pairs cancel, if any.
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
    std::size_t kept = 0;
    for (std::size_t f = 0; f < faces; f++) {
        if (drop[f]) {
            w.stats.duplicateFaces++;
            continue;
        }
        std::copy_n(&t[3 * f], 3, &t[3 * kept]);
        kept++;
    }
    t.resize(3 * kept);
}

// Closes each hole by a fan from its first vertex.
void closeHoles(Work& w, const Faces& f, const EdgeIndex& e)
{
    // The free edges at each position (a hole's vertices have two).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> free;  // (position, half-edge)
    for (const std::uint32_t h : freeHalfEdges(f, e)) {
        free.push_back({f.from(h), h});
        free.push_back({f.to(h), h});
    }
    std::sort(free.begin(), free.end());
    std::vector<unsigned char> used(f.corners.size(), 0);
    std::vector<std::uint32_t> added;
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
        for (std::size_t k = 1; k + 1 < loop.size(); k++)
            added.insert(added.end(), {w.firstVertex[loop[0]], w.firstVertex[loop[k + 1]],
                                       w.firstVertex[loop[k]]});
    }
    w.in.triangles.insert(w.in.triangles.end(), added.begin(), added.end());
    w.stats.closingFaces += added.size() / 3;
    dropDegenerate(w);
}

// Neighbours agree, then each piece is turned as a whole. True when there are
// faces and every piece is closed.
bool orient(Work& w, const Faces& f, const EdgeIndex& e)
{
    const std::size_t faces = f.count();
    std::vector<std::uint32_t> piece(faces, none);
    std::vector<unsigned char> flip(faces, 0);
    std::vector<std::uint32_t> queue;
    std::vector<std::uint32_t> firsts;
    std::vector<bool> pieceClosed;
    for (std::size_t seed = 0; seed < faces; seed++) {
        if (piece[seed] != none)
            continue;
        const std::uint32_t id = std::uint32_t(firsts.size());
        firsts.push_back(std::uint32_t(seed));
        bool closed = true;
        piece[seed] = id;
        queue.assign(1, std::uint32_t(seed));
        for (std::size_t q = 0; q < queue.size(); q++) {
            const std::uint32_t face = queue[q];
            for (std::uint32_t k = 0; k < 3; k++) {
                const EdgeFaces r = edgeFaces(f, e, 3 * face + k);
                if (r.same + r.opposite != 2) {
                    closed = false;
                    continue;
                }
                const std::uint32_t other = r.twin / 3;
                if (piece[other] != none)
                    continue;
                piece[other] = id;
                flip[other] = flip[face] ^ (r.same == 2 ? 1 : 0);
                queue.push_back(other);
            }
        }
        pieceClosed.push_back(closed);
    }
    // Each piece's sign: volume when closed, agreement with the normals when open.
    std::vector<double> sign(firsts.size(), 0.0);
    const std::vector<float>& normals = w.in.normals;
    for (std::size_t face = 0; face < faces; face++) {
        const double s = flip[face] ? -1.0 : 1.0;
        if (pieceClosed[piece[face]]) {
            sign[piece[face]] += s * faceVolume6(f, w.points, face);
        } else {
            sign[piece[face]] += s * normalAgreement(f, w.points, normals, face);
        }
    }
    for (std::size_t face = 0; face < faces; face++)
        if ((flip[face] != 0) != (sign[piece[face]] < 0.0)) {
            turn(f.corners, face);
            w.stats.turnedFaces++;
        }
    return faces > 0 && std::find(pieceClosed.begin(), pieceClosed.end(), false) == pieceClosed.end();
}

// A weighted sum of a vertex's normal and texture coordinate, and how far from
// it the sum of any values it matches (sameValues, within 1e-6 of each, or
// 1e-6 of its size) can lie: twice that on each value, with room for rounding.
// The weights are irrational, so that no family of normals (a cone's around its
// axis, with one component equal) has one sum.
struct ValueSum {
    double value = 0.0;
    double reach = 0.0;
    bool finite = true;
};

ValueSum valueSum(const Mesh& m, std::uint32_t v, bool textured)
{
    constexpr double weights[5] = {1.0, 0.7548776662466927, 0.5698402909980532, 0.4301597090019468,
                                   0.3247179572447460};
    ValueSum s;
    double largest = 1.0, weight = 0.0;
    for (int k = 0; k < (textured ? 5 : 3); k++) {
        const double x = k < 3 ? m.normals[3 * std::size_t(v) + k] : m.texCoords[2 * std::size_t(v) + k - 3];
        s.value += weights[k] * x;
        weight += weights[k];
        largest = std::max(largest, std::fabs(x));
    }
    s.finite = std::isfinite(s.value) && std::isfinite(largest);
    s.reach = 2.000001e-6 * largest * weight;
    return s;
}

// A position's records by their sums, beside the chain; `last` ends the chain.
struct RecordsByValue {
    static constexpr std::size_t from = 32;  // the chain's length at which a position is listed
    std::multimap<double, std::uint32_t> sums;
    std::uint32_t last = none;
    // A record whose sum is not finite matches no vertex whose sum is: kept out.
    void add(const ValueSum& s, std::uint32_t record)
    {
        if (s.finite)
            sums.emplace(s.value, record);
    }
};

bool sameValues(const float* a, const float* b, int n)
{
    for (int k = 0; k < n; k++) {
        if (floatKey(a[k]) == floatKey(b[k]))
            continue;
        const double d = std::fabs(double(a[k]) - double(b[k]));
        if (!(d <= 1e-6 * std::max(1.0, std::max(std::fabs(double(a[k])), std::fabs(double(b[k]))))))
            return false;
    }
    return true;
}

// The records: each position's first vertex first, in position order, then the
// vertices that differ from it in normal or texture coordinate. With
// `everyVertexUsed` every vertex is known to be a corner of a face. With
// `volume6`, six times the signed volume of the faces, summed block by block.
Mesh records(Work& w, bool everyVertexUsed, double* volume6)
{
    Mesh& in = w.in;
    const bool textured = !in.texCoords.empty();
    const std::size_t positions = w.points.size() / 3, vertices = w.positionOf.size();
    // The vertices the faces use (1), and the positions they lie at. Threads may
    // mark one item at once, with the same value: atomically.
    const auto mark = [](unsigned char& x, unsigned char value) {
        std::atomic_ref<unsigned char>(x).store(value, std::memory_order_relaxed);
    };
    std::vector<unsigned char> usedVertex = largeArray<unsigned char>(vertices, everyVertexUsed ? 1 : 0);
    std::uint32_t count = std::uint32_t(positions);
    std::vector<std::uint32_t> denseIds;
    if (!everyVertexUsed) {
        std::vector<unsigned char> usedPosition = largeArray<unsigned char>(positions, 0);
        parallelFor(in.triangles.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; k++) {
                const std::uint32_t v = in.triangles[k];
                mark(usedVertex[v], 1);
                mark(usedPosition[w.positionOf[v]], 1);
            }
        });
        // The used positions numbered in order: all of them, as a rule, numbered as they are.
        const std::vector<std::size_t> denseStart =
            keptStarts(positions, [&](std::size_t p) { return usedPosition[p] != 0; });
        count = std::uint32_t(denseStart.back());
        if (count != positions) {
            denseIds = largeArray(positions, none);
            parallelFor(positions, [&](std::size_t block, std::size_t begin, std::size_t end) {
                std::uint32_t d = std::uint32_t(denseStart[block]);
                for (std::size_t p = begin; p < end; p++)
                    if (usedPosition[p])
                        denseIds[p] = d++;
            });
        }
    }
    const bool all = count == positions;
    const auto dense = [&](std::uint32_t p) { return all ? p : denseIds[p]; };

    // Record d < count: position d, with the normal and texture coordinate of the
    // vertex that gave it; the records after: `others`.
    Mesh out;
    std::vector<std::uint32_t> firstOfRecord;  // the vertex of each record, where not all positions are used
    if (all) {
        out.positions = std::move(w.points);
    } else {
        out.positions = largeArray<float>(3 * std::size_t(count));
        firstOfRecord = largeArray<std::uint32_t>(count);
        for (std::size_t p = 0; p < positions; p++)
            if (denseIds[p] != none) {
                std::copy_n(&w.points[3 * p], 3, &out.positions[3 * std::size_t(denseIds[p])]);
                firstOfRecord[denseIds[p]] = w.firstVertex[p];
            }
    }
    const std::vector<std::uint32_t>& firstOf = all ? w.firstVertex : firstOfRecord;
    out.normals = reuse(w.spareFloats, 3 * std::size_t(count));
    if (textured)
        out.texCoords = largeArray<float>(2 * std::size_t(count));
    out.positionIds = reuse(w.spareIds, count);
    parallelFor(count, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t d = begin; d < end; d++) {
            const std::uint32_t v = firstOf[d];
            out.positionIds[d] = std::uint32_t(d);
            std::copy_n(&in.normals[3 * std::size_t(v)], 3, &out.normals[3 * d]);
            if (textured)
                std::copy_n(&in.texCoords[2 * std::size_t(v)], 2, &out.texCoords[2 * d]);
        }
    });
    std::vector<std::uint32_t> otherSource;  // the vertex of each record after the first `count`
    const auto sourceOf = [&](std::uint32_t r) { return r < count ? firstOf[r] : otherSource[r - count]; };
    const auto matches = [&](std::uint32_t v, std::uint32_t r) {
        const std::uint32_t s = sourceOf(r);
        return sameValues(&in.normals[3 * std::size_t(v)], &in.normals[3 * std::size_t(s)], 3) &&
               (!textured || sameValues(&in.texCoords[2 * std::size_t(v)], &in.texCoords[2 * std::size_t(s)], 2));
    };
    // Most vertices match their position's first record: found on all threads
    // (the others marked 2), then the others' records, in order.
    std::vector<std::size_t> others(blocks(vertices), 0);
    parallelFor(vertices, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; v++)
            if (usedVertex[v] && !matches(std::uint32_t(v), dense(w.positionOf[v]))) {
                usedVertex[v] = 2;
                others[block]++;
            }
    });
    std::vector<std::pair<std::uint32_t, std::uint32_t>> otherRecord;  // vertex, record, by vertex
    if (std::any_of(others.begin(), others.end(), [](std::size_t c) { return c > 0; })) {
        // A vertex takes the first of its position's records that it matches.
        // They are a chain, in the order they were made; a position with many
        // (a cone's apex: one a column) has them listed by a weighted sum of
        // their values too, and a vertex is matched only against those whose
        // sum is near its own.
        std::vector<std::uint32_t> nextRecord(count, none);  // more records of the same position
        std::unordered_map<std::uint32_t, RecordsByValue> many;  // by a position's first record
        const auto recordSum = [&](std::uint32_t r) { return valueSum(in, sourceOf(r), textured); };
        for (std::uint32_t v = 0; v < vertices; v++) {
            if (usedVertex[v] != 2)
                continue;
            const std::uint32_t head = dense(w.positionOf[v]);
            std::uint32_t r = head;
            const auto listed = many.find(head);
            const ValueSum sum = valueSum(in, v, textured);
            if (listed != many.end() && sum.finite) {
                r = none;
                const RecordsByValue& list = listed->second;
                for (auto it = list.sums.lower_bound(sum.value - sum.reach);
                     it != list.sums.end() && it->first <= sum.value + sum.reach; ++it)
                    if (it->second < r && matches(v, it->second))
                        r = it->second;
                if (r == none)
                    r = list.last;
            } else {
                std::size_t length = 1;
                while (!matches(v, r) && nextRecord[r] != none) {
                    r = nextRecord[r];
                    length++;
                }
                if (!matches(v, r) && length >= RecordsByValue::from && listed == many.end()) {
                    RecordsByValue& list = many[head];
                    for (std::uint32_t k = head; k != none; k = nextRecord[k]) {
                        list.add(recordSum(k), k);
                        list.last = k;
                    }
                }
            }
            if (!matches(v, r)) {
                const std::uint32_t added = std::uint32_t(out.positionIds.size());
                nextRecord[r] = added;
                nextRecord.push_back(none);
                otherSource.push_back(v);
                if (const auto list = many.find(head); list != many.end()) {
                    list->second.add(sum, added);
                    list->second.last = added;
                }
                const std::uint32_t at = out.positionIds[r];
                out.positionIds.push_back(at);
                for (int k = 0; k < 3; k++)
                    out.positions.push_back(out.positions[3 * std::size_t(at) + k]);
                out.normals.insert(out.normals.end(), &in.normals[3 * std::size_t(v)],
                                   &in.normals[3 * std::size_t(v)] + 3);
                if (textured)
                    out.texCoords.insert(out.texCoords.end(), &in.texCoords[2 * std::size_t(v)],
                                         &in.texCoords[2 * std::size_t(v)] + 2);
                r = added;
            }
            otherRecord.push_back({v, r});
        }
    }
    // Each face's corners to their records, and its volume where asked for.
    const Faces faces{in.triangles, nullptr};
    std::vector<double> part(volume6 ? blocks(faces.count()) : 0, 0.0);
    parallelFor(faces.count(), [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t k = 3 * begin; k < 3 * end; k++) {
            const std::uint32_t v = in.triangles[k];
            if (usedVertex[v] == 2)
                in.triangles[k] = std::lower_bound(otherRecord.begin(), otherRecord.end(), std::make_pair(v, 0u))->second;
            else
                in.triangles[k] = dense(w.positionOf[v]);
        }
        if (volume6)
            for (std::size_t face = begin; face < end; face++)
                part[block] += faceVolume6(faces, out.positions, face);
    });
    if (volume6)
        *volume6 = std::accumulate(part.begin(), part.end(), 0.0);
    out.triangles = std::move(in.triangles);
    out.unfacedBatches = in.unfacedBatches;
    out.degenerateBatches = in.degenerateBatches;
    out.degenerateTriangles = in.degenerateTriangles;
    in = Mesh{};
    return out;
}

// Whether the mesh is one closed grid, every vertex on it, whose welded nodes
// all lie apart and which leaves no hole to close: then its faces need no
// edge-by-edge look.
// Whether every vertex lies on the mesh's one grid.
bool singleGrid(const Work& w)
{
    const std::vector<GridSpan>& grids = w.in.grids;
    if (grids.size() != 1)
        return false;
    const GridSpan& span = grids[0];
    return span.topology.layout != GridLayout::None && span.first == 0 && span.count == w.positionOf.size() &&
           layoutVertices(span.topology) == (long long)span.count;
}

bool wholeGrid(const Work& w)
{
    if (!singleGrid(w) || w.valueMerges != 0)
        return false;
    const GridTopology& g = w.in.grids[0].topology;
    const bool holes = g.covers > 1 && g.poleRows[0] < 0;
    return g.closed && !holes;
}

void turnAll(const Faces& f, SolidStats& stats)
{
    parallelFor(f.count(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t face = begin; face < end; face++)
            turn(f.corners, face);
    });
    stats.turnedFaces += f.count();
}

// Every face turned when the whole, as it winds, faces inward: by its volume
// when closed (no normals given), else against its normals on the whole
// (summed block by block).
void turnWhole(const Faces& f, const std::vector<float>& points, const std::vector<float>* normals,
               SolidStats& stats)
{
    std::vector<double> part(blocks(f.count()), 0.0);
    parallelFor(f.count(), [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t face = begin; face < end; face++)
            part[block] += normals ? normalAgreement(f, points, *normals, face) : faceVolume6(f, points, face);
    });
    if (std::accumulate(part.begin(), part.end(), 0.0) < 0.0)
        turnAll(f, stats);
}

Mesh finish(Work& w, Mesh&& out, SolidStats* statsOut)
{
    w.stats.positions = positionCount(out);
    if (statsOut)
        *statsOut = w.stats;
    return std::move(out);
}

} // namespace

std::size_t solidThreads()
{
    std::size_t n = std::thread::hardware_concurrency();
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        n = std::size_t(CPU_COUNT(&set));
    return std::clamp<std::size_t>(n, 1, 16);
}

Mesh solidMesh(Mesh&& mesh, SolidStats* statsOut)
{
    SolidStats stats;
    stats.verticesIn = mesh.vertexCount();
    Work w{mesh, stats, {}, {}, {}, false, 0, {}, {}};
    weldByGridAndValue(w);
    // The positions are all in w.points now; of the spare arrays only what the
    // records can need stays resident.
    w.spareFloats = std::move(mesh.positions);
    keepFirst(w.spareFloats, w.points.size());
    keepFirst(w.spareIds, w.points.size() / 3);
    Faces f{mesh.triangles, w.positionOf.data()};
    if (wholeGrid(w)) {
        // One closed grid whose nodes all lie apart: its faces make a closed,
        // consistently wound surface by the grid's own layout; only the side
        // they face is left to find, by their volume on the records (at their
        // positions' floats). Every vertex a grid's layout sends is a corner
        // of one of its faces, so where none was dropped every one is used.
        const bool everyVertexUsed = w.stats.droppedFaces == 0 && mesh.degenerateTriangles == 0;
        double volume6 = 0.0;
        Mesh out = records(w, everyVertexUsed, &volume6);
        if (volume6 < 0.0)
            turnAll(Faces{out.triangles, nullptr}, w.stats);
        out.closed = out.triangleCount() > 0;
        return finish(w, std::move(out), statsOut);
    }
    const auto index = [&] { return EdgeIndex(f, w.points.size() / 3); };
    EdgeCounts c;
    {
        const EdgeIndex e = index();
        c = countEdges(f, e);
        if (c.boundary > 0) {
            weldFreeEdgesByDistance(w, f, e);
            c = countEdges(f, index());
        }
    }
    if (c.nonManifold > 0 || c.misoriented > 0) {
        dropDuplicateFaces(w);
        c = countEdges(f, index());
    }
    if (c.boundary > 0 && w.closedShape) {
        closeHoles(w, f, index());
        c = countEdges(f, index());
    }
    // One grid's faces wind as its layout does (the fans closing its holes
    // too): where no edge says otherwise, they are turned as a whole.
    bool closed = false;
    if (singleGrid(w) && c.nonManifold == 0 && c.misoriented == 0) {
        turnWhole(f, w.points, c.boundary == 0 ? nullptr : &w.in.normals, w.stats);
        closed = c.boundary == 0 && f.count() > 0;
    } else {
        closed = orient(w, f, index());
    }
    Mesh out = records(w, false, nullptr);
    out.closed = closed;
    return finish(w, std::move(out), statsOut);
}

Scene solidScene(Scene&& scene)
{
    Scene out;
    out.emptyObjects = std::move(scene.emptyObjects);
    for (SceneObject& o : scene.objects) {
        o.mesh = solidMesh(std::move(o.mesh));
        if (o.mesh.triangles.empty())
            out.emptyObjects.push_back(o.name);
        else
            out.objects.push_back(std::move(o));
    }
    return out;
}

Scene sceneAs(Scene&& drawn, MeshForm form)
{
    return form == MeshForm::Solid ? solidScene(std::move(drawn)) : std::move(drawn);
}

namespace {

// Position ids of a mesh as it is: its own for a solid, else by equal values.
std::vector<std::uint32_t> positionIdsOf(const Mesh& mesh)
{
    if (!mesh.positionIds.empty())
        return mesh.positionIds;
    return firstEqualPoints(mesh.vertexCount(),
                            [&](std::uint32_t i) { return &mesh.positions[3 * std::size_t(i)]; });
}

} // namespace

std::size_t positionCount(const Mesh& mesh)
{
    if (!mesh.positionIds.empty()) {
        std::size_t p = 0;
        while (p < mesh.positionIds.size() && mesh.positionIds[p] == p)
            p++;
        return p;
    }
    const std::vector<std::uint32_t> ids = positionIdsOf(mesh);
    std::size_t count = 0;
    for (std::size_t v = 0; v < ids.size(); v++)
        count += ids[v] == v;
    return count;
}

MeshReport meshReport(const Mesh& mesh)
{
    MeshReport r;
    r.records = mesh.vertexCount();
    r.triangles = mesh.triangleCount();
    const std::vector<std::uint32_t> ids = positionIdsOf(mesh);
    std::vector<std::uint32_t> corners = mesh.triangles;
    const Faces f{corners, ids.data()};
    const EdgeCounts c = countEdges(f, EdgeIndex(f, mesh.vertexCount()));
    r.edges = c.edges;
    r.boundaryEdges = c.boundary;
    r.nonManifoldEdges = c.nonManifold;
    r.misorientedEdges = c.misoriented;
    std::vector<unsigned char> used(mesh.vertexCount(), 0);
    bool first = true;
    for (std::uint32_t v : corners) {
        const std::uint32_t p = ids[v];
        if (used[p])
            continue;
        used[p] = 1;
        r.vertices++;
        for (int k = 0; k < 3; k++) {
            const float x = mesh.positions[3 * std::size_t(p) + k];
            r.min[k] = first ? x : std::min(r.min[k], x);
            r.max[k] = first ? x : std::max(r.max[k], x);
        }
        first = false;
    }
    double volume6 = 0.0, area2 = 0.0;
    for (std::size_t face = 0; face < f.count(); face++) {
        volume6 += faceVolume6(f, mesh.positions, face);
        const Vec a = faceArea2(f, mesh.positions, face);
        area2 += std::sqrt(dot(a, a));
    }
    r.volume = volume6 / 6.0;
    r.area = area2 / 2.0;
    r.euler = (long long)r.vertices - (long long)r.edges + (long long)r.triangles;
    r.closed = r.triangles > 0 && c.boundary == 0 && c.nonManifold == 0 && c.misoriented == 0;
    return r;
}

} // namespace prim
