#pragma once
// Files the explorer writes, through primgen's writers: a mesh in the format its
// extension names, or bytes (a screenshot) as they are. Each returns "" on
// success or what went wrong; a failed write leaves no partial file behind.

#include "mesh_builder.h"

#include <string>
#include <vector>

std::string writeMeshFile(const std::string& path, const std::string& objectName, const Mesh& mesh);
std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);
