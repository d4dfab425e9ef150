// primview [SHAPE]: one primitive at a time, every parameter edited live.
#include "heap_retention.h"
#include "primview_driver.h"
#include "shape_catalog.h"
#include "standard_descriptors.h"

#include <GL/glut.h>

#include <cstdio>

using namespace prim;

int main(int argc, char** argv)
{
    retainFreedHeap();
    ensureStandardDescriptors();
    glutInit(&argc, argv);
    const char* start = argc > 1 ? argv[1] : nullptr;
    if (argc > 2 || (start && !findShape(start))) {
        std::fprintf(stderr, "usage: primview [SHAPE]; the shapes are those of 'primgen list'\n");
        return 2;
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(primview::windowWidth, primview::windowHeight);
    glutInitWindowPosition(primview::settings.windowX, primview::settings.windowY);
    glutCreateWindow(primview::settings.title);
    primview::init();
    if (start)
        primview::startWith(start);
    primview::createMenus();
    primview::registerCallbacks();
    glutMainLoop();
    return 0;
}
