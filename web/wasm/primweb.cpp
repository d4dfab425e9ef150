// The page's API (embind) over the catalog and primgen's command line: the
// catalog's shapes with their field tables, its scenes and formats; a model made
// from primgen's own words (SHAPE [--FIELD VALUE]... [--as-drawn], or scene
// VIEWER [--as-drawn]), its objects' arrays as typed views of the module's
// memory, primgen info's report, and each format's files as primgen writes them.
#include "command_line.h"
#include "field_text.h"
#include "mesh_writers.h"
#include "scene_catalog.h"
#include "shape_catalog.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace emscripten;
using namespace prim;

namespace {

// The most vertices a shape may make in the page: what a 32-bit module's memory
// holds with the solid stage's arrays beside the mesh.
constexpr std::uint64_t pageMaxVertices = 8000000;

val fieldObject(const Field& f)
{
    val o = val::object();
    o.set("name", std::string(f.name));
    o.set("help", std::string(f.help));
    const char* kinds[] = {"count", "real", "choice", "text", "points"};
    o.set("kind", std::string(kinds[static_cast<int>(f.kind)]));
    o.set("components", f.components);
    o.set("min", f.min);
    o.set("max", f.max);
    o.set("step", f.step);
    val choices = val::array();
    for (const char* c : f.choices)
        choices.call<void>("push", std::string(c));
    o.set("choices", choices);
    o.set("single", f.single);
    o.set("uniform", f.uniform);
    o.set("placement", f.placement);
    val defaults = val::array();
    for (int c = 0; c < f.components; c++)
        defaults.call<void>("push", f.defaults[c]);
    o.set("defaults", defaults);
    o.set("defaultText", defaultText(f));
    o.set("rangeText", rangeText(f));
    return o;
}

// Every shape (name, summary, fields), scene (name, summary) and format
// (extension, label, help).
val catalog()
{
    val shapes = val::array();
    for (const ShapeInfo& s : shapeCatalog()) {
        val o = val::object();
        o.set("name", std::string(s.name));
        o.set("summary", s.summary);
        val fields = val::array();
        for (const Field& f : s.fields)
            fields.call<void>("push", fieldObject(f));
        o.set("fields", fields);
        o.set("vertices", double(shapeFacts(s.defaults).vertices));
        shapes.call<void>("push", o);
    }
    val scenes = val::array();
    for (const SceneInfo& s : sceneCatalog()) {
        val o = val::object();
        o.set("name", std::string(s.name));
        o.set("summary", std::string(s.summary));
        scenes.call<void>("push", o);
    }
    val formats = val::array();
    for (const FormatInfo& f : meshFormats()) {
        val o = val::object();
        o.set("extension", std::string(f.extension));
        o.set("label", std::string(f.label));
        o.set("help", std::string(f.help));
        formats.call<void>("push", o);
    }
    val all = val::object();
    all.set("shapes", shapes);
    all.set("scenes", scenes);
    all.set("formats", formats);
    all.set("maxVertices", double(pageMaxVertices));
    return all;
}

std::string optionOf(const char* field) { return "--" + std::string(field); }

// The files in `folder`, each as { name, bytes }, removed once read.
val takeFiles(const std::string& folder)
{
    val files = val::array();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return files;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ::unlink(path.c_str());
        val f = val::object();
        f.set("name", name);
        f.set("bytes", val::global("Uint8Array").new_(typed_memory_view(bytes.size(), bytes.data())));
        files.call<void>("push", f);
    }
    return files;
}

class Model {
public:
    explicit Model(const std::vector<std::string>& args) : args_(args)
    {
        std::vector<std::string> words{"info"};
        words.insert(words.end(), args.begin(), args.end());
        const ParsedCommand parsed = parseCommandLine(words);
        error_ = parsed.error;
        command_ = parsed.command;
        const bool makes = command_.request == Request::Shape || command_.request == Request::Scene;
        if (error_.empty() && !makes)
            error_ = "give a shape and its options, or scene VIEWER";
        if (error_.empty() && command_.shape)
            error_ = shapeProblem(*command_.shape, command_.values, optionOf, pageMaxVertices);
        if (!error_.empty())
            return;
        scene_ = commandScene(command_);
    }

