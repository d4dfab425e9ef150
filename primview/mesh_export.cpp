#include "mesh_export.h"

std::string writeMeshFile(const std::string&, const std::string&, const Mesh&)
{
    return "no writer yet";
}

std::string writeWholeFile(const std::string&, const std::vector<unsigned char>&)
{
    return "no writer yet";
}
