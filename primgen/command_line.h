#pragma once
// primgen's command line: what it asks for, or the one line that says what is
// wrong with it; the help texts (help.cpp); and running it.

#include "mesh_writers.h"
#include "scene_catalog.h"
#include "shape_catalog.h"
#include "solid.h"

#include <string>
#include <vector>

namespace prim {

enum class Request { Help, Version, List, ListHelp, ShapeHelp, SceneHelp, Shape, Scene, InfoHelp };

struct Command {
    Request request = Request::Help;
    const ShapeInfo* shape = nullptr;  // Shape, ShapeHelp
    const SceneInfo* scene = nullptr;  // Scene
    ShapeValues values;                // Shape: every field, defaults where not given
    std::string output;                // the file, or "-" for OBJ on standard output
    MeshFormat format = MeshFormat::Obj;
    bool info = false;                     // primgen info: the report, no file
    MeshForm form = MeshForm::Solid;       // --as-drawn: the GL stream as sent
    WriteOptions options;                  // --unit (3MF only)
};

struct ParsedCommand {
    Command command;
    std::string error;  // empty, or what is wrong, without the "primgen: " prefix
};

// The arguments after the program name.
ParsedCommand parseCommandLine(const std::vector<std::string>& args);

std::string generalHelp();
std::string shapeHelp(const ShapeInfo& shape);
std::string sceneHelp();
std::string listHelp();
std::string shapeList();
std::string infoHelp();

// The scene the command asks for, as its file holds it.
Scene commandScene(const Command& command);
// primgen info: per object its counts, edges, Euler characteristic, volume,
// area and bounds, and the objects left out for having no faces.
std::string infoText(const Scene& scene);

// "" when the scene has a face to write, else the line that says it has none,
// naming the shape or the viewer asked for.
std::string noFacesError(const Command& command, const Scene& scene);

// Writes the scene the command made to its output, as primgen does: the exit
// status (0, 1 the file could not be written, 2 the request is wrong: no faces,
// or an open shape as 3MF) and, unless 0, the error line without "primgen: ".
int writeCommandOutput(const Command& command, const Scene& scene, std::string& error);

// Runs the command line: help and lists on standard output, errors as one line
// on standard error. Returns the exit status: 0 done, 1 the file could not be
// written, 2 the command line is wrong.
int runPrimgen(const std::vector<std::string>& args);

} // namespace prim
