#include "face_crossings.h"

#include "parallel_blocks.h"
#include "solid_check.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <utility>

namespace prim {

namespace {

using Point = std::array<double, 3>;

// Exact arithmetic on expansions: a value held as a sum of doubles that do not
// overlap, smallest first, none zero, so its sign is its last term's. Their
// sums and products are exact where nothing overflows or underflows, which
// float corners (at most about 3e38 apart, their products' exponents far inside
// a double's) cannot make happen but for corners below 1e-100, which the
// solid stage does not make.
struct Expansion {
    static constexpr int capacity = 256;
    double term[capacity];
    int size = 0;
    void push(double x)
    {
        if (x != 0.0)
            term[size++] = x;
    }
    int sign() const { return size == 0 ? 0 : term[size - 1] > 0.0 ? 1 : -1; }
};

// a + b as x + y, x the rounded sum, y its error.
void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// e + b.
Expansion grow(const Expansion& e, double b)
{
    Expansion out;
    double q = b;
    for (int i = 0; i < e.size; i++) {
        double h;
        twoSum(q, e.term[i], q, h);
        out.push(h);
    }
    out.push(q);
    return out;
}

Expansion sum(const Expansion& e, const Expansion& f)
{
    Expansion out = e;
    for (int j = 0; j < f.size; j++)
        out = grow(out, f.term[j]);
    return out;
}

Expansion product(const Expansion& e, const Expansion& f)
{
    Expansion out;
    for (int j = 0; j < f.size; j++)
        for (int i = 0; i < e.size; i++) {
            const double x = e.term[i] * f.term[j];
            Expansion p;
            p.push(std::fma(e.term[i], f.term[j], -x));  // the product's error, exactly
            p.push(x);
            out = sum(out, p);
        }
    return out;
}

Expansion negated(Expansion e)
{
    for (int i = 0; i < e.size; i++)
        e.term[i] = -e.term[i];
    return e;
}

// a - b exactly.
Expansion difference(double a, double b)
{
    double x, y;
    twoSum(a, -b, x, y);
    Expansion out;
    out.push(y);
    out.push(x);
    return out;
}

// The sign of a 2x2 determinant | a b ; c d | of exact differences.
Expansion det2(const Expansion& a, const Expansion& b, const Expansion& c, const Expansion& d)
{
    return sum(product(a, d), negated(product(b, c)));
}

// Sign of the volume of the tetrahedron (a, b, c, d): positive where d lies
// on the side of the plane of a, b, c from which they turn clockwise.
int orient3d(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
    const double m1 = bdy * cdz - bdz * cdy, m2 = cdy * adz - cdz * ady, m3 = ady * bdz - adz * bdy;
    const double det = adx * m1 + bdx * m2 + cdx * m3;
    const double permanent = (std::fabs(bdy * cdz) + std::fabs(bdz * cdy)) * std::fabs(adx) +
                             (std::fabs(cdy * adz) + std::fabs(cdz * ady)) * std::fabs(bdx) +
                             (std::fabs(ady * bdz) + std::fabs(adz * bdy)) * std::fabs(cdx);
    // The bound on the rounding of the expression above for any double corners.
    if (std::fabs(det) > 7.7715611723761027e-16 * permanent)
        return det > 0 ? 1 : -1;
    Expansion d3[3][3];
    const Point* p[3] = {&a, &b, &c};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            d3[r][k] = difference((*p[r])[std::size_t(k)], d[std::size_t(k)]);
    const Expansion e1 = det2(d3[1][1], d3[1][2], d3[2][1], d3[2][2]);
    const Expansion e2 = det2(d3[2][1], d3[2][2], d3[0][1], d3[0][2]);
    const Expansion e3 = det2(d3[0][1], d3[0][2], d3[1][1], d3[1][2]);
    return sum(sum(product(d3[0][0], e1), product(d3[1][0], e2)), product(d3[2][0], e3)).sign();
}

// The same in the plane of coordinates x and y of the points given (a plane
// through the axes, so dropping the third coordinate is exact).
struct Point2 {
    double x, y;
};

int orient2d(const Point2& a, const Point2& b, const Point2& c)
{
    const double l = (a.x - c.x) * (b.y - c.y), r = (a.y - c.y) * (b.x - c.x);
    const double det = l - r;
    if (std::fabs(det) > 3.3306690738754716e-16 * (std::fabs(l) + std::fabs(r)))
        return det > 0 ? 1 : -1;
    return det2(difference(a.x, c.x), difference(a.y, c.y), difference(b.x, c.x), difference(b.y, c.y)).sign();
}

// Closed segments pq and rs of one plane.
bool segmentsMeet2(const Point2& p, const Point2& q, const Point2& r, const Point2& s)
{
    const int o1 = orient2d(p, q, r), o2 = orient2d(p, q, s), o3 = orient2d(r, s, p), o4 = orient2d(r, s, q);
    if (o1 * o2 > 0 || o3 * o4 > 0)
        return false;
    if (o1 != 0 || o2 != 0 || o3 != 0 || o4 != 0)
        return true;
    // On one line: whether their extents along it overlap.
    const bool alongX = p.x != q.x || r.x != s.x;
    const auto lo = [&](const Point2& a, const Point2& b) { return alongX ? std::min(a.x, b.x) : std::min(a.y, b.y); };
    const auto hi = [&](const Point2& a, const Point2& b) { return alongX ? std::max(a.x, b.x) : std::max(a.y, b.y); };
    return lo(p, q) <= hi(r, s) && lo(r, s) <= hi(p, q);
}

// Point p in the closed triangle abc (which is not on one line).
bool inTriangle2(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    const int o1 = orient2d(a, b, p), o2 = orient2d(b, c, p), o3 = orient2d(c, a, p);
    return !((o1 < 0 || o2 < 0 || o3 < 0) && (o1 > 0 || o2 > 0 || o3 > 0));
}

// A plane's points by the two coordinates that are not `drop`.
Point2 projected(const Point& p, int drop)
{
    return drop == 0 ? Point2{p[1], p[2]} : drop == 1 ? Point2{p[2], p[0]} : Point2{p[0], p[1]};
}

// The coordinate to drop for triangle abc's plane: one along which the
// triangle seen keeps an area; -1 where it has none (its corners on a line).
int dropFor(const Point& a, const Point& b, const Point& c)
{
    for (int k = 0; k < 3; k++)
        if (orient2d(projected(a, k), projected(b, k), projected(c, k)) != 0)
            return k;
    return -1;
}

struct Triangle {
    Point p[3];
};

// Closed segment st against closed triangle t whose plane holds it.
bool coplanarSegmentMeets(const Point& s, const Point& e, const Triangle& t, int drop)
{
    const Point2 a = projected(t.p[0], drop), b = projected(t.p[1], drop), c = projected(t.p[2], drop);
    const Point2 p = projected(s, drop), q = projected(e, drop);
    return inTriangle2(p, a, b, c) || inTriangle2(q, a, b, c) || segmentsMeet2(p, q, a, b) ||
           segmentsMeet2(p, q, b, c) || segmentsMeet2(p, q, c, a);
}

// Closed segment se against closed triangle t (not on one line).
bool segmentMeets(const Point& s, const Point& e, const Triangle& t)
{
    const int os = orient3d(t.p[0], t.p[1], t.p[2], s), oe = orient3d(t.p[0], t.p[1], t.p[2], e);
    if (os * oe > 0)
        return false;
    if (os == 0 && oe == 0)
        return coplanarSegmentMeets(s, e, t, dropFor(t.p[0], t.p[1], t.p[2]));
    // The segment reaches the plane: where its line passes through the triangle.
    const int e1 = orient3d(s, e, t.p[0], t.p[1]), e2 = orient3d(s, e, t.p[1], t.p[2]),
              e3 = orient3d(s, e, t.p[2], t.p[0]);
    return !((e1 < 0 || e2 < 0 || e3 < 0) && (e1 > 0 || e2 > 0 || e3 > 0));
}

bool coplanarTrianglesMeet(const Triangle& a, const Triangle& b, int drop)
{
    Point2 p[3], q[3];
    for (int k = 0; k < 3; k++) {
        p[k] = projected(a.p[k], drop);
        q[k] = projected(b.p[k], drop);
    }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            if (segmentsMeet2(p[i], p[(i + 1) % 3], q[j], q[(j + 1) % 3]))
                return true;
    return inTriangle2(p[0], q[0], q[1], q[2]) || inTriangle2(q[0], p[0], p[1], p[2]);
}

// Two faces with no corner in common.
bool apartFacesMeet(const Triangle& a, const Triangle& b)
{
    int o[3];
    for (int k = 0; k < 3; k++)
        o[k] = orient3d(a.p[0], a.p[1], a.p[2], b.p[k]);
    if ((o[0] > 0 && o[1] > 0 && o[2] > 0) || (o[0] < 0 && o[1] < 0 && o[2] < 0))
        return false;
    if (o[0] == 0 && o[1] == 0 && o[2] == 0)
        return coplanarTrianglesMeet(a, b, dropFor(a.p[0], a.p[1], a.p[2]));
    // Not in one plane: they meet where an edge of one meets the other.
    for (int k = 0; k < 3; k++)
        if (segmentMeets(b.p[k], b.p[(k + 1) % 3], a) || segmentMeets(a.p[k], a.p[(k + 1) % 3], b))
            return true;
    return false;
}

// Whether point p lies in the closed cone at v between the rays to l and r
// (turning `turn`, less than a half turn), all in one plane seen along `drop`.
bool inCone(const Point2& v, const Point2& l, const Point2& r, const Point2& p, int turn)
{
    return turn * orient2d(v, l, p) >= 0 && turn * orient2d(v, p, r) >= 0;
}

// Faces a = (v, a1, a2) and b = (v, b1, b2) sharing corner v alone: whether
// they meet anywhere else. Out of one plane they meet along a line through v,
// and beyond v exactly where the edge of one opposite v meets the other; in
// one plane, where their corners' cones at v overlap.
bool cornerFacesMeet(const Triangle& a, const Triangle& b)
{
    const Point& v = a.p[0];
    if (orient3d(a.p[0], a.p[1], a.p[2], b.p[1]) == 0 && orient3d(a.p[0], a.p[1], a.p[2], b.p[2]) == 0) {
        const int drop = dropFor(a.p[0], a.p[1], a.p[2]);
        const Point2 v2 = projected(v, drop), a1 = projected(a.p[1], drop), a2 = projected(a.p[2], drop),
                     b1 = projected(b.p[1], drop), b2 = projected(b.p[2], drop);
        const int ta = orient2d(v2, a1, a2), tb = orient2d(v2, b1, b2);
        return inCone(v2, a1, a2, b1, ta) || inCone(v2, a1, a2, b2, ta) || inCone(v2, b1, b2, a1, tb) ||
               inCone(v2, b1, b2, a2, tb);
    }
    return segmentMeets(a.p[1], a.p[2], b) || segmentMeets(b.p[1], b.p[2], a);
}

// Faces a = (u, w, a2) and b = (u, w, b2) sharing edge uw: they meet beyond it
// only folded onto each other, in one plane with their third corners on one
// side of the edge.
bool edgeFacesMeet(const Triangle& a, const Triangle& b)
{
    if (orient3d(a.p[0], a.p[1], a.p[2], b.p[2]) != 0)
        return false;
    const int drop = dropFor(a.p[0], a.p[1], a.p[2]);
    const Point2 u = projected(a.p[0], drop), w = projected(a.p[1], drop);
    return orient2d(u, w, projected(a.p[2], drop)) * orient2d(u, w, projected(b.p[2], drop)) > 0;
}

// The two faces, their shared corners (by equal floats) first in each.
bool facesMeet(Triangle a, Triangle b)
{
    int shared = 0;
    for (int i = 0; i < 3; i++)
        for (int j = shared; j < 3; j++)
            if (a.p[i] == b.p[j]) {
                std::swap(a.p[shared], a.p[i]);
                std::swap(b.p[shared], b.p[j]);
                shared++;
                break;
            }
    if (shared == 3)
        return true;  // one face twice
    if (shared == 2)
        return edgeFacesMeet(a, b);
    if (shared == 1)
        return cornerFacesMeet(a, b);
    return apartFacesMeet(a, b);
}

// A box of the faces under a node of the tree.
struct Box {
    float low[3], high[3];
};

bool overlap(const Box& a, const Box& b)
{
    for (int k = 0; k < 3; k++)
        if (a.high[k] < b.low[k] || b.high[k] < a.low[k])
            return false;
    return true;
}

// A bounding-box tree over the faces: a node's faces are order[first ..
// first + count), its children `left` and `right` where it has more than a
// leaf's.
struct FaceTree {
    static constexpr std::size_t leafFaces = 8;
    const std::vector<float>* positions = nullptr;
    const std::vector<std::uint32_t>* triangles = nullptr;
    std::vector<std::uint32_t> order;
    struct Node {
        Box box;
        std::size_t first, count;
        int left = -1, right = -1;
    };
    std::vector<Node> nodes;
    std::vector<Box> faceBoxes;

