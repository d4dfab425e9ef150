#pragma once
// Mesh files from scenes: Wavefront OBJ with its MTL, binary PLY, binary STL,
// and glTF 2.0 as .gltf (buffers embedded) or .glb. Every float is written as
// the mesh holds it: the binary formats copy the bits, OBJ and MTL print the
// shortest text that reads back to the same float. glTF alone changes
// normals, and only those it must (see unitNormals).
//
// A solid (solid.h: a mesh with positionIds) is written welded: OBJ lists its
// positions once each and its normals and texture coordinates per vertex record
// (f v/vt/vn); PLY writes one vertex a position, with its first record's normal
// and texture coordinate; STL's facets carry positions alone; glTF, like PLY,
// one vertex a position (positionsOnly), as its readers weld by vertex.

#include "safe_file.h"
#include "scene.h"

#include <filesystem>
#include <string>
#include <vector>

namespace prim {

enum class MeshFormat { Obj, Ply, Stl, Gltf, Glb };

// Every format, in the order menus and help list them: its extension (without
// the dot, matched in any case), a label for menus, one line for help, and its
// writer (OBJ's writes the .obj alone; writeSceneFile adds its .mtl).
struct FormatInfo {
    MeshFormat format;
    const char* extension;
    const char* label;
    const char* help;
    bool (*write)(OutputFile& out, const Scene& scene, std::string& error);
};
const std::vector<FormatInfo>& meshFormats();
const FormatInfo& formatInfo(MeshFormat format);

// The format named by the path's extension, or null for none or another.
const FormatInfo* formatOfPath(const std::filesystem::path& path);
// The extensions as help lists them: ".ply, .obj, ... or .gltf".
std::string formatExtensions();

// The .mtl beside an .obj: the same folder and stem.
std::filesystem::path mtlPathFor(const std::filesystem::path& objPath);

// OBJ: per object "o NAME" and, with a material file, "usemtl NAME"; positions,
// normals, texture coordinates where the object has them, and faces.
void writeObj(OutputFile& out, const Scene& scene, const std::string& mtlFileName);
// MTL: one material per object, named after it, with its diffuse colour.
void writeMtl(OutputFile& out, const Scene& scene);
// PLY, binary little-endian: every object in one vertex and one face list;
// float x y z nx ny nz, s t where any object has texture coordinates (0 0 for the
// others), the object's diffuse colour as uchar red green blue.
void writePly(OutputFile& out, const Scene& scene);
// STL, binary: every triangle of every object, with the unit normal of the
// triangle itself (STL has one normal per facet), zero for one without area.
void writeStl(OutputFile& out, const Scene& scene);
// glTF 2.0: one mesh, node and material per object. False, with `error` set,
// when a position is not finite, which glTF cannot hold.
bool writeGltf(OutputFile& out, const Scene& scene, bool binary, std::string& error);

// The mesh's normals as glTF takes them: a normal within glTF's tolerance of
// unit length is kept bit for bit; a longer or shorter one is scaled to unit
// length; a zero or non-finite one becomes the mean direction of the usable
// normals at the other corners of its triangles or, failing those, the unit
// normal of its triangles' summed area vectors, or (0, 0, 1).
std::vector<float> unitNormals(const Mesh& mesh);

// The scene written at `path` in `format`, replacing the file (and, for OBJ, its
// .mtl) only whole. Returns "" or the error line.
std::string writeSceneFile(const Scene& scene, const std::string& path, MeshFormat format);
// The scene as OBJ on standard output, without materials.
std::string writeSceneToStandardOutput(const Scene& scene);

} // namespace prim