    const std::string& error() const { return error_; }
    int objects() const { return int(scene_.objects.size()); }
    std::string name(int k) const { return scene_.objects.at(std::size_t(k)).name; }
    val colour(int k) const
    {
        val c = val::array();
        for (float x : scene_.objects.at(std::size_t(k)).diffuse)
            c.call<void>("push", x);
        return c;
    }
    bool textured(int k) const { return !mesh(k).texCoords.empty(); }
    bool closed(int k) const { return mesh(k).closed; }
    // Views of the module's memory: valid until the model is deleted or the memory grows.
    val positions(int k) const { return floats(mesh(k).positions); }
    val normals(int k) const { return floats(mesh(k).normals); }
    val texCoords(int k) const { return floats(mesh(k).texCoords); }
    val triangles(int k) const
    {
        const auto& t = mesh(k).triangles;
        return val(typed_memory_view(t.size(), t.data()));
    }
    // The object's texture as { width, height, rgb (a view, row 0 first), minFilter,
    // magFilter, wrapS, wrapT } (GL's enums), or null.
    val texture(int k) const
    {
        const SceneTexture* t = scene_.objects.at(std::size_t(k)).texture.get();
        if (!t)
            return val::null();
        val o = val::object();
        o.set("width", t->width);
        o.set("height", t->height);
        o.set("rgb", val(typed_memory_view(t->rgb.size(), t->rgb.data())));
        o.set("minFilter", int(t->minFilter));
        o.set("magFilter", int(t->magFilter));
        o.set("wrapS", int(t->wrapS));
        o.set("wrapT", int(t->wrapT));
        return o;
    }
    std::string info() const { return infoText(scene_); }

    // The files primgen writes for `stem.extension` with the same words and
    // `more` (--unit UNIT for 3MF), as { files: [{ name, bytes }], error }: the
    // words read again as primgen reads them with -o, the scene already made.
    val write(const std::string& stem, const std::string& extension, const std::vector<std::string>& more) const
    {
        val result = val::object();
        const std::string folder = "/out";
        ::mkdir(folder.c_str(), 0755);
        std::vector<std::string> words = args_;
        words.insert(words.end(), {"-o", folder + "/" + stem + "." + extension});
        words.insert(words.end(), more.begin(), more.end());
        const ParsedCommand parsed = parseCommandLine(words);
        std::string error = parsed.error;
        if (error.empty() && error_.empty())
            writeCommandOutput(parsed.command, scene_, error);
        result.set("files", takeFiles(folder));
        result.set("error", error.empty() ? error_ : error);
        return result;
    }

private:
    const Mesh& mesh(int k) const { return scene_.objects.at(std::size_t(k)).mesh; }
    static val floats(const std::vector<float>& v) { return val(typed_memory_view(v.size(), v.data())); }

    std::vector<std::string> args_;
    Command command_;
    Scene scene_;
    std::string error_;
};

// Emscripten's file system starts with no permission for files it makes
// (umask 0777), so a file written could not be read back.
const int setUmask = [] {
    ::umask(022);
    return 0;
}();

} // namespace

EMSCRIPTEN_BINDINGS(primweb)
{
    register_vector<std::string>("StringList");
    function("catalog", &catalog);
    class_<Model>("Model")
        .constructor<const std::vector<std::string>&>()
        .function("error", &Model::error)
        .function("objects", &Model::objects)
        .function("name", &Model::name)
        .function("colour", &Model::colour)
        .function("textured", &Model::textured)
        .function("closed", &Model::closed)
        .function("positions", &Model::positions)
        .function("normals", &Model::normals)
        .function("texCoords", &Model::texCoords)
        .function("triangles", &Model::triangles)
        .function("texture", &Model::texture)
        .function("info", &Model::info)
        .function("write", &Model::write);
}
