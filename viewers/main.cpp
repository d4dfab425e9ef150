#include "standard_descriptors.h"
#include "viewer_shell.h"

int main(int argc, char** argv)
{
    ensureStandardDescriptors();
    return runViewer(argc, argv);
}
