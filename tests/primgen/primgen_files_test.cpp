// The files as their own readers take them: 3MF read back by lib3mf and by
// PrusaSlicer (prusa-slicer --info), the superquadric's texture in glTF
// (tinygltf's reader) and beside an OBJ (libpng), glTF's normals at the
// validator's bound, and OBJ's colours as f3d shows them.
#include "field_text.h"
#include "mesh_writers.h"
#include "normal_edge.h"
#include "scene_catalog.h"
#include "shape_catalog.h"
#include "solid.h"
#include "superquadric_scene.h"
#include "viewer_colours.h"

#include "glrecorder.h"

#include <Common/NMR_Types.h>
#include <Model/COM/NMR_DLLInterfaces.h>
#include <gtest/gtest.h>
#include <png.h>
#include <tiny_gltf.h>

#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace prim;
using glrec::bits;
namespace fs = std::filesystem;

fs::path scratch(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / ("primgen_files_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The solid of a shape at its defaults, or with fields set as primgen's
// command line writes them.
Scene solidOf(const char* shape, const std::vector<std::pair<const char*, const char*>>& set = {})
{
    const ShapeInfo& info = *findShape(shape);
    ShapeValues values = info.defaults;
    for (const auto& [field, text] : set) {
        EXPECT_EQ(parseField(info, values, std::size_t(findField(info, field)), text), "") << field;
    }
    return shapeSceneAs(info, values, MeshForm::Solid);
}

// A lib3mf instance, released when it goes.
struct Instance {
    NMR::PLib3MFBase* p = nullptr;
    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance()
    {
        if (p)
            NMR::lib3mf_release(p);
    }
};

struct ThreeMfObject {
    std::string name;
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;
    unsigned char colour[4] = {};
};

struct ThreeMfFile {
    DWORD unit = 0;
    std::vector<ThreeMfObject> objects;  // in build-item order
    DWORD warnings = 0;
};

std::string nameOf(NMR::PLib3MFModelObjectResource* object)
{
    ULONG needed = 0;
    NMR::lib3mf_object_getnameutf8(object, nullptr, 0, &needed);
    std::string name(needed + 1, '\0');
    NMR::lib3mf_object_getnameutf8(object, name.data(), ULONG(name.size()), &needed);
    name.resize(needed);
    return name;
}

// The file as lib3mf reads it, strictly.
ThreeMfFile readThreeMf(const fs::path& path)
{
#if defined(__SANITIZE_ADDRESS__)
    // libzip, which Debian's lib3mf reads the package with, keeps three small
    // blocks of each read past its end; they are not this program's.
    __lsan::ScopedDisabler libzipBlocks;
#endif
    ThreeMfFile file;
    Instance model, reader, items;
    EXPECT_EQ(NMR::lib3mf_createmodel(&model.p), LIB3MF_OK);
    EXPECT_EQ(NMR::lib3mf_model_queryreader(model.p, "3mf", &reader.p), LIB3MF_OK);
    NMR::lib3mf_reader_setstrictmodeactive(reader.p, true);
    if (NMR::lib3mf_reader_readfromfileutf8(reader.p, path.c_str()) != LIB3MF_OK) {
        ADD_FAILURE() << path << ": lib3mf cannot read it";
        return file;
    }
    NMR::lib3mf_reader_getwarningcount(reader.p, &file.warnings);
    NMR::lib3mf_model_getunit(model.p, &file.unit);
    EXPECT_EQ(NMR::lib3mf_model_getbuilditems(model.p, &items.p), LIB3MF_OK);
    BOOL more = false;
    while (NMR::lib3mf_builditemiterator_movenext(items.p, &more) == LIB3MF_OK && more) {
        Instance item, object, properties;
        NMR::lib3mf_builditemiterator_getcurrent(items.p, &item.p);
        NMR::lib3mf_builditem_getobjectresource(item.p, &object.p);
        ThreeMfObject o;
        o.name = nameOf(object.p);
        DWORD vertices = 0, triangles = 0;
        NMR::lib3mf_meshobject_getvertexcount(object.p, &vertices);
        NMR::lib3mf_meshobject_gettrianglecount(object.p, &triangles);
        std::vector<NMR::MODELMESHVERTEX> v(vertices);
        std::vector<NMR::MODELMESHTRIANGLE> t(triangles);
        if (vertices > 0)
            NMR::lib3mf_meshobject_getvertices(object.p, v.data(), vertices, nullptr);
        if (triangles > 0)
            NMR::lib3mf_meshobject_gettriangleindices(object.p, t.data(), triangles, nullptr);
        for (const auto& x : v)
            o.positions.insert(o.positions.end(), x.m_fPosition, x.m_fPosition + 3);
        for (const auto& x : t)
            o.triangles.insert(o.triangles.end(), x.m_nIndices, x.m_nIndices + 3);
        // The object's colour: its default base material.
        DWORD group = 0, index = 0;
        Instance groupObject;
        if (NMR::lib3mf_object_createdefaultpropertyhandler(object.p, &properties.p) == LIB3MF_OK &&
            NMR::lib3mf_defaultpropertyhandler_getbasematerial(properties.p, &group, &index) == LIB3MF_OK &&
            NMR::lib3mf_model_getbasematerialbyid(model.p, group, &groupObject.p) == LIB3MF_OK)
            NMR::lib3mf_basematerial_getdisplaycolor(groupObject.p, index, &o.colour[0], &o.colour[1], &o.colour[2],
                                                     &o.colour[3]);
        file.objects.push_back(o);
    }
    return file;
}

// What prusa-slicer --info says, key by key, each object's in turn.
std::map<std::string, std::vector<std::string>> slicerInfo(const fs::path& path)
{
    std::map<std::string, std::vector<std::string>> info;
    const std::string command = "prusa-slicer --info '" + path.string() + "' 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return info;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        const std::size_t eq = s.find(" = ");
        if (eq != std::string::npos)
            info[s.substr(0, eq)].push_back(s.substr(eq + 3, s.find_last_not_of("\r\n") - eq - 2));
    }
    ::pclose(p);
    return info;
}

bool haveSlicer()
{
    if (std::system("command -v prusa-slicer >/dev/null 2>&1") == 0)
        return true;
    if (std::getenv("CI"))
        ADD_FAILURE() << "prusa-slicer is not installed (CI is set: the test must run)";
    return false;
}

// Every closed shape and scene as 3MF: lib3mf reads each object back, named,
// with the solid's positions once each (every float as it is), its
// triangles over them,
// its GL colour as sRGB bytes, in the unit asked for; PrusaSlicer finds it
// manifold, with the solid's volume in millimetres.
TEST(PrimgenFiles, ThreeMfHoldsEachClosedSolidInItsUnit)
{
    const struct {
        std::string what;
        Scene scene;
        LengthUnit unit;
        DWORD code;
        double millimetres;  // one unit
    } cases[] = {
        {"torus", solidOf("torus"), LengthUnit::Millimetre, NMR::MODELUNIT_MILLIMETER, 1.0},
        {"sphere", solidOf("sphere"), LengthUnit::Centimetre, NMR::MODELUNIT_CENTIMETER, 10.0},
        {"cone", solidOf("cone"), LengthUnit::Inch, NMR::MODELUNIT_INCH, 25.4},
        {"sq-round-cube", solidOf("sq-round-cube"), LengthUnit::Millimetre, NMR::MODELUNIT_MILLIMETER, 1.0},
        {"box", solidOf("box"), LengthUnit::Centimetre, NMR::MODELUNIT_CENTIMETER, 10.0},
        {"torus-knot", solidOf("torus-knot"), LengthUnit::Millimetre, NMR::MODELUNIT_MILLIMETER, 1.0},
        {"parametric", solidOf("parametric"), LengthUnit::Inch, NMR::MODELUNIT_INCH, 25.4},
        {"scene ringview", sceneAs(findScene("ringview")->build(), MeshForm::Solid), LengthUnit::Centimetre,
         NMR::MODELUNIT_CENTIMETER, 10.0},
        {"scene conicview", sceneAs(findScene("conicview")->build(), MeshForm::Solid), LengthUnit::Millimetre,
         NMR::MODELUNIT_MILLIMETER, 1.0},
        // 2e-6 across: six decimals would put its points at 0 and 1e-6.
        {"torus 2e-6 across", solidOf("torus", {{"minor-radius", "0.00000025"}, {"major-radius", "0.00000075"}}), LengthUnit::Millimetre,
         NMR::MODELUNIT_MILLIMETER, 1.0},
    };
    const fs::path dir = scratch("3mf");
    const bool slicer = haveSlicer();
    if (!slicer)
        std::printf("SKIPPED: prusa-slicer is not installed; lib3mf alone reads the files back\n");
    for (const auto& c : cases) {
        const fs::path path = dir / "x.3mf";
        WriteOptions options;
        options.unit = c.unit;
        ASSERT_EQ(writeSceneFile(c.scene, path.string(), MeshFormat::ThreeMf, options), "") << c.what;
        const ThreeMfFile file = readThreeMf(path);
        EXPECT_EQ(file.warnings, 0u) << c.what;
        EXPECT_EQ(file.unit, c.code) << c.what;
        ASSERT_EQ(file.objects.size(), c.scene.objects.size()) << c.what;
        double volume = 0.0;
        for (std::size_t k = 0; k < file.objects.size(); k++) {
            const SceneObject& want = c.scene.objects[k];
            const ThreeMfObject& got = file.objects[k];
            const Mesh& m = want.mesh;
            ASSERT_TRUE(m.closed) << c.what;
            EXPECT_EQ(got.name, want.name) << c.what;
            const std::size_t positions = positionCount(m);
            ASSERT_EQ(got.positions.size(), 3 * positions) << c.what;
            // Each coordinate the shortest decimal of its float: read back, the
            // float. 3MF is z up: the scene's x, y, z are the file's x, z and -y.
            for (std::size_t i = 0; i < 3 * positions; i++) {
                const std::size_t v = i - i % 3, axis = i % 3;
                const float want = axis == 0 ? m.positions[v] : axis == 1 ? -m.positions[v + 2] : m.positions[v + 1];
                ASSERT_EQ(bits(got.positions[i]), bits(want + 0.0f)) << c.what << " " << i;  // -0 is written 0
            }
            ASSERT_EQ(got.triangles.size(), m.triangles.size()) << c.what;
            for (std::size_t i = 0; i < m.triangles.size(); i++)
                ASSERT_EQ(got.triangles[i], m.positionIds[m.triangles[i]]) << c.what << " " << i;
            for (int ch = 0; ch < 4; ch++)
                EXPECT_EQ(got.colour[ch], colourByte(want.diffuse[ch])) << c.what << " channel " << ch;
            volume += meshReport(m).volume;
        }
        if (!slicer)
            continue;
        const auto info = slicerInfo(path);
        ASSERT_TRUE(info.count("manifold") && info.count("volume")) << c.what << ": prusa-slicer --info said nothing";
        EXPECT_EQ(info.at("manifold"), std::vector<std::string>(c.scene.objects.size(), "yes")) << c.what;
        double slicerVolume = 0.0;
        for (const std::string& v : info.at("volume"))
            slicerVolume += std::stod(v);
        const double mm3 = volume * std::pow(c.millimetres, 3);
        EXPECT_NEAR(slicerVolume, mm3, 1e-4 * mm3 + 1e-5) << c.what;
    }
    fs::remove_all(dir);
}

// The PNG decoded by libpng: rows in the file's order, RGB.
std::vector<unsigned char> decodePng(const std::vector<unsigned char>& bytes, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> rgb;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return rgb;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        rgb.clear();
    width = int(image.width);
    height = int(image.height);
    return rgb;
}

std::vector<unsigned char> slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The superquadric's texture as each format carries it: the program's own
// image, its row 0 (t = 0) first in glTF (v = 0 at the top) and last in OBJ's
// PNG (v = 0 at the bottom), with the program's sampler in glTF.
TEST(PrimgenFiles, TheSuperquadricsTextureIsTheProgramsInGltfAndBesideAnObj)
{
    const std::shared_ptr<const SceneTexture> texture = startupTexture();
    ASSERT_EQ(texture->width, 256);
    ASSERT_EQ(texture->height, 256);
    const fs::path dir = scratch("texture");
    for (const Scene& scene : {findScene("superquadric")->build(), solidOf("sq-torus")}) {
        for (const bool binary : {false, true}) {
            const fs::path path = dir / (binary ? "x.glb" : "x.gltf");
            ASSERT_EQ(writeSceneFile(scene, path.string(), binary ? MeshFormat::Glb : MeshFormat::Gltf), "");
            tinygltf::Model model;
            tinygltf::TinyGLTF loader;
            std::string error, warning;
            const bool read = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path.string())
                                     : loader.LoadASCIIFromFile(&model, &error, &warning, path.string());
            ASSERT_TRUE(read) << error;
            ASSERT_EQ(model.textures.size(), 1u);
            ASSERT_EQ(model.materials.size(), 1u);
            EXPECT_EQ(model.materials[0].pbrMetallicRoughness.baseColorTexture.index, 0);
            EXPECT_EQ(model.meshes[0].primitives[0].attributes.count("TEXCOORD_0"), 1u);
            const tinygltf::Sampler& sampler = model.samplers.at(std::size_t(model.textures[0].sampler));
            EXPECT_EQ(sampler.magFilter, GL_NEAREST);
            EXPECT_EQ(sampler.minFilter, GL_NEAREST);
            EXPECT_EQ(sampler.wrapS, GL_REPEAT);
            EXPECT_EQ(sampler.wrapT, GL_REPEAT);
            const tinygltf::Image& image = model.images.at(std::size_t(model.textures[0].source));
            EXPECT_EQ(image.mimeType, "image/png");
            const tinygltf::BufferView& view = model.bufferViews.at(std::size_t(image.bufferView));
            const std::vector<unsigned char>& buffer = model.buffers.at(std::size_t(view.buffer)).data;
            const std::vector<unsigned char> png(buffer.begin() + std::ptrdiff_t(view.byteOffset),
                                                 buffer.begin() + std::ptrdiff_t(view.byteOffset + view.byteLength));
            int w = 0, h = 0;
            EXPECT_EQ(decodePng(png, w, h), texture->rgb) << path << ": row 0 first";
        }
        ASSERT_EQ(writeSceneFile(scene, (dir / "x.obj").string(), MeshFormat::Obj), "");
        std::ifstream mtl(dir / "x.mtl");
        std::string text((std::istreambuf_iterator<char>(mtl)), {});
        EXPECT_NE(text.find("\nmap_Kd x_texture.png\n"), std::string::npos) << text;
        int w = 0, h = 0;
        const std::vector<unsigned char> rows = decodePng(slurp(dir / "x_texture.png"), w, h);
        ASSERT_EQ(w, 256);
        ASSERT_EQ(h, 256);
        ASSERT_EQ(rows.size(), texture->rgb.size());
        for (int y = 0; y < h; y++)
            ASSERT_EQ(std::memcmp(&rows[std::size_t(h - 1 - y) * 768], &texture->rgb[std::size_t(y) * 768], 768), 0)
                << "the OBJ's PNG has texture row " << y << " at row " << h - 1 - y;
    }
    // Untextured: no texture beside the OBJ, but its colour's own image, 1x1,
    // holding the GL colour's bytes (sRGB), which the material maps with Kd white.
    const Scene plain = solidOf("torus");
    ASSERT_EQ(writeSceneFile(plain, (dir / "plain.obj").string(), MeshFormat::Obj), "");
    EXPECT_FALSE(fs::exists(dir / "plain_texture.png"));
    const std::vector<unsigned char> bytes = {colourByte(plain.objects[0].diffuse[0]),
                                              colourByte(plain.objects[0].diffuse[1]),
                                              colourByte(plain.objects[0].diffuse[2])};
    const fs::path image = colourPathFor(dir / "plain.obj", bytes.data());
    int w = 0, h = 0;
    EXPECT_EQ(decodePng(slurp(image), w, h), bytes) << image;
    EXPECT_EQ(w * h, 1);
    std::ifstream mtl(dir / "plain.mtl");
    const std::string text((std::istreambuf_iterator<char>(mtl)), {});
    EXPECT_NE(text.find("\nKd 1 1 1\nd 1\nmap_Kd " + image.filename().string() + "\n"), std::string::npos) << text;
    fs::remove_all(dir);
}

