#pragma once
// Meshes built beside the window, on one worker thread, so that a shape that
// takes longer than a frame to build leaves the window answering. Only the
// latest request counts: one handed in while another waits replaces it, so key
// repeats never queue builds. The GL side stays on the caller's thread; the
// worker only fills plain arrays.

#include "mesh_builder.h"
#include "mesh_writers.h"
#include "shape_catalog.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BuiltMesh {
    std::uint64_t request = 0;  // the number requestBuild gave
    std::vector<double> rows;   // the explorer's row values it was asked for with
    prim::Mesh mesh;
    bool counterClockwise = true;  // the shape's winding
    bool outOfMemory = false;      // the mesh did not fit in memory: `mesh` is empty
};

// Hands the shape's values (and the rows' values they were made from) to the
// worker, in place of any request it has not started; returns the request's
// number (counting from 1).
std::uint64_t requestBuild(const prim::ShapeValues& values, const std::vector<double>& rows);

// The latest finished mesh not yet taken, waiting up to `wait` for one.
std::optional<BuiltMesh> takeBuilt(std::chrono::milliseconds wait);

// Whether a request is waiting or being built.
bool buildBusy();

// The number of the latest request so far (0 before the first).
std::uint64_t lastRequest();

// How many meshes the worker has built so far.
std::uint64_t buildsDone();

// Writes the shape's file as primgen does (mesh_export.h), beside the window, so
// that a large one leaves it answering; false, and nothing started, while
// another export is under way. `shape` is the catalog's, which lives as long as
// the program.
bool startExport(const prim::ShapeInfo& shape, const prim::ShapeValues& values, const std::string& path,
                 prim::MeshFormat format);

// The finished export's error line ("" when it was written), once, waiting up
// to `wait` for it; nothing while it is still under way or none was started.
std::optional<std::string> takeExported(std::chrono::milliseconds wait);