    Triangle triangle(std::uint32_t f) const
    {
        Triangle t;
        for (int k = 0; k < 3; k++) {
            const float* p = &(*positions)[3 * std::size_t((*triangles)[3 * std::size_t(f) + std::size_t(k)])];
            t.p[k] = {p[0], p[1], p[2]};
        }
        return t;
    }

    // The tree over order[first .. first + count), appended to `out`: its
    // root's index there. With `later`, a part of at most groupFaces faces is
    // left a leaf there, to be built on the threads (buildLater).
    struct Later {
        int node;
        std::size_t first, count;
    };
    static constexpr std::size_t groupFaces = std::size_t(1) << 16;
    int build(std::vector<Node>& out, std::size_t first, std::size_t count, std::vector<Later>* later)
    {
        Box box = faceBoxes[order[first]];
        for (std::size_t i = first + 1; i < first + count; i++)
            for (int k = 0; k < 3; k++) {
                box.low[k] = std::min(box.low[k], faceBoxes[order[i]].low[k]);
                box.high[k] = std::max(box.high[k], faceBoxes[order[i]].high[k]);
            }
        const int at = int(out.size());
        out.push_back({box, first, count});
        if (count <= leafFaces)
            return at;
        if (later && count <= groupFaces) {
            later->push_back({at, first, count});
            return at;
        }
        // Split across the faces' centres' widest spread (not their boxes':
        // long thin faces, a band's across its ring, have wide boxes in the
        // directions they run, which would keep the halves' boxes overlapping).
        const auto centreOn = [&](std::uint32_t f, int k) { return faceBoxes[f].low[k] + faceBoxes[f].high[k]; };
        float low[3], high[3];
        for (int k = 0; k < 3; k++)
            low[k] = high[k] = centreOn(order[first], k);
        for (std::size_t i = first + 1; i < first + count; i++)
            for (int k = 0; k < 3; k++) {
                low[k] = std::min(low[k], centreOn(order[i], k));
                high[k] = std::max(high[k], centreOn(order[i], k));
            }
        int axis = 0;
        for (int k = 1; k < 3; k++)
            if (high[k] - low[k] > high[axis] - low[axis])
                axis = k;
        const auto centre = [&](std::uint32_t f) { return centreOn(f, axis); };
        const std::size_t half = count / 2;
        std::nth_element(order.begin() + std::ptrdiff_t(first), order.begin() + std::ptrdiff_t(first + half),
                         order.begin() + std::ptrdiff_t(first + count),
                         [&](std::uint32_t x, std::uint32_t y) { return centre(x) < centre(y); });
        const int left = build(out, first, half, later);
        const int right = build(out, first + half, count - half, later);
        out[std::size_t(at)].left = left;
        out[std::size_t(at)].right = right;
        return at;
    }

