// glTF 2.0. tinygltf writes the JSON of a model whose one buffer holds no data;
// the buffer's bytes then go straight from the meshes into the file, a block at
// a time: raw as GLB's binary chunk, or base64 inside the .gltf's data URI. So
// no copy of the mesh is made, whatever its size. A solid keeps its records:
// glTF's vertex attributes are per vertex, and a crease or a texture seam needs
// a vertex of its own to be drawn right.
#include "mesh_writers.h"

#include "normals.h"
#include "png_encode.h"
#include "portable.h"
#include "printable.h"
#include "thread_start.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

namespace prim {

namespace {

// One stretch of the buffer and what fills it.
struct Piece {
    enum Kind { Bytes, Normals, WoundIndices } kind;
    const void* data;   // Bytes: the bytes
    const Mesh* mesh;   // Normals: the mesh whose normals, as glTF takes them;
                        // WoundIndices: whose triangles, each wound as its normals face
    std::size_t size;   // in bytes, before the padding to 4
};

struct Layout {
    std::vector<Piece> pieces;
    std::size_t size = 0;  // the buffer's byteLength: every piece, each padded to 4
    std::vector<std::vector<unsigned char>> pngs;
    std::vector<NormalRepairs> repairs;  // one per Normals piece, in order
};

std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t(3); }

// A view of the next piece of the buffer.
int addView(tinygltf::Model& model, Layout& layout, Piece piece, int target)
{
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = layout.size;
    view.byteLength = piece.size;
    view.target = target;
    model.bufferViews.push_back(view);
    layout.pieces.push_back(piece);
    layout.size += padded(piece.size);
    return int(model.bufferViews.size() - 1);
}

int addAccessor(tinygltf::Model& model, int view, std::size_t count, int componentType, int type)
{
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

// The first `count` vertices' values.
int addFloats(tinygltf::Model& model, Layout& layout, const std::vector<float>& values, std::size_t count,
              int type)
{
    const std::size_t size = count * std::size_t(tinygltf::GetNumComponentsInType(type)) * sizeof(float);
    const int view = addView(model, layout, {Piece::Bytes, values.data(), nullptr, size},
                             TINYGLTF_TARGET_ARRAY_BUFFER);
    return addAccessor(model, view, count, TINYGLTF_COMPONENT_TYPE_FLOAT, type);
}

// The least and greatest of each component of the first `count` positions,
// which glTF requires of positions.
bool setBounds(tinygltf::Accessor& accessor, const std::vector<float>& values, std::size_t count)
{
    std::vector<double> lo(3, std::numeric_limits<double>::infinity()), hi(3, -lo[0]);
    for (std::size_t k = 0; k < 3 * count; k++) {
        if (!std::isfinite(values[k]))
            return false;
        lo[k % 3] = std::min(lo[k % 3], double(values[k]));
        hi[k % 3] = std::max(hi[k % 3], double(values[k]));
    }
    accessor.minValues = lo;
    accessor.maxValues = hi;
    return true;
}

// The image, sampler and texture of a scene texture, once per texture however
// many objects share it; -1 when there is no PNG of it to be had.
int addTexture(tinygltf::Model& model, Layout& layout, const SceneTexture& texture)
{
    layout.pngs.push_back(encodePng(texture, false));
    const std::vector<unsigned char>& png = layout.pngs.back();
    if (png.empty())
        return -1;
    tinygltf::Image image;
    image.mimeType = "image/png";
    image.bufferView = addView(model, layout, {Piece::Bytes, png.data(), nullptr, png.size()}, 0);
    model.images.push_back(image);
    tinygltf::Sampler sampler;
    sampler.minFilter = int(texture.minFilter);
    sampler.magFilter = int(texture.magFilter);
    sampler.wrapS = int(texture.wrapS);
    sampler.wrapT = int(texture.wrapT);
    model.samplers.push_back(sampler);
    tinygltf::Texture t;
    t.sampler = int(model.samplers.size() - 1);
    t.source = int(model.images.size() - 1);
    model.textures.push_back(t);
    return int(model.textures.size() - 1);
}

// Base64's digits, and every pair of them for 12 bits at once.
const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DigitPairs {
    char pair[4096][2];
    DigitPairs()
    {
        for (int v = 0; v < 4096; v++) {
            pair[v][0] = base64Digits[v >> 6];
            pair[v][1] = base64Digits[v & 63];
        }
    }
};

// `size` bytes, a multiple of three, as base64 at `text`.
void encodeBase64(const unsigned char* p, std::size_t size, char* text)
{
    static const DigitPairs digits;
    for (std::size_t k = 0; k < size; k += 3, text += 4) {
        const std::uint32_t v = std::uint32_t(p[k]) << 16 | std::uint32_t(p[k + 1]) << 8 | p[k + 2];
        std::memcpy(text, digits.pair[v >> 12], 2);
        std::memcpy(text + 2, digits.pair[v & 4095], 2);
    }
}

// The buffer's bytes in the file: raw, or as base64 text. Base64 is encoded
// straight from the bytes given, in slices of 12 MiB that a few threads share,
// each slice's text written by a thread of its own while the next is encoded,
// so that it costs little more than its third more bytes on disk.
struct BufferSink {
    OutputFile& out;
    bool base64;
    unsigned char pending[3] = {};  // base64: fewer than three bytes left over
    std::size_t pendingCount = 0;
    std::vector<char> texts[2];     // one being written, one being encoded
    int current = 0;
    std::thread writing;

    BufferSink(OutputFile& o, bool asBase64) : out(o), base64(asBase64) {}
    BufferSink(const BufferSink&) = delete;
    BufferSink& operator=(const BufferSink&) = delete;
    ~BufferSink() { settle(); }

    // The last text handed to the file, written.
    void settle()
    {
        if (writing.joinable())
            writing.join();
    }

    void put(const void* data, std::size_t size)
    {
        if (!base64) {
            writeBytes(out, data, size);
            return;
        }
        const auto* p = static_cast<const unsigned char*>(data);
        if (pendingCount > 0) {
            while (pendingCount < 3 && size > 0) {
                pending[pendingCount++] = *p++;
                size--;
            }
            if (pendingCount < 3)
                return;
            encode(pending, 3);
            pendingCount = 0;
        }
        const std::size_t whole = size / 3 * 3;
        constexpr std::size_t slice = 12u << 20;  // a multiple of three
        for (std::size_t k = 0; k < whole; k += slice)
            encode(p + k, std::min(slice, whole - k));
        pendingCount = size - whole;
        std::memcpy(pending, p + whole, pendingCount);
    }

    // `size` bytes, a multiple of three, encoded and written.
    void encode(const unsigned char* p, std::size_t size)
    {
        std::vector<char>& text = texts[current];
        text.resize(size / 3 * 4);
        const std::size_t parts = size >= (1u << 20) ? 4 : 1;
        const std::size_t part = (size / 3 + parts - 1) / parts * 3;
        if (!haveThreads) {
            // A build without threads: encoded and written in turn, here.
            encodeBase64(p, size, text.data());
            writeBytes(out, text.data(), text.size());
            return;
        }
        std::vector<std::thread> workers;
        workers.reserve(parts);
        for (std::size_t first = part; first < size; first += part)
            workers.push_back(runBeside([p, first, part, size, &text] {
                encodeBase64(p + first, std::min(part, size - first), text.data() + first / 3 * 4);
            }));
        encodeBase64(p, std::min(part, size), text.data());
        for (std::thread& w : workers)
            if (w.joinable())
                w.join();
        settle();
        writing = runBeside([this, &text] { writeBytes(out, text.data(), text.size()); });
        current ^= 1;
    }

    // The last group, padded.
    void finish()
    {
        settle();
        if (!base64 || pendingCount == 0)
            return;
        for (std::size_t k = pendingCount; k < 3; k++)
            pending[k] = 0;
        const std::uint32_t v = std::uint32_t(pending[0]) << 16 | std::uint32_t(pending[1]) << 8 | pending[2];
        const char t[4] = {base64Digits[v >> 18], base64Digits[(v >> 12) & 63],
                           pendingCount > 1 ? base64Digits[(v >> 6) & 63] : '=', '='};
        writeBytes(out, t, 4);
        pendingCount = 0;
    }
};

void writePieces(BufferSink& sink, const Layout& layout)
{
    std::size_t normalsPiece = 0;
    std::vector<float> block;
    constexpr std::size_t perBlock = 1 << 20;
    for (const Piece& piece : layout.pieces) {
        if (piece.kind == Piece::Bytes) {
            sink.put(piece.data, piece.size);
        } else if (piece.kind == Piece::WoundIndices) {
            const Mesh& m = *piece.mesh;
            std::vector<std::uint32_t> wound;
            const std::size_t triangles = m.triangleCount();
            for (std::size_t first = 0; first < triangles; first += perBlock) {
                const std::size_t n = std::min(perBlock, triangles - first);
                wound.assign(m.triangles.begin() + std::ptrdiff_t(3 * first),
                             m.triangles.begin() + std::ptrdiff_t(3 * (first + n)));
                for (std::size_t t = 0; t < n; t++)
                    if (facesAgainstNormals(m, first + t))
                        std::swap(wound[3 * t + 1], wound[3 * t + 2]);
                sink.put(wound.data(), wound.size() * sizeof(std::uint32_t));
            }
        } else {
            const Mesh& m = *piece.mesh;
            NormalReader reader{m, layout.repairs[normalsPiece++]};
            const std::size_t count = piece.size / 12;
            block.resize(3 * std::min(perBlock, count));
            for (std::size_t first = 0; first < count; first += perBlock) {
                const std::size_t n = std::min(perBlock, count - first);
                for (std::size_t k = 0; k < n; k++)
                    readNormal(reader, first + k, &block[3 * k]);
                sink.put(block.data(), 3 * n * sizeof(float));
            }
        }
        static const unsigned char zeros[3] = {};
        sink.put(zeros, padded(piece.size) - piece.size);
    }
    sink.finish();
}

// The model's JSON as tinygltf writes it, without its closing brace, so that the
// buffer can follow; "" when tinygltf fails.
std::string modelJson(const tinygltf::Model& model)
{
    std::ostringstream text;
    tinygltf::TinyGLTF gltf;
    if (!gltf.WriteGltfSceneToStream(&model, text, false, false))
        return "";
    std::string json = std::move(text).str();
    while (!json.empty() && json.back() != '}')
        json.pop_back();
    if (json.empty())
        return "";
    json.pop_back();
    return json;
}

void writeLittleEndian(OutputFile& out, std::uint32_t value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    writeBytes(out, b, 4);
}

// GL's shininess as glTF's roughness: Blinn-Phong's exponent n matched to the
// GGX lobe of the same width, alpha = sqrt(2 / (n + 2)), and roughness is the
// square root of alpha. Shininess 0 (GL's default) is roughness 1.
double roughnessOf(float shininess)
{
    const double n = std::clamp(double(shininess), 0.0, 128.0);
    return std::pow(2.0 / (n + 2.0), 0.25);
}

// GL's specular colour as KHR_materials_specular has it: a dielectric's
// reflectance at normal incidence is 0.04 times the colour factor (index 1.5).
// The factor is chosen so that, with the roughness above, the highlight's peak
// (light and view along the normal) is GL's, the specular colour itself:
// GGX's peak is F0 * D * V * pi = F0 * (n + 2) / 8, so F0 = colour * 8 / (n + 2),
// at most 1. A black specular is specularFactor 0.
tinygltf::Value specularExtension(const SceneObject& o)
{
    tinygltf::Value::Object specular;
    const bool any = o.specular[0] > 0.0f || o.specular[1] > 0.0f || o.specular[2] > 0.0f;
    if (!any) {
        specular["specularFactor"] = tinygltf::Value(0.0);
        return tinygltf::Value(specular);
    }
    const double n = std::clamp(double(o.shininess), 0.0, 128.0);
    const double f0 = std::min(8.0 / (n + 2.0), 1.0);
    tinygltf::Value::Array colour;
    for (int c = 0; c < 3; c++)
        colour.push_back(tinygltf::Value(double(srgbToLinear(o.specular[c])) * f0 / 0.04));
    specular["specularColorFactor"] = tinygltf::Value(colour);
    return tinygltf::Value(specular);
}

// The quaternion (x, y, z, w) that turns -z, where glTF's lights and cameras
// look, onto the unit vector d.
std::vector<double> turnMinusZTo(const double d[3])
{
    if (d[2] > 1.0 - 1e-12)
        return {0.0, 1.0, 0.0, 0.0};  // half a turn about y
    std::vector<double> q = {d[1], -d[0], 0.0, 1.0 - d[2]};
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[3] * q[3]);
    for (double& c : q)
        c /= length;
    return q;
}

// The program's camera as a camera node, and its light as a KHR_lights_punctual
// node: a point light where GL's is, or a directional light shining as GL's
// direction says. GL's light has no falloff and lights a white diffuse surface
// facing it fully; glTF's point light falls off with the square of the
// distance, and the renderers' diffuse is the colour over pi times the light.
// So a directional light is pi lux, and a point light pi times the square of
// its distance to the centre of the scene's bounds candela: as bright as GL's
// there.
void addCameraAndLight(tinygltf::Model& model, tinygltf::Scene& root, const Scene& scene)
{
    if (scene.camera) {
        const SceneCamera& c = *scene.camera;
        tinygltf::Camera camera;
        camera.type = "perspective";
        camera.name = "camera";
        camera.perspective.yfov = c.fovYDegrees * (M_PI / 180.0);
        camera.perspective.aspectRatio = c.aspect;
        camera.perspective.znear = c.zNear;
        camera.perspective.zfar = c.zFar;
        model.cameras.push_back(camera);
        tinygltf::Node node;
        node.name = "camera";
        node.camera = int(model.cameras.size() - 1);
        if (c.eye[0] != 0.0 || c.eye[1] != 0.0 || c.eye[2] != 0.0)
            node.translation = {c.eye[0], c.eye[1], c.eye[2]};
        model.nodes.push_back(node);
        root.nodes.push_back(int(model.nodes.size() - 1));
    }
    if (scene.light) {
        const SceneLight& l = *scene.light;
        tinygltf::Light light;
        light.name = "light";
        light.color = {srgbToLinear(l.diffuse[0]), srgbToLinear(l.diffuse[1]), srgbToLinear(l.diffuse[2])};
        tinygltf::Node node;
        node.name = "light";
        if (l.position[3] == 0.0f) {
            light.type = "directional";
            light.intensity = M_PI;
            const double length = std::sqrt(double(l.position[0]) * l.position[0] +
                                            double(l.position[1]) * l.position[1] +
                                            double(l.position[2]) * l.position[2]);
            if (length > 0.0) {
                const double shines[3] = {-l.position[0] / length, -l.position[1] / length, -l.position[2] / length};
                node.rotation = turnMinusZTo(shines);
            }
        } else {
            light.type = "point";
            const double at[3] = {l.position[0] / double(l.position[3]), l.position[1] / double(l.position[3]),
                                  l.position[2] / double(l.position[3])};
            node.translation = {at[0], at[1], at[2]};
            double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
            for (const tinygltf::Accessor& a : model.accessors)
                if (a.minValues.size() == 3)
                    for (int k = 0; k < 3; k++) {
                        lo[k] = std::min(lo[k], a.minValues[k]);
                        hi[k] = std::max(hi[k], a.maxValues[k]);
                    }
            double squared = 0.0;
            for (int k = 0; k < 3 && lo[0] <= hi[0]; k++)
                squared += (at[k] - (lo[k] + hi[k]) / 2) * (at[k] - (lo[k] + hi[k]) / 2);
            light.intensity = M_PI * std::max(squared, 1.0 / 256);
        }
        model.lights.push_back(light);
        tinygltf::Value::Object reference;
        reference["light"] = tinygltf::Value(int(model.lights.size() - 1));
        node.extensions["KHR_lights_punctual"] = tinygltf::Value(reference);
        model.nodes.push_back(node);
        root.nodes.push_back(int(model.nodes.size() - 1));
    }
}

} // namespace

