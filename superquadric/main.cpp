#include "standard_descriptors.h"
#include "superquadric_viewer.h"

int main(int argc, char** argv)
{
    ensureStandardDescriptors();
    return superquadricMain(argc, argv);
}