// A viewer's scene in glTF as tinygltf reads it back: each material's
// roughness from its shininess and KHR_materials_specular from its specular
// colour; the program's camera as a node where its eye is and its light as a
// KHR_lights_punctual node where GL has it; a scene placed elsewhere has
// neither, and a shape (GL's default black specular) has specularFactor 0.
TEST(PrimgenFiles, GltfScenesCarryTheProgramsMaterialsCameraAndLight)
{
    const fs::path dir = scratch("view");
    const auto read = [&](const Scene& scene) {
        const fs::path path = dir / "x.glb";
        EXPECT_EQ(writeSceneFile(scene, path.string(), MeshFormat::Glb), "");
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string error, warning;
        EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, path.string())) << error;
        return model;
    };
    const auto node = [](const tinygltf::Model& m, const std::string& name) {
        for (const tinygltf::Node& n : m.nodes)
            if (n.name == name)
                return n;
        ADD_FAILURE() << "no node " << name;
        return tinygltf::Node{};
    };
    const struct {
        const char* viewer;
        double roughness, specular, eyeZ;
        std::vector<double> light;
        const char* type;
    } cases[] = {
        {"globeview", std::pow(2.0 / 52, 0.25), 8.0 / 52 / 0.04, 6, {0, 1, 2}, "point"},
        {"conicview", std::pow(2.0 / 102, 0.25), 8.0 / 102 / 0.04, 0, {0, 0, 2}, "point"},
        {"superquadric", 1, 0, 0, {}, "directional"},
    };
    for (const auto& c : cases) {
        const tinygltf::Model m = read(findScene(c.viewer)->build());
        ASSERT_FALSE(m.materials.empty()) << c.viewer;
        for (const tinygltf::Material& material : m.materials) {
            EXPECT_NEAR(material.pbrMetallicRoughness.roughnessFactor, c.roughness, 1e-12) << c.viewer;
            const tinygltf::Value& specular = material.extensions.at("KHR_materials_specular");
            if (c.specular == 0) {
                EXPECT_EQ(specular.Get("specularFactor").GetNumberAsDouble(), 0.0) << c.viewer;
                continue;
            }
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(specular.Get("specularColorFactor").Get(k).GetNumberAsDouble(), c.specular, 1e-12);
        }
        ASSERT_EQ(m.cameras.size(), 1u) << c.viewer;
        EXPECT_EQ(m.cameras[0].type, "perspective");
        const std::vector<double> eye = c.eyeZ ? std::vector<double>{0, 0, c.eyeZ} : std::vector<double>{};
        EXPECT_EQ(node(m, "camera").translation, eye) << c.viewer;
        ASSERT_EQ(m.lights.size(), 1u) << c.viewer;
        EXPECT_EQ(m.lights[0].type, c.type) << c.viewer;
        const tinygltf::Node light = node(m, "light");
        EXPECT_EQ(light.translation, c.light) << c.viewer;
        EXPECT_EQ(light.extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt(), 0) << c.viewer;
        if (c.light.empty()) {
            // Shining along -(-1, 1, 2): the node turns -z onto it.
            const std::vector<double>& q = light.rotation;
            ASSERT_EQ(q.size(), 4u);
            const double v[3] = {0, 0, -1}, s = q[3];
            const double u[3] = {q[0], q[1], q[2]};
            const double uv[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const double uuv[3] = {u[1] * uv[2] - u[2] * uv[1], u[2] * uv[0] - u[0] * uv[2], u[0] * uv[1] - u[1] * uv[0]};
            const double shines[3] = {1 / std::sqrt(6.0), -1 / std::sqrt(6.0), -2 / std::sqrt(6.0)};
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(v[k] + 2 * (s * uv[k] + uuv[k]), shines[k], 1e-12) << k;
        }
    }
    Scene turned = findScene("globeview")->build();
    Placement placement;
    placement.rotate = {0.0f, 90.0f, 0.0f};
    placeScene(turned, placement);
    const tinygltf::Model m = read(turned);
    EXPECT_TRUE(m.cameras.empty() && m.lights.empty()) << "a turned scene keeps its program's camera or light";
    const tinygltf::Model shape = read(solidOf("torus"));
    EXPECT_EQ(shape.materials.at(0).extensions.at("KHR_materials_specular").Get("specularFactor").GetNumberAsDouble(), 0.0);
    EXPECT_TRUE(shape.cameras.empty() && shape.lights.empty());
    fs::remove_all(dir);
}

