#pragma once
// The solid straight from the tessellators' grids (grid_topology.h), made in one
// pass as they send, with no drawn mesh first.
//
// GridSolidBuilder is a vertex sink. For each grid announced to it:
// - Each node of the grid's cover keeps the floats first sent for it (position,
//   normal, texture coordinate); vertices of nodes outside the cover (the
//   sphere's second cover, a range's repeated turns) are passed over.
// - Nodes that are one point (grid_topology.h: "Points") are one position: its
//   floats are those of the node sent first, which is the point's own node in
//   every layout. A node whose normal or texture coordinate differs from its
//   position's by more than 1e-6 (a crease, a texture seam, a cone's apex) keeps
//   a record of its own at that position. A pole is the one exception: where
//   the nodes of its row lie apart by more than solidWeldTolerance of the
//   grid's size, it is placed at their mean (each coordinate summed in double
//   and rounded once).
// - When the grid's vertices have all come, each cell of the cover gives its
//   triangles by node, split the same way across the whole grid (a band's
//   cells, skewed round the ring by its twist, each along its shorter
//   diagonal) and wound outward as the grid states; a triangle with two corners on one position is
//   no face. The cover's open end rings of a closed surface are closed by fans.
// The result (finishGridSolid) is a Mesh with positionIds (mesh_builder.h):
// vertices 0 .. P - 1 the positions in the order they were first sent, then the
// other records. Its `closed` is the grids' own, every one of them closed and
// every cell's corners sent. Nodes apart in the grid that round to one float
// (a superquadric's exponent of 0 folds rows onto a corner) are left as they
// are: settleSolid (solid_check.h) mends them once the solid is placed.
//
// A grid whose vertex count is not its layout's, or vertices sent under no grid,
// make the result unusable (`usable` false): the caller then takes the general
// stage (welded_solid.h) on the mesh as drawn. Grids of layout None (a lone
// point, empty batches) add nothing.

#include "face_crossings.h"
#include "grid_topology.h"
#include "mesh_builder.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim {

struct GridSolidBuilder {
    void begin(GLenum) { open = true; }
    [[gnu::always_inline]] void normal(float x, float y, float z)
    {
        current[0] = x, current[1] = y, current[2] = z;
    }
    void texCoord(float s, float t);
    [[gnu::always_inline]] void vertex(float x, float y, float z)
    {
        if (!open)
            return;
        if (!pending && !nextNode())
            return;
        pending = false;
        std::uint32_t& record = nodeRecord[std::size_t(pendingNode - coverFirstNode)];
        if (record == unset)
            record = firstSent(pendingNode, x, y, z);
    }
    // Asked by a tessellator before it works out a vertex: true where its node
    // was sent before or lies outside the cover, so that it need not be sent
    // (it counts as sent); otherwise the vertex that follows is that node's.
    [[gnu::always_inline]] bool skipVertex()
    {
        if (!open || pending)
            return false;
        if (!nextNode())
            return true;
        if (nodeRecord[std::size_t(pendingNode - coverFirstNode)] != unset)
            return true;
        pending = true;
        return false;
    }
    // Steps to the next vertex's node (pendingNode): false where there is none
    // (more vertices than the layout's) or it lies outside the cover.
    [[gnu::always_inline]] bool nextNode()
    {
        if (sent >= expected) {
            miscounted = true;
            return false;
        }
        sent++;
        pendingNode = cursor.next();
        return cursor.nodeRow >= coverFirstRow && cursor.nodeRow <= coverLastRow &&
               cursor.nodeColumn <= coverLastColumn;
    }
    void end() { open = false; }
    void grid(const GridTopology& topology);
    // A Faces grid (standard_shapes.h) and the floats of its nodes at once, as
    // drawSurface sends it: the same records and faces as its corners sent one
    // by one (a normal, then a vertex at its point's position), made without
    // stepping through them vertex by vertex.
    void facedGrid(const GridTopology& topology, const float* nodePositions, const float* nodeNormals);
    // Asked by a tessellator before a batch of `vertices`: true where the whole
    // batch lies outside the cover (the sphere's other cover), which it then
    // need not send; it counts as sent.
    bool skipBatch(std::uint64_t vertices);