    // The whole tree: its top made here, the parts below on the threads, each
    // in an array of its own, then moved into `nodes` under its top node.
    void buildAll()
    {
        std::vector<Later> later;
        build(nodes, 0, order.size(), &later);
        std::vector<std::vector<Node>> parts(later.size());
        detail::parallelFor(
            later.size(),
            [&](std::size_t, std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; k++)
                    build(parts[k], later[k].first, later[k].count, nullptr);
            },
            1);
        for (std::size_t k = 0; k < later.size(); k++) {
            // parts[k][0] is the top node; the rest follow nodes' end.
            const int offset = int(nodes.size()) - 1;
            const auto moved = [&](int i) { return i < 0 ? i : offset + i; };
            nodes[std::size_t(later[k].node)].left = moved(parts[k][0].left);
            nodes[std::size_t(later[k].node)].right = moved(parts[k][0].right);
            for (std::size_t i = 1; i < parts[k].size(); i++) {
                Node n = parts[k][i];
                n.left = moved(n.left);
                n.right = moved(n.right);
                nodes.push_back(n);
            }
            parts[k] = {};
        }
    }

    bool leavesMeet(const Node& a, const Node& b, bool same) const
    {
        for (std::size_t i = a.first; i < a.first + a.count; i++)
            for (std::size_t j = same ? i + 1 : b.first; j < b.first + b.count; j++)
                if (overlap(faceBoxes[order[i]], faceBoxes[order[j]]) &&
                    facesMeet(triangle(order[i]), triangle(order[j])))
                    return true;
        return false;
    }

