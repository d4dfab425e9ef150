#pragma once
// A shape written exactly as primgen writes it, through primgen's writers and
// whole-file output (whose writeWholeFile writes the explorer's screenshots):
// "" on success or the error line, which names the file; a failed write leaves
// no partial file.

#include "mesh_writers.h"
#include "safe_file.h"
#include "shape_catalog.h"

#include <string>
#include <vector>

std::string writeShapeFile(const prim::ShapeInfo& shape, const prim::ShapeValues& values,
                           const std::string& path, prim::MeshFormat format);

