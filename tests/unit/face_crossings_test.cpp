// Whether a mesh's faces pass through each other (face_crossings.h): exact at
// the boundary cases, shared corners and edges as a reader of the file joins
// them.
#include "face_crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace prim {
namespace {

struct Pair {
    const char* what;
    std::vector<float> corners;  // two faces: six points
    bool cross;
};

TEST(FaceCrossings, TwoFacesCrossWhereTheyMeetOutsideWhatTheyShare)
{
    const float below = std::nextafter(0.5f, 0.0f);
    const std::vector<Pair> pairs = {
        {"apart", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1}, false},
        {"one through the other", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0.5f, 0.5f, -1, 0.5f, 0.5f, 1, 1.5f, 1.5f, 0}, true},
        {"an edge of one through the other's inside",
         {0, 0, 0, 4, 0, 0, 0, 4, 0, 1, 1, -1, 1, 1, 1, 5, 5, 5},
         true},
        // A corner of one on the plane of the other, in it or a float's step off it.
        {"a corner on the other's inside", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.25f, 0.25f, 0.5f, 0, 0, 0, -1, 0, 0}, true},
        {"a corner a float's step off it", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.25f, 0.25f, below, 0, 0, 0, -1, 0, 0}, false},
        {"sharing an edge, at an angle", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
        {"sharing an edge, flat", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, -1, 0}, false},
        {"sharing an edge, folded onto each other", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0.5f, 0},
         true},
        {"sharing a corner alone", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, false},
        {"sharing a corner, the far edge through", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0.5f, -1, 0.5f, 1, 1}, true},
        {"sharing a corner, in one plane, overlapping", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 2, 1, 0},
         true},
        {"sharing a corner, in one plane, beside", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, -2, 0, 0, 0, -2, 0}, false},
        {"in one plane, overlapping", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0.5f, 0.5f, 0, 3, 0.5f, 0, 0.5f, 3, 0}, true},
        {"in one plane, apart", {0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0, 3, 2, 0, 2, 3, 0}, false},
        {"one face twice", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}, true},
        // Corners on one line are no face, wherever they lie.
        {"a face with no area on another", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0.5f, 0.5f, 0, 1, 0.5f, 0, 1.5f, 0.5f, 0},
         false},
    };
    const std::vector<std::uint32_t> two = {0, 1, 2, 3, 4, 5};
    for (const Pair& p : pairs)
        EXPECT_EQ(facesCross(p.corners, two), p.cross) << p.what;
}

// Many faces: only the one pair that crosses counts, found among thousands
// that do not (the tree over the faces shares the work out).
TEST(FaceCrossings, OnePairAmongManyIsFound)
{
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;
    const auto add = [&](std::vector<float> corners) {
        for (int k = 0; k < 3; k++) {
            triangles.push_back(std::uint32_t(positions.size() / 3));
            positions.insert(positions.end(), corners.begin() + 3 * k, corners.begin() + 3 * k + 3);
        }
    };
    // A grid of small faces, a step apart in the plane z = 0.
    for (int i = 0; i < 100; i++)
        for (int j = 0; j < 100; j++)
            add({float(i), float(j), 0, float(i) + 0.5f, float(j), 0, float(i), float(j) + 0.5f, 0});
    EXPECT_FALSE(facesCross(positions, triangles));
    add({70.1f, 30.1f, -1, 70.1f, 30.1f, 1, 70.3f, 30.1f, 1});
    EXPECT_TRUE(facesCross(positions, triangles));
}

} // namespace
} // namespace prim
