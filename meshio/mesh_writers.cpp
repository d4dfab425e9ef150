#include "mesh_writers.h"

#include "png_encode.h"
#include "portable.h"
#include "printable.h"
#include "threemf_parts.h"
#include "solid.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace prim {

namespace {

// A line of text built in place: floats in their shortest round-trip form.
struct Line {
    // Room for the longest line sent: a textured face is "f" and three corners of a blank, three
    // numbers and two slashes, so with 20-digit numbers 1 + 3 * (1 + 60 + 2) = 190 characters and
    // the newline. Putting a string checks no bound, so a longer kind of line needs a larger
    // buffer.
    char text[256];
    char* end = text;

    void put(const char* s)
    {
        const std::size_t n = std::strlen(s);
        std::memcpy(end, s, n);
        end += n;
    }
    void put(float f)
    {
        *end++ = ' ';
        end = shortestText(end, text + sizeof text, f);
    }
    void put(std::uint64_t u) { end = std::to_chars(end, text + sizeof text, u).ptr; }
    void send(OutputFile& out)
    {
        *end++ = '\n';
        writeBytes(out, text, std::size_t(end - text));
        end = text;
    }
};

// The first `count` n-tuples of `values`.
void writeFloats(OutputFile& out, const char* tag, const std::vector<float>& values, int n, std::size_t count)
{
    Line line;
    // k counts floats, not tuples: 10 positions end at k = 30. The test against the array's size
    // makes an object without texture coordinates write no lines at all.
    for (std::size_t k = 0; k + n <= values.size() && k < n * count; k += n) {
        line.put(tag);
        for (int c = 0; c < n; c++)
            line.put(values[k + c]);
        line.send(out);
    }
}

// A y-up triple as z up (mesh_writers.h's UpAxis), or as it is.
void upright(const float* in, float* out, bool zUp)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = x;
    out[1] = zUp ? -z : y;
    out[2] = zUp ? y : z;
}

// The vertices that hold the mesh's positions: all of them, or a solid's first
// positionCount ones; and the one that holds vertex v's position.
std::size_t heldPositions(const Mesh& m) { return m.positionIds.empty() ? m.vertexCount() : positionCount(m); }
std::uint32_t heldPosition(const Mesh& m, std::uint32_t v) { return m.positionIds.empty() ? v : m.positionIds[v]; }

void writeNormals(OutputFile& out, const Mesh& m)
{
    const NormalRepairs repairs = repairNormals(m);
    NormalReader reader{m, repairs};
    Line line;
    for (std::size_t v = 0; v < m.vertexCount(); v++) {
        float n[3];
        readNormal(reader, v, n);
        line.put("vn");
        for (float x : n)
            line.put(x);
        line.send(out);
    }
}

bool anyTextured(const Scene& scene)
{
    return std::any_of(scene.objects.begin(), scene.objects.end(),
                       [](const SceneObject& o) { return !o.mesh.texCoords.empty(); });
}

// Copies with memcpy because the records are packed: in a 13-byte PLY face the indices start at
// byte 1, where a direct store would be misaligned. The bytes keep the machine's own order, so the
// little-endian formats rely on a little-endian host.
template <class T>
char* put(char* p, T value)
{
    std::memcpy(p, &value, sizeof value);
    return p + sizeof value;
}

// Records of a fixed size, packed into large blocks before each write.
template <class Fill>
void writeRecords(OutputFile& out, std::size_t count, std::size_t recordSize, Fill fill)
{
    // About 4 MiB a block: 50-byte STL facets go 83886 at a time. The fill function must write
    // exactly recordSize bytes and return the pointer just past them, since the next record starts
    // there. A count of zero writes nothing.
    const std::size_t perBlock = std::max<std::size_t>(1, (4u << 20) / recordSize);
    std::vector<char> block(std::min(count, perBlock) * recordSize);
    for (std::size_t first = 0; first < count; first += perBlock) {
        const std::size_t n = std::min(perBlock, count - first);
        char* p = block.data();
        for (std::size_t k = 0; k < n; k++)
            p = fill(p, first + k);
        writeBytes(out, block.data(), n * recordSize);
    }
}