    // The work of whether a face under node a meets one under node b (a ==
    // b: two under it), a step down: the pairs of nodes below them that
    // share it out (0 where their boxes are apart), or -1 where both are
    // leaves, whose faces are tried.
    int split(int a, int b, std::pair<int, int> below[3]) const
    {
        const Node& na = nodes[std::size_t(a)];
        const Node& nb = nodes[std::size_t(b)];
        if (a == b) {
            if (na.left < 0)
                return -1;
            below[0] = {na.left, na.left};
            below[1] = {na.right, na.right};
            below[2] = {na.left, na.right};
            return 3;
        }
        if (!overlap(na.box, nb.box))
            return 0;
        if (na.left < 0 && nb.left < 0)
            return -1;
        if (nb.left < 0 || (na.left >= 0 && na.count >= nb.count)) {
            below[0] = {na.left, b};
            below[1] = {na.right, b};
        } else {
            below[0] = {a, nb.left};
            below[1] = {a, nb.right};
        }
        return 2;
    }

    bool meet(int a, int b) const
    {
        std::pair<int, int> below[3];
        const int n = split(a, b, below);
        if (n < 0)
            return leavesMeet(nodes[std::size_t(a)], nodes[std::size_t(b)], a == b);
        for (int k = 0; k < n; k++)
            if (meet(below[k].first, below[k].second))
                return true;
        return false;
    }
};

} // namespace

