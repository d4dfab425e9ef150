#pragma once
// Mesh files from scenes: Wavefront OBJ with its MTL, binary PLY, binary STL,
// glTF 2.0 as .gltf (buffers embedded) or .glb, and 3MF. Every float is written
// as the mesh holds it: the binary formats copy the bits, OBJ and MTL print the
// shortest text that reads back to the same float. Normals are changed only
// where they must be (see normals.h); glTF's colour factors are linear.
//
// A solid (solid.h: a mesh with positionIds) is written welded: OBJ lists its
// positions once each and its normals and texture coordinates per vertex record
// (f v/vt/vn); PLY writes one vertex a position, with its first record's normal
// and texture coordinate; STL's facets carry positions alone; glTF keeps the
// records, as its vertex attributes must for creases and texture seams to be
// drawn right; 3MF its positions once each.

#include "normals.h"
#include "safe_file.h"
#include "scene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace prim {

enum class MeshFormat { Obj, Ply, Stl, Gltf, Glb, ThreeMf };

// The length unit of a 3MF file's coordinates: one scene unit is one of these.
enum class LengthUnit { Millimetre, Centimetre, Inch };

// The axis a file has up. Scenes are y up, as GL's camera and glTF have it;
// printers' beds and Blender are z up, and a y-up scene is written z up by
// turning it a quarter about x, exactly: x, y, z -> x, -z, y.
enum class UpAxis { Default, Y, Z };

// What some formats take besides the scene.
struct WriteOptions {
    LengthUnit unit = LengthUnit::Millimetre;  // 3MF
    // Asked once every file is whole, before any replaces anything (from the
    // writing thread); false gives the write up, the old files as they were
    // ("interrupted"). Empty: always.
    std::function<bool()> mayReplace;
    UpAxis up = UpAxis::Default;               // STL and PLY; the others have one axis up
};

// Whether a format is written z up: 3MF always (a printer's bed), STL and PLY
// unless y is asked (slicers; Blender reads both z up), glTF never (y up by
// its definition), OBJ never (Blender's, three.js's and f3d's readers take it y up).
bool writesZUp(MeshFormat format, const WriteOptions& options);
// Whether a format takes an up axis other than its own (STL and PLY).
bool takesUpAxis(MeshFormat format);

// Every format, in the order menus and help list them: its extension (without
// the dot, matched in any case), a label for menus, one line for help, and its
// writer (OBJ's writes the .obj alone; writeSceneFile adds its .mtl).
struct FormatInfo {
    MeshFormat format;
    const char* extension;
    const char* label;
    const char* help;
    bool (*write)(OutputFile& out, const Scene& scene, const WriteOptions& options, std::string& error);
};
const std::vector<FormatInfo>& meshFormats();
const FormatInfo& formatInfo(MeshFormat format);

// The format named by the path's extension, or null for none or another.
const FormatInfo* formatOfPath(const std::filesystem::path& path);
// "" when the path names a file of a known format, else what is wrong with it:
// "no extension; the format follows the extension: ...", "unknown extension
// '.foo'; ..." or "the file needs a name before its extension".
std::string formatProblem(const std::filesystem::path& path);
// "" when `name` may be written as a file of a known format, else why not:
// "the file name has a control character" (a NUL or a line break among them),
// or formatProblem's answer.
std::string outputNameProblem(const std::string& name);
// The extensions as help lists them: ".ply, .obj, ... or .gltf".
std::string formatExtensions();

// The .mtl beside an .obj: the same folder and stem.
std::filesystem::path mtlPathFor(const std::filesystem::path& objPath);
// The texture beside an .obj whose scene has one: STEM_texture.png in the same
// folder (not STEM.png, which primview's screenshot of the same shape is called),
// the stem cut short where the name would pass the system's limit.
std::filesystem::path texturePathFor(const std::filesystem::path& objPath);
// The image of one colour beside an .obj: STEM_colour_RRGGBB.png (the colour's
// bytes in hex), the stem cut short as texturePathFor's.
std::filesystem::path colourPathFor(const std::filesystem::path& objPath, const std::uint8_t rgb[3]);

// OBJ: per object "o NAME" and, with a material file, "usemtl NAME"; positions,
// normals, texture coordinates where the object has them, and faces. With a
// material file, an object without texture coordinates has one, "vt 0.5 0.5",
// for all its corners, where its colour's image is read.
void writeObj(OutputFile& out, const Scene& scene, const std::string& mtlFileName);
// MTL: one material per object, named after it, with its diffuse colour (Kd,
// sRGB: the GL colour as the screen shows it) and opacity, and map_Kd of
// `mapFiles`' file for the object where it has one: for a textured object its
// texture, which Kd multiplies; for another the image of its colour, with Kd
// white (Blender's importer reads Kd as linear, but images as sRGB).
void writeMtl(OutputFile& out, const Scene& scene, const std::vector<std::string>& mapFiles = {});
// PLY, binary little-endian (z up unless `zUp` is false): every object in one vertex and one face list;
// float x y z nx ny nz, s t where any object has texture coordinates (0 0 for the
// others), the object's diffuse colour as uchar red green blue.
void writePly(OutputFile& out, const Scene& scene, bool zUp = true);
// STL, binary (z up unless `zUp` is false): every triangle of every object, with the unit normal of the
// triangle itself (STL has one normal per facet), zero for one without area.
void writeStl(OutputFile& out, const Scene& scene, bool zUp = true);
// glTF 2.0: one mesh, node and material per object; an object with a texture
// has it as a PNG image in the buffer, with its GL filters and wraps as the
// sampler. False, with `error` set, when a position is not finite, which glTF
// cannot hold.
bool writeGltf(OutputFile& out, const Scene& scene, bool binary, std::string& error);
// 3MF: one mesh object and build item per object, its colour as a base
// material, its coordinates in `unit`, z up. 3MF holds closed, outward meshes only:
// every object must be a closed solid (solid.h), or nothing is written.
bool writeThreeMf(OutputFile& out, const Scene& scene, LengthUnit unit, std::string& error);
// "" when every object with faces is a closed solid, else the line that names
// those that are not.
std::string openObjects(const Scene& scene);

// A colour channel as a byte, as PLY and 3MF hold it: clamped to 0 ... 1, rounded.
std::uint8_t colourByte(float c);
// A colour channel as the screen shows it (sRGB, as GL's colours are taken)
// in the linear scale of glTF's colour factors.
float srgbToLinear(float c);

// The scene written at `path` in `format`, replacing the file (and, for OBJ, its
// .mtl and its PNGs: the texture and a 1x1 image of each distinct colour of the
// untextured objects, which their materials map) only whole. Returns "" or the
// error line.
std::string writeSceneFile(const Scene& scene, const std::string& path, MeshFormat format,
                           const WriteOptions& options = {});
// The scene as OBJ on standard output, without materials.
std::string writeSceneToStandardOutput(const Scene& scene);

} // namespace prim