    static constexpr std::uint32_t unset = 0xffffffffu;
    static constexpr std::uint32_t extraFlag = 0x80000000u;  // a record after the positions

    // The grid being sent and where its vertices stand.
    GridTopology topology;
    GridCursor cursor{topology};
    std::uint64_t expected = 0;
    std::uint64_t sent = 0;
    long long pendingNode = 0;  // the node of the vertex being sent
    bool pending = false;       // skipVertex has stepped to it already
    long long coverFirstRow = 0, coverLastRow = -1, coverLastColumn = -1, coverFirstNode = 0;
    std::vector<std::uint32_t> nodeRecord;  // per node of the cover: its record, or unset
    std::size_t gridFirstPosition = 0, gridFirstExtra = 0, gridFirstTriangle = 0;

    float current[3] = {0.0f, 0.0f, 1.0f};
    float currentTex[2] = {0.0f, 0.0f};
    bool open = false;
    bool textured = false;
    bool miscounted = false;  // a grid sent other than its layout's count, or a vertex under none
    bool facesMade = false;   // the Faces grid's records and triangles made by its sender (rowGridSolid)
    bool allClosed = true;
    bool anyGrid = false;
    const char* notSolid = nullptr;  // the first grid's reason for not being closed
    CrossingChecks crossings;        // what the grids say of faces that may cross

    // Positions as they come (written at `positionCount`, the arrays sized to
    // every node of the covers so far), and the records after them apart.
    std::size_t positionCount = 0;
    std::vector<float> positions, normals, texCoords;
    std::vector<float> extraNormals, extraTexCoords;
    std::vector<std::uint32_t> extraPosition;
    std::vector<std::uint32_t> triangles;  // record ids, extras flagged

    // The nodes sent of each pole of the grid: where they lie further apart
    // than solidWeldTolerance of the grid's size (a superquadric's exponent
    // near 0 makes its pole row a ring as wide as the shape), the pole is
    // placed at their mean, so the faces round it do not fold over each other.
    struct PoleNodes {
        std::uint32_t position;
        double sum[3];
        float low[3], high[3];
        std::size_t count;
    };
    std::vector<PoleNodes> poles;
    bool poleRows = false;        // the grid has pole rows
    std::size_t placedPoles = 0;  // poles placed at their nodes' mean
    bool onePoleNode() const;  // the node being sent is a pole's, each column once
    void addPoleNode(std::uint32_t position, float x, float y, float z);
    void placePoles();

    std::uint32_t firstSent(long long node, float x, float y, float z);
    // The same, given the node of the node's point.
    std::uint32_t firstSentOf(long long node, long long point, float x, float y, float z);
    // The records of a Faces grid's nodes sent (facedGrid), on the threads.
    void parallelFirstSent(const GridFaces& faces, const float* nodePositions, const float* nodeNormals);
    // The faces of the grid whose vertices have all come.
    void finishGrid();
    // What follows its cells: faces folded onto one float found, whether it is
    // closed (`whole`: every cell's corners were sent).
    void closeGrid(bool whole);
};

struct GridSolid {
    Mesh mesh;
    bool usable = false;
    std::size_t unusedGrids = 0;  // grids whose vertices did not match their layout
    std::size_t newVertices = 0;  // poles placed at their nodes' mean
};

// The solid of everything sent to `builder`, which is left empty.
GridSolid finishGridSolid(GridSolidBuilder&& builder);

// The grids of a mesh as drawn, sent again to a builder: the solid of a mesh
// every one of whose vertices lies in one of its grid spans (a scene's object,
// placed); unusable otherwise.
GridSolid gridSolidOf(const Mesh& drawn);

} // namespace prim