// Each object's vertices follow those of the objects before it (a solid's, its
// positions).
template <class Each>
void forEachObject(const Scene& scene, Each each)
{
    // Counts held positions, not vertex records, to match what writePly wrote: after a solid of 24
    // records on 8 positions, the next object starts at 8.
    std::size_t offset = 0;
    for (const SceneObject& o : scene.objects) {
        each(o, offset);
        offset += heldPositions(o.mesh);
    }
}

} // namespace

std::uint8_t colourByte(float c) { return std::uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

const std::vector<FormatInfo>& meshFormats()
{
    static const std::vector<FormatInfo> formats = {
        {MeshFormat::Obj, "obj", "OBJ (.obj)", "Wavefront OBJ, y up, with its materials in FILE's .mtl beside it",
         [](OutputFile& out, const Scene& scene, const WriteOptions&, std::string&) { return writeObj(out, scene, ""), true; }},
        {MeshFormat::Ply, "ply", "PLY (.ply)", "PLY, binary little-endian, z up (--up y: as the shape is)",
         [](OutputFile& out, const Scene& scene, const WriteOptions& options, std::string&) {
             return writePly(out, scene, writesZUp(MeshFormat::Ply, options)), true;
         }},
        {MeshFormat::Stl, "stl", "STL (.stl)",
         "STL, binary, z up (--up y: as the shape is; each facet's normal is the triangle's own)",
         [](OutputFile& out, const Scene& scene, const WriteOptions& options, std::string&) {
             return writeStl(out, scene, writesZUp(MeshFormat::Stl, options)), true;
         }},
        {MeshFormat::Gltf, "gltf", "glTF (.gltf)", "glTF 2.0, y up, buffers embedded",
         [](OutputFile& out, const Scene& scene, const WriteOptions&, std::string& error) {
             return writeGltf(out, scene, false, error);
         }},
        {MeshFormat::Glb, "glb", "glTF binary (.glb)", "glTF 2.0, y up, binary",
         [](OutputFile& out, const Scene& scene, const WriteOptions&, std::string& error) { return writeGltf(out, scene, true, error); }},
        {MeshFormat::ThreeMf, "3mf", "3MF (.3mf)", "3MF, z up, closed solids only, in millimetres unless --unit says",
         [](OutputFile& out, const Scene& scene, const WriteOptions& options, std::string& error) {
             return writeThreeMf(out, scene, options.unit, error);
         }},
    };
    return formats;
}

bool takesUpAxis(MeshFormat format) { return format == MeshFormat::Stl || format == MeshFormat::Ply; }

bool writesZUp(MeshFormat format, const WriteOptions& options)
{
    if (format == MeshFormat::ThreeMf)
        return true;
    return takesUpAxis(format) && options.up != UpAxis::Y;
}

const FormatInfo& formatInfo(MeshFormat format)
{
    for (const FormatInfo& f : meshFormats())
        if (f.format == format)
            return f;
    // A value missing from the table is treated as the first entry, OBJ.
    return meshFormats().front();
}

const FormatInfo* formatOfPath(const std::filesystem::path& path)
{
    // The file name's last dot starts the extension, a leading one too (".ply" is a PLY without a name).
    const std::string file = path.filename().string();
    const std::size_t dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    // The cast keeps bytes above 127, as in UTF-8 names, from reaching tolower as negative values,
    // which is undefined.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const FormatInfo& f : meshFormats())
        if (ext == "." + std::string(f.extension))
            return &f;
    return nullptr;
}

// An empty string means that the path will do; otherwise the text says what is wrong with it.
std::string formatProblem(const std::filesystem::path& path)
{
    const std::string file = path.filename().string();
    const std::size_t dot = file.rfind('.');
    if (!formatOfPath(path)) {
        const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
        return (ext.empty() ? "no extension" : "unknown extension '" + printable(ext) + "'") +
               "; the format follows the extension: " + formatExtensions();
    }
    // ".ply" gets past formatOfPath, as its leading dot starts an extension, but leaves nothing
    // for a name.
    return dot == 0 ? "the file needs a name before its extension" : "";
}

std::string outputNameProblem(const std::string& name)
{
    if (hasControlCharacter(name))
        return "the file name has a control character";
    return formatProblem(name);
}

std::string formatExtensions()
{
    std::string s;
    const std::vector<FormatInfo>& formats = meshFormats();
    // The separator goes before each entry: a bare dot for the first, "or" for the last and a
    // comma for those between, giving ".obj, .ply, .stl, .gltf, .glb or .3mf".
    for (std::size_t k = 0; k < formats.size(); k++)
        s += (k == 0 ? "." : k + 1 == formats.size() ? " or ." : ", .") + std::string(formats[k].extension);
    return s;
}

std::filesystem::path mtlPathFor(const std::filesystem::path& objPath)
{
    return std::filesystem::path(objPath).replace_extension(".mtl");
}

namespace {

// NAME + suffix in the .obj's folder, within the longest name a file may have
// (an .obj's name may be that long): the stem cut short at a character's start.
std::filesystem::path besideObj(const std::filesystem::path& objPath, const std::string& suffix)
{
    std::filesystem::path p(objPath);
    std::string stem = p.stem().string();
    if (stem.size() + suffix.size() > NAME_MAX) {
        stem.resize(NAME_MAX - suffix.size());
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.pop_back();
        if (!stem.empty() && static_cast<unsigned char>(stem.back()) >= 0xC0)
            stem.pop_back();
    }
    return p.replace_filename(stem + suffix);
}

} // namespace

std::filesystem::path texturePathFor(const std::filesystem::path& objPath)
{
    return besideObj(objPath, "_texture.png");
}

std::filesystem::path colourPathFor(const std::filesystem::path& objPath, const std::uint8_t rgb[3])
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return besideObj(objPath, std::string("_colour_") + hex + ".png");
}