bool facesCross(const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles)
{
    FaceTree tree;
    tree.positions = &positions;
    tree.triangles = &triangles;
    const std::size_t faces = triangles.size() / 3;
    tree.faceBoxes.resize(faces);
    for (std::size_t f = 0; f < faces; f++) {
        const float* p[3];
        for (int k = 0; k < 3; k++)
            p[k] = &positions[3 * std::size_t(triangles[3 * f + std::size_t(k)])];
        const auto same = [](const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
        if (same(p[0], p[1]) || same(p[1], p[2]) || same(p[0], p[2]))
            continue;  // no face
        const Triangle t = tree.triangle(std::uint32_t(f));
        if (dropFor(t.p[0], t.p[1], t.p[2]) < 0)
            continue;  // corners on one line: no face either
        Box& b = tree.faceBoxes[f];
        for (int k = 0; k < 3; k++) {
            b.low[k] = std::min({p[0][k], p[1][k], p[2][k]});
            b.high[k] = std::max({p[0][k], p[1][k], p[2][k]});
        }
        tree.order.push_back(std::uint32_t(f));
    }
    if (tree.order.size() < 2)
        return false;
    tree.nodes.reserve(2 * (tree.order.size() / FaceTree::leafFaces + 1));
    tree.buildAll();
    const int root = 0;
    // The work shared out on the threads: the pairs of nodes a few steps down.
    std::vector<std::pair<int, int>> work{{root, root}};
    for (bool deeper = true; deeper && work.size() < 1024;) {
        deeper = false;
        std::vector<std::pair<int, int>> next;
        for (const auto& [a, b] : work) {
            std::pair<int, int> below[3];
            const int n = tree.split(a, b, below);
            if (n < 0)
                next.push_back({a, b});
            next.insert(next.end(), below, below + std::max(n, 0));
            deeper = deeper || n >= 0;
        }
        work = std::move(next);
    }
    std::atomic<bool> found{false};
    detail::parallelFor(
        work.size(),
        [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end && !found.load(std::memory_order_relaxed); k++)
                if (tree.meet(work[k].first, work[k].second))
                    found = true;
        },
        1);
    return found;
}

void gatherCrossingChecks(CrossingChecks& checks, const GridTopology& g)
{
    checks.byParameters = checks.byParameters || g.crossesItself;
    checks.facets = checks.facets || g.crossingCheck == CrossingCheck::Facets;
    checks.floats = checks.floats || g.crossingCheck == CrossingCheck::Floats;
}

void settleCrossings(Mesh& m, const CrossingChecks& checks)
{
    if (!m.closed || !(checks.byParameters || checks.facets || checks.floats) ||
        !facesCross(m.positions, m.triangles))
        return;
    if (checks.floats && !checks.byParameters) {
        m.closed = false;
        m.notSolid = crossingFaces;
    } else {
        m.selfIntersecting = true;
    }
}

} // namespace prim
