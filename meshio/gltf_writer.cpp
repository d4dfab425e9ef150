// glTF 2.0 through tinygltf: the model is filled in and tinygltf writes it.
#include "mesh_writers.h"

#include "solid.h"

#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace prim {

namespace {

// How far from 1 a normal's length may be before it is scaled. The Khronos
// validator rejects beyond 0.00769; the margin keeps rounding on either side
// from mattering.
constexpr double unitTolerance = 0.0075;

using Vec = std::array<double, 3>;

Vec vec(const float* p) { return {p[0], p[1], p[2]}; }

double length(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

bool usable(const Vec& v)
{
    const double l = length(v);
    return std::isfinite(l) && l > 0;
}

void store(float* p, const Vec& v)
{
    const double l = length(v);
    for (int c = 0; c < 3; c++)
        p[c] = float(v[c] / l);
}

void add(Vec& sum, const Vec& v, double scale)
{
    for (int c = 0; c < 3; c++)
        sum[c] += v[c] * scale;
}

Vec areaVector(const Mesh& m, const std::uint32_t* t)
{
    const Vec a = vec(&m.positions[3 * t[0]]), b = vec(&m.positions[3 * t[1]]),
              c = vec(&m.positions[3 * t[2]]);
    const Vec u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

// Appends `size` bytes to the buffer as a view, and an accessor of it.
int addAccessor(tinygltf::Model& model, const void* data, std::size_t count, int componentType,
                int type, int target)
{
    const std::size_t width = componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                                      componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT
                                  ? 4
                                  : 0;
    const int components = tinygltf::GetNumComponentsInType(type);
    const std::size_t size = count * width * std::size_t(components);
    std::vector<unsigned char>& bytes = model.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bytes.size();
    view.byteLength = size;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
    model.bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = int(model.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

// The least and greatest of each component, which glTF requires of positions.
bool setBounds(tinygltf::Accessor& accessor, const std::vector<float>& values)
{
    std::vector<double> lo(3, std::numeric_limits<double>::infinity()), hi(3, -lo[0]);
    for (std::size_t k = 0; k < values.size(); k++) {
        if (!std::isfinite(values[k]))
            return false;
        lo[k % 3] = std::min(lo[k % 3], double(values[k]));
        hi[k % 3] = std::max(hi[k % 3], double(values[k]));
    }
    accessor.minValues = lo;
    accessor.maxValues = hi;
    return true;
}

} // namespace

std::vector<float> unitNormals(const Mesh& mesh)
{
    std::vector<float> n = mesh.normals;
    const std::size_t count = mesh.vertexCount();
    std::vector<char> bad(count, 0);
    bool anyBad = false;
    for (std::size_t v = 0; v < count; v++) {
        const Vec normal = vec(&n[3 * v]);
        if (!usable(normal)) {
            bad[v] = 1;
            anyBad = true;
        } else if (std::fabs(length(normal) - 1.0) > unitTolerance) {
            store(&n[3 * v], normal);
        }
    }
    if (!anyBad)
        return n;

    // A bad normal's replacement: its neighbours' usable normals, else the area
    // vectors of its triangles.
    std::vector<Vec> fromNeighbours(count, Vec{}), fromFaces(count, Vec{});
    for (std::size_t t = 0; t + 3 <= mesh.triangles.size(); t += 3) {
        const std::uint32_t* tri = &mesh.triangles[t];
        if (!bad[tri[0]] && !bad[tri[1]] && !bad[tri[2]])
            continue;
        const Vec area = areaVector(mesh, tri);
        for (int c = 0; c < 3; c++) {
            if (!bad[tri[c]])
                continue;
            for (int o = 1; o < 3; o++) {
                const std::uint32_t other = tri[(c + o) % 3];
                if (!bad[other])
                    add(fromNeighbours[tri[c]], vec(&n[3 * other]), 1.0 / length(vec(&n[3 * other])));
            }
            if (usable(area))
                add(fromFaces[tri[c]], area, 1.0);
        }
    }
    for (std::size_t v = 0; v < count; v++) {
        if (!bad[v])
            continue;
        if (usable(fromNeighbours[v]))
            store(&n[3 * v], fromNeighbours[v]);
        else if (usable(fromFaces[v]))
            store(&n[3 * v], fromFaces[v]);
        else
            store(&n[3 * v], Vec{0, 0, 1});
    }
    return n;
}

bool writeGltf(OutputFile& out, const Scene& scene, bool binary, std::string& error)
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "primgen";
    model.buffers.resize(1);
    tinygltf::Scene root;
    for (const SceneObject& o : scene.objects) {
        // A solid one vertex a position, so that readers see it welded.
        Mesh welded;
        const Mesh& m = o.mesh.positionIds.empty() ? o.mesh : (welded = positionsOnly(o.mesh));
        if (m.triangles.empty())
            continue;
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        const int position = addAccessor(model, m.positions.data(), m.vertexCount(),
                                         TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                         TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!setBounds(model.accessors[position], m.positions)) {
            error = "cannot write " + out.path + ": " + o.name + " has a position that is not finite";
            return false;
        }
        primitive.attributes["POSITION"] = position;
        const std::vector<float> normals = unitNormals(m);
        primitive.attributes["NORMAL"] =
            addAccessor(model, normals.data(), m.vertexCount(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                        TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!m.texCoords.empty())
            primitive.attributes["TEXCOORD_0"] =
                addAccessor(model, m.texCoords.data(), m.vertexCount(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                            TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
        primitive.indices = addAccessor(model, m.triangles.data(), m.triangles.size(),
                                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                        TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);

        // The viewers light these faces from either side (the superquadric winds
        // its quads clockwise, the sphere is covered twice), so none is culled.
        tinygltf::Material material;
        material.name = o.name;
        material.pbrMetallicRoughness.baseColorFactor = {o.diffuse[0], o.diffuse[1], o.diffuse[2],
                                                         o.diffuse[3]};
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 1.0;
        material.doubleSided = true;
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
    if (model.buffers[0].data.empty())
        model.buffers.clear();
    model.scenes.push_back(root);
    model.defaultScene = 0;

    std::ostringstream text;
    tinygltf::TinyGLTF gltf;
    if (!gltf.WriteGltfSceneToStream(&model, text, !binary, binary)) {
        error = "cannot write " + out.path + ": the glTF library failed";
        return false;
    }
    const std::string bytes = std::move(text).str();
    writeBytes(out, bytes.data(), bytes.size());
    return true;
}

} // namespace prim