namespace {

// "mtllib NAME", "map_Kd NAME": OBJ and MTL have no quoting; the readers take
// the rest of the line as the name (assimp, Blender), but skip the blanks
// before it, which "./" keeps.
std::string fileLine(const char* keyword, const std::string& fileName)
{
    const bool blankFirst = !fileName.empty() && (fileName[0] == ' ' || fileName[0] == '\t');
    return std::string(keyword) + " " + (blankFirst ? "./" : "") + fileName + "\n";
}

// The texture the OBJ's materials map: the first textured object's. The scenes
// have one texture at most, the superquadric program's.
const SceneTexture* objTexture(const Scene& scene)
{
    for (const SceneObject& o : scene.objects)
        if (o.texture && !o.mesh.texCoords.empty())
            return o.texture.get();
    return nullptr;
}

bool sameFolder(const OutputFile& a, const OutputFile& b)
{
    // Device and inode together identify a folder by whatever path it was reached. If either fstat
    // fails, the folders count as different.
    struct stat x, y;
    return ::fstat(a.folder, &x) == 0 && ::fstat(b.folder, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// The PNGs an OBJ's materials map, beside the .obj: the texture (first) for
// its textured objects, and a 1x1 image of each distinct colour (as bytes) of
// the others, which readers take as sRGB, as GL's colours are shown, where
// they read Kd as sRGB (three.js, f3d) or as linear (Blender) alike.
// Without PNGs (a library built without libpng) there are none, and Kd holds
// the colours.
struct ObjImages {
    std::vector<std::string> paths;
    std::vector<std::vector<unsigned char>> pngs;
    std::vector<std::string> objectFiles;  // per object, its image's file name, or ""
    bool texture = false;                  // whether the first image is the texture
};

ObjImages objImages(const Scene& scene, const std::string& objPath)
{
    ObjImages maps;
    maps.objectFiles.resize(scene.objects.size());
    const auto fileName = [](const std::string& p) { return p.substr(p.rfind('/') + 1); };
    // The texture, stored bottom row first as OBJ's v runs, so that the
    // texture coordinates stay as GL had them.
    const SceneTexture* texture = objTexture(scene);
    if (texture) {
        std::vector<unsigned char> png = encodePng(*texture, true);
        if (!png.empty()) {
            maps.paths.push_back(texturePathFor(objPath).string());
            maps.pngs.push_back(std::move(png));
            maps.texture = true;
        }
    }
    for (std::size_t k = 0; k < scene.objects.size(); k++) {
        const SceneObject& o = scene.objects[k];
        if (o.texture.get() == texture && !o.mesh.texCoords.empty()) {
            maps.objectFiles[k] = maps.texture ? fileName(maps.paths[0]) : "";
            continue;
        }
        const std::uint8_t rgb[3] = {colourByte(o.diffuse[0]), colourByte(o.diffuse[1]), colourByte(o.diffuse[2])};
        const std::string p = colourPathFor(objPath, rgb).string();
        if (std::find(maps.paths.begin(), maps.paths.end(), p) == maps.paths.end()) {
            std::vector<unsigned char> png = encodePng(1, 1, {rgb[0], rgb[1], rgb[2]}, true);
            if (png.empty())
                continue;
            maps.paths.push_back(p);
            maps.pngs.push_back(std::move(png));
        }
        maps.objectFiles[k] = fileName(p);
    }
    return maps;
}

} // namespace

void writeObj(OutputFile& out, const Scene& scene, const std::string& mtlFileName)
{
    writeText(out, "# primgen\n");
    if (!mtlFileName.empty())
        writeText(out, fileLine("mtllib", mtlFileName));
    std::uint64_t first = 1;  // OBJ counts from 1 across the whole file
    std::uint64_t firstPosition = 1;
    std::uint64_t firstTexCoord = 1;
    for (const SceneObject& o : scene.objects) {
        const Mesh& m = o.mesh;
        writeText(out, "o " + o.name + "\n");
        if (!mtlFileName.empty())
            writeText(out, "usemtl " + o.name + "\n");
        // A solid's positions once each; its normals and texture coordinates per record.
        const std::size_t held = heldPositions(m);
        writeFloats(out, "v", m.positions, 3, held);
        writeNormals(out, m);
        writeFloats(out, "vt", m.texCoords, 2, m.vertexCount());
        const bool textured = !m.texCoords.empty();
        // With materials, an object without texture coordinates has one for
        // all its corners, in the middle of its colour's image (writeMtl):
        // readers that leave a map out on faces without them (f3d) show it too.
        const bool shared = !textured && !mtlFileName.empty();
        if (shared)
            writeText(out, "vt 0.5 0.5\n");
        Line line;
        for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
            line.put("f");
            for (int c = 0; c < 3; c++) {
                const std::uint64_t k = m.triangles[t + c];
                line.put(" ");
                line.put(firstPosition + heldPosition(m, m.triangles[t + c]));
                line.put(textured || shared ? "/" : "//");
                if (textured || shared) {
                    line.put(firstTexCoord + (textured ? k : 0));
                    line.put("/");
                }
                line.put(first + k);
            }
            line.send(out);
        }
        first += m.vertexCount();
        firstPosition += held;
        firstTexCoord += textured ? m.vertexCount() : shared ? 1 : 0;
    }
}

void writeMtl(OutputFile& out, const Scene& scene, const std::vector<std::string>& mapFiles)
{
    const SceneTexture* texture = objTexture(scene);
    writeText(out, "# primgen\n");
    Line line;
    for (std::size_t k = 0; k < scene.objects.size(); k++) {
        const SceneObject& o = scene.objects[k];
        const std::string map = k < mapFiles.size() ? mapFiles[k] : "";
        // The texture is multiplied by the colour, as GL's texture environment
        // has it; a colour's own image by white.
        const bool ofTexture = o.texture.get() == texture && !o.mesh.texCoords.empty();
        writeText(out, "newmtl " + o.name + "\n");
        line.put("Kd");
        for (int c = 0; c < 3; c++)
            line.put(map.empty() || ofTexture ? o.diffuse[c] : 1.0f);
        line.send(out);
        line.put("d");
        line.put(o.diffuse[3]);
        line.send(out);
        if (!map.empty())
            writeText(out, fileLine("map_Kd", map));
        writeText(out, "illum 1\n");
    }
}

void writePly(OutputFile& out, const Scene& scene, bool zUp)
{
    std::size_t vertices = 0, faces = 0;
    for (const SceneObject& o : scene.objects) {
        vertices += heldPositions(o.mesh);
        faces += o.mesh.triangleCount();
    }
    const bool textured = anyTextured(scene);
    std::string header = "ply\nformat binary_little_endian 1.0\ncomment primgen\n";
    header += "element vertex " + std::to_string(vertices) + "\n";
    for (const char* p : {"x", "y", "z", "nx", "ny", "nz"})
        header += std::string("property float ") + p + "\n";
    if (textured)
        header += "property float s\nproperty float t\n";
    header += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    header += "element face " + std::to_string(faces) + "\n";
    header += "property list uchar uint vertex_indices\nend_header\n";
    writeText(out, header);

    const std::size_t vertexSize = 24 + (textured ? 8 : 0) + 3;
    for (const SceneObject& o : scene.objects) {
        const Mesh& m = o.mesh;
        const std::uint8_t rgb[3] = {colourByte(o.diffuse[0]), colourByte(o.diffuse[1]),
                                     colourByte(o.diffuse[2])};
        const bool has = !m.texCoords.empty();
        const NormalRepairs repairs = repairNormals(m);
        NormalReader normals{m, repairs};
        // A solid: one vertex a position, with its first record's normal.
        writeRecords(out, heldPositions(m), vertexSize, [&](char* p, std::size_t v) {
            float xyz[3], n[3];
            upright(&m.positions[3 * v], xyz, zUp);
            std::memcpy(p, xyz, 12);
            readNormal(normals, v, n);
            upright(n, n, zUp);
            std::memcpy(p + 12, n, 12);
            p += 24;
            if (textured) {
                const float st[2] = {has ? m.texCoords[2 * v] : 0.0f, has ? m.texCoords[2 * v + 1] : 0.0f};
                std::memcpy(p, st, 8);
                p += 8;
            }
            std::memcpy(p, rgb, 3);
            return p + 3;
        });
    }
    forEachObject(scene, [&](const SceneObject& o, std::size_t offset) {
        const Mesh& m = o.mesh;
        const std::vector<std::uint32_t>& t = m.triangles;
        writeRecords(out, m.triangleCount(), 13, [&](char* p, std::size_t f) {
            p = put(p, std::uint8_t(3));
            for (int c = 0; c < 3; c++)
                p = put(p, std::uint32_t(offset + heldPosition(m, t[3 * f + c])));
            return p;
        });
    });
}

void writeStl(OutputFile& out, const Scene& scene, bool zUp)
{
    char header[80] = {};
    std::memcpy(header, "primgen binary STL", 18);
    writeBytes(out, header, sizeof header);
    std::uint32_t count = 0;
    for (const SceneObject& o : scene.objects)
        count += std::uint32_t(o.mesh.triangleCount());
    writeBytes(out, &count, 4);
    for (const SceneObject& o : scene.objects) {
        const Mesh& m = o.mesh;
        writeRecords(out, m.triangleCount(), 50, [&](char* p, std::size_t f) {
            float a[3], b[3], c[3];
            upright(&m.positions[3 * m.triangles[3 * f]], a, zUp);
            upright(&m.positions[3 * m.triangles[3 * f + 1]], b, zUp);
            upright(&m.positions[3 * m.triangles[3 * f + 2]], c, zUp);
            const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
            const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
            double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (double& x : n)
                x = length > 0 && std::isfinite(length) ? x / length : 0.0;
            for (double x : n)
                p = put(p, float(x));
            std::memcpy(p, a, 12);
            std::memcpy(p + 12, b, 12);
            std::memcpy(p + 24, c, 12);
            return put(p + 36, std::uint16_t(0));
        });
    }
}

std::string writeSceneFile(const Scene& scene, const std::string& path, MeshFormat format,
                           const WriteOptions& options)
{
    OutputFile out, mtl;
    std::vector<OutputFile> images;  // an OBJ's PNGs
    const auto discardAll = [&] {
        discardOutput(out);
        discardOutput(mtl);
        for (OutputFile& i : images)
            discardOutput(i);
    };
    try {
        if (!openOutput(out, path))
            return out.error;
        std::string error;
        switch (format) {
        case MeshFormat::Obj: {
            // The materials beside the file written, under its stem: a link is
            // written through, and its .mtl goes with the file it ends at.
            const std::string mtlPath = mtlPathFor(out.target).string();
            if (!openOutput(mtl, mtlPath)) {
                discardOutput(out);
                return mtl.error;
            }
            if (mtl.folder >= 0 && out.folder >= 0 && mtl.name == out.name && sameFolder(mtl, out)) {
                discardAll();
                return cannotWrite(path, "its materials' file " + printable(mtlPath) + " is a link to it");
            }
            const ObjImages maps = objImages(scene, out.target);
            images.resize(maps.paths.size());
            for (std::size_t k = 0; k < images.size(); k++) {
                OutputFile& png = images[k];
                if (!openOutput(png, maps.paths[k])) {
                    const std::string why = png.error;
                    discardAll();
                    return why;
                }
                if (png.folder >= 0 && sameFolder(png, out) && (png.name == out.name || png.name == mtl.name)) {
                    discardAll();
                    return cannotWrite(path, std::string(k == 0 && maps.texture ? "its texture's" : "its colour's") +
                                                 " file " + printable(maps.paths[k]) + " is a link to it");
                }
                writeBytes(png, maps.pngs[k].data(), maps.pngs[k].size());
            }
            writeMtl(mtl, scene, maps.objectFiles);
            writeObj(out, scene, mtlPath.substr(mtlPath.rfind('/') + 1));
            break;
        }
        default: formatInfo(format).write(out, scene, options, error); break;
        }
        // Every file is whole on disk before any replaces anything; the images
        // and the .mtl go first and come back if the .obj cannot follow them.
        std::vector<OutputFile*> outs;
        for (OutputFile& i : images)
            outs.push_back(&i);
        for (OutputFile* o : {&mtl, &out})
            if (!o->path.empty())
                outs.push_back(o);
        bool written = error.empty();
        for (OutputFile* o : outs)
            written = written && finishOutput(*o);
        if (written && options.mayReplace && !options.mayReplace())
            error = cannotWrite(path, "interrupted");
        if (!error.empty() || !written || !replaceTargets(outs)) {
            // The .obj's own failure first, then its .mtl's, then an image's.
            for (OutputFile* o : {&out, &mtl})
                if (error.empty())
                    error = o->error;
            for (const OutputFile& i : images)
                if (error.empty())
                    error = i.error;
            discardAll();
            return error;
        }
        return "";
    } catch (const std::bad_alloc&) {
        discardAll();
        return cannotWrite(path, "out of memory");
    }
}

std::string writeSceneToStandardOutput(const Scene& scene)
{
    OutputFile out;
    openStandardOutput(out);
    // There is no file beside standard output to hold materials, so the OBJ names none.
    writeObj(out, scene, "");
    finishOutput(out);
    return out.error;
}

std::string openObjects(const Scene& scene)
{
    std::vector<std::string> open;
    bool asDrawn = false;
    const char* why = nullptr;  // the first one's reason for being no solid, where its grid gives one
    for (const SceneObject& o : scene.objects)
        if (!o.mesh.triangles.empty() && !o.mesh.closed) {
            open.push_back(printable(o.name));
            asDrawn = asDrawn || o.mesh.positionIds.empty();
            if (!why)
                why = o.mesh.notSolid;
        }
    if (open.empty())
        return "";
    if (asDrawn)
        return "3MF holds closed solids only, not the mesh as drawn (--as-drawn)";
    if (open.size() == 1 && why)
        return "3MF holds closed solids only, and " + open[0] + " is none: " + why +
               "; write .stl, .obj, .ply or .glb";
    std::string names;
    for (std::size_t k = 0; k < open.size() && k < 3; k++)
        names += (k == 0 ? "" : ", ") + open[k];
    if (open.size() > 3)
        names += " and " + std::to_string(open.size() - 3) + " more";
    return "3MF holds closed solids only, and " + names + (open.size() == 1 ? " is" : " are") +
           " open; write .stl, .obj, .ply or .glb";
}

bool closedForThreeMf(const OutputFile& out, const Scene& scene, std::string& error)
{
    const std::string open = openObjects(scene);
    if (!open.empty())
        error = cannotWrite(out.path, open);
    return open.empty();
}

} // namespace prim
