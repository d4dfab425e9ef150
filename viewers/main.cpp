#include "heap_retention.h"
#include "standard_descriptors.h"
#include "viewer_settings.h"

using namespace prim;

// VIEWER_SETTINGS names the settings of the viewer this program is.
int main(int argc, char** argv)
{
    retainFreedHeap();
    ensureStandardDescriptors();
    return runViewer(argc, argv, VIEWER_SETTINGS);
}