// glTF's normals at the Khronos validator's bound: one float either side of
// it, above and below 1, kept bit for bit inside and scaled to unit length
// outside (the validator test checks the same file).
// Normals on either side of the validator's bound are all written unit length,
// in every format: (0, 0, l) becomes (0, 0, 1).
TEST(PrimgenFiles, NormalsNearTheValidatorsBoundAreWrittenUnitLength)
{
    float l[4];
    normal_edge::lengths(l);
    ASSERT_GT(l[0], 1.006f);
    ASSERT_LT(l[3], 0.994f);
    const std::vector<float> n = unitNormals(normal_edge::scene().objects[0].mesh);
    for (int v = 0; v < 4; v++)
        EXPECT_EQ(n[3 * v + 2], 1.0f) << v;
}

// Hue in degrees and saturation, as HSV has them.
std::pair<double, double> hueAndSaturation(double r, double g, double b)
{
    const double most = std::max({r, g, b}), least = std::min({r, g, b}), d = most - least;
    if (d == 0.0)
        return {0.0, 0.0};
    const double hue = most == r ? 60 * std::fmod((g - b) / d + 6, 6) : most == g ? 60 * ((b - r) / d + 2)
                                                                                 : 60 * ((r - g) / d + 4);
    return {hue, d / most};
}

