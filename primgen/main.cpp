// primgen: writes a primitive or a viewer's start-up scene as a mesh file.
#include "command_line.h"
#include "standard_descriptors.h"

using namespace prim;

int main(int argc, char** argv)
{
    // With a standard stream closed, the temporary output file could take its
    // descriptor and messages would be written into it.
    ensureStandardDescriptors();
    return prim::runPrimgen(std::vector<std::string>(argv + 1, argv + argc));
}
