// sphere_scaling_record DENSITY FILE: records the scaling scene drawn by the
// sphere tessellator at DENSITY, with its init and reshape, and writes the
// session to FILE.
#include "primitives.h"
#include "session_record.h"
#include "sphere_scene.h"

#include <cstdio>
#include <cstdlib>

using namespace prim;

int main(int argc, char** argv)
{
    const int n = argc == 3 ? std::atoi(argv[1]) : 0;
    if (n < 1) {
        std::fprintf(stderr, "usage: %s DENSITY FILE\n", argv[0]);
        return 2;
    }
    RecordedSession s;
    const auto frame = [n] { sphereSceneFrame([](double r, int k) { sphere({0.0f, 0.0f, 0.0f}, r, k); }, n); };
    if (!recordSession(sphereSceneSize, sphereSceneSize, sphereSceneInit, sphereSceneReshape, frame, s))
        return 1;
    if (!writeSession(s, argv[2])) {
        std::fprintf(stderr, "sphere_scaling_record: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