// Each object's GL colour, as the screen shows it (sRGB), is the 1x1 image its
// material maps (Kd white), and f3d shows it so: luneview's blue and yellow keep
// their hue and saturation wherever they are lit (within 4 degrees and 0.08),
// over many pixels. Read as linear values (as Blender's importer reads Kd) the
// blue would show violet (hue 270 for 253) and the green paler, and without the
// texture coordinate each object has for its image f3d would show them white;
// either counts no pixels here. (Blender's reading: tests/solid/blender_check.py.)
TEST(PrimgenFiles, ObjColoursShowInF3dAsTheViewersGLColours)
{
    if (std::system("command -v f3d >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1") != 0) {
        if (std::getenv("CI"))
            FAIL() << "f3d or xvfb-run is not installed (CI is set: the test must run)";
        GTEST_SKIP() << "SKIPPED: f3d or xvfb-run is not installed";
    }
    const fs::path dir = scratch("f3d");
    const Scene scene = sceneAs(findScene("luneview")->build(), MeshForm::Solid);
    ASSERT_EQ(writeSceneFile(scene, (dir / "lune.obj").string(), MeshFormat::Obj), "");
    const std::string command = "xvfb-run -a f3d --output='" + (dir / "lune.png").string() +
                                "' --resolution=300,300 '" + (dir / "lune.obj").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int width = 0, height = 0;
    const std::vector<unsigned char> rgb = decodePng(slurp(dir / "lune.png"), width, height);
    ASSERT_EQ(rgb.size(), std::size_t(300 * 300 * 3)) << "f3d's picture";
    for (const GLfloat* colour : {diffuseMaterial4, diffuseMaterial3, diffuseMaterial2}) {
        const auto [hue, saturation] = hueAndSaturation(colour[0], colour[1], colour[2]);
        int shown = 0;
        for (std::size_t p = 0; p < rgb.size(); p += 3) {
            if (std::max({rgb[p], rgb[p + 1], rgb[p + 2]}) < 64)
                continue;
            const auto [h, s] = hueAndSaturation(rgb[p] / 255.0, rgb[p + 1] / 255.0, rgb[p + 2] / 255.0);
            const double dh = std::fabs(h - hue);
            shown += std::min(dh, 360 - dh) < 4 && std::fabs(s - saturation) < 0.08;
        }
        EXPECT_GT(shown, 1000) << "pixels f3d shows in the GL colour " << colour[0] << " " << colour[1] << " "
                               << colour[2];
    }
    fs::remove_all(dir);
}

} // namespace
