/*
 * Two set-up calls run first; the viewer's result becomes the exit status.
 */
#include "heap_retention.h"
#include "standard_descriptors.h"
#include "superquadric_viewer.h"

using namespace prim;

int main(int argc, char** argv)
{
    retainFreedHeap();
    ensureStandardDescriptors();
    return superquadricMain(argc, argv);
}
