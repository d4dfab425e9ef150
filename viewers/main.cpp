#include "standard_descriptors.h"
#include "viewer_scenes.h"

// VIEWER_SETTINGS names the settings of the viewer this program is.
int main(int argc, char** argv)
{
    ensureStandardDescriptors();
    return runViewer(argc, argv, VIEWER_SETTINGS);
}
