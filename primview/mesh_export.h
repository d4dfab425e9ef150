#pragma once
// Files the explorer writes, through primgen's writers and its whole-file output:
// a shape exactly as primgen writes it, or bytes (a screenshot) as they are. Each
// returns "" on success or the error line; a failed write leaves no partial file.

#include "mesh_writers.h"
#include "shape_catalog.h"

#include <string>
#include <vector>

// The file extension of a format, without the dot: "ply", "obj", ...
const char* formatExtension(MeshFormat format);

std::string writeShapeFile(const ShapeInfo& shape, const std::vector<double>& values,
                           const std::string& path, MeshFormat format);
std::string writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);