float srgbToLinear(float c)
{
    const double x = std::clamp(double(c), 0.0, 1.0);
    return float(x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
}

bool writeGltf(OutputFile& out, const Scene& scene, bool binary, std::string& error)
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "primgen";
    Layout layout;
    std::map<const SceneTexture*, int> textures;
    tinygltf::Scene root;
    for (const SceneObject& o : scene.objects) {
        const Mesh& m = o.mesh;
        if (m.triangles.empty())
            continue;
        const std::size_t vertices = m.vertexCount();
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        const int position = addFloats(model, layout, m.positions, vertices, TINYGLTF_TYPE_VEC3);
        if (!setBounds(model.accessors[position], m.positions, vertices)) {
            error = cannotWrite(out.path, printable(o.name) + " has a position that is not finite");
            return false;
        }
        primitive.attributes["POSITION"] = position;
        layout.repairs.push_back(repairNormals(m));
        const int normalView = addView(model, layout, {Piece::Normals, nullptr, &m, vertices * 12},
                                       TINYGLTF_TARGET_ARRAY_BUFFER);
        primitive.attributes["NORMAL"] =
            addAccessor(model, normalView, vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
        // GL's texture coordinates as they are: the image is stored with its
        // row 0 (t = 0) first, where glTF's v = 0 is.
        if (!m.texCoords.empty())
            primitive.attributes["TEXCOORD_0"] =
                addFloats(model, layout, m.texCoords, vertices, TINYGLTF_TYPE_VEC2);
        // A solid is wound as it faces; a mesh as drawn keeps GL's order, which
        // the superquadrics and the sphere's second cover send against their
        // normals: each of its triangles is wound to face as its normals do.
        const Piece indices = m.positionIds.empty()
                                  ? Piece{Piece::WoundIndices, nullptr, &m, m.triangles.size() * 4}
                                  : Piece{Piece::Bytes, m.triangles.data(), nullptr, m.triangles.size() * 4};
        const int indexView = addView(model, layout, indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        primitive.indices = addAccessor(model, indexView, m.triangles.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                        TINYGLTF_TYPE_SCALAR);

        // glTF's colour factors are linear; the GL colour is what the screen
        // shows, sRGB.
        tinygltf::Material material;
        material.name = o.name;
        material.pbrMetallicRoughness.baseColorFactor = {srgbToLinear(o.diffuse[0]), srgbToLinear(o.diffuse[1]),
                                                         srgbToLinear(o.diffuse[2]), o.diffuse[3]};
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = roughnessOf(o.shininess);
        material.extensions["KHR_materials_specular"] = specularExtension(o);
        if (o.texture && !m.texCoords.empty()) {
            auto found = textures.find(o.texture.get());
            if (found == textures.end())
                found = textures.emplace(o.texture.get(), addTexture(model, layout, *o.texture)).first;
            material.pbrMetallicRoughness.baseColorTexture.index = found->second;  // -1: none
        }
        // A closed solid is wound outward: its back faces never show, and glTF
        // culls them. Anything else is lit on both sides, as the viewers light
        // an open surface; an open solid's front faces agree with its normals,
        // which glTF turns over for the back faces.
        material.doubleSided = !m.closed;
        if (o.diffuse[3] < 1.0f)
            material.alphaMode = "BLEND";
        model.materials.push_back(material);
        primitive.material = int(model.materials.size() - 1);

        tinygltf::Mesh mesh;
        mesh.name = o.name;
        mesh.primitives.push_back(primitive);
        model.meshes.push_back(mesh);
        tinygltf::Node node;
        node.name = o.name;
        node.mesh = int(model.meshes.size() - 1);
        model.nodes.push_back(node);
        root.nodes.push_back(int(model.nodes.size() - 1));
    }
    if (!model.materials.empty())
        model.extensionsUsed.push_back("KHR_materials_specular");
    addCameraAndLight(model, root, scene);
    model.scenes.push_back(root);
    model.defaultScene = 0;

    std::string json = modelJson(model);
    if (json.empty()) {
        error = cannotWrite(out.path, "the glTF library failed");
        return false;
    }
    const bool hasBuffer = layout.size > 0;
    const std::string length = std::to_string(layout.size);
    BufferSink sink(out, !binary);
    if (!binary) {
        if (!hasBuffer) {
            writeText(out, json + "}");
            return true;
        }
        writeText(out, json + ",\"buffers\":[{\"byteLength\":" + length +
                           ",\"uri\":\"data:application/octet-stream;base64,");
        writePieces(sink, layout);
        writeText(out, "\"}]}");
        return true;
    }
    // GLB: a header, the JSON chunk padded with blanks, the binary chunk.
    json += hasBuffer ? ",\"buffers\":[{\"byteLength\":" + length + "}]}" : "}";
    json.resize(padded(json.size()), ' ');
    const std::uint64_t total = 12 + 8 + json.size() + (hasBuffer ? 8 + layout.size : 0);
    if (total > 0xffffffffu) {
        error = cannotWrite(out.path, "the mesh is too large for a GLB file (4 GiB); write .gltf");
        return false;
    }
    writeBytes(out, "glTF", 4);
    writeLittleEndian(out, 2);
    writeLittleEndian(out, std::uint32_t(total));
    writeLittleEndian(out, std::uint32_t(json.size()));
    writeBytes(out, "JSON", 4);
    writeText(out, json);
    if (hasBuffer) {
        writeLittleEndian(out, std::uint32_t(layout.size));
        writeBytes(out, "BIN\0", 4);
        writePieces(sink, layout);
    }
    return true;
}

} // namespace prim
