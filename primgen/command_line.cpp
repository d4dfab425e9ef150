#include "command_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

using namespace prim;

#ifndef PRIMGEN_VERSION
#define PRIMGEN_VERSION "unknown"
#endif

namespace {

const char* const extensions = ".obj, .ply, .stl, .gltf or .glb";

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string join(const std::vector<const char*>& names, const char* separator)
{
    std::string s;
    for (const char* n : names)
        s += (s.empty() ? "" : separator) + std::string(n);
    return s;
}

std::string metavar(const ShapeParam& p)
{
    if (p.kind == ParamKind::Choice)
        return join(p.choices, "|");
    if (p.components == 3)
        return "X,Y,Z";
    if (p.components == 2)
        return "A,B";
    return p.kind == ParamKind::Integer ? "N" : "VALUE";
}

std::string defaultText(const ShapeParam& p)
{
    if (p.kind == ParamKind::Choice)
        return p.choices[std::size_t(p.defaults[0])];
    std::string s;
    for (int c = 0; c < p.components; c++) {
        if (c > 0)
            s += ',';
        s += formatValue(p.defaults[c]);
    }
    return s;
}

std::string rangeText(const ShapeParam& p)
{
    if (p.kind == ParamKind::Choice)
        return "one of " + join(p.choices, ", ");
    std::string s = p.kind == ParamKind::Integer ? "a whole number from " : "";
    s += formatValue(p.min) + " to " + formatValue(p.max);
    return p.components > 1 ? "each " + s : s;
}

// One component's text as a value of `p`, or the reason it is not one.
std::string parseComponent(const ShapeParam& p, const std::string& text, double& value)
{
    if (p.kind == ParamKind::Choice) {
        for (std::size_t k = 0; k < p.choices.size(); k++)
            if (text == p.choices[k]) {
                value = double(k);
                return "";
            }
        return "must be " + rangeText(p) + ", not " + quoted(text);
    }
    if (text.empty())
        return "has an empty value";
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    if (p.kind == ParamKind::Integer) {
        long long n = 0;
        const auto r = std::from_chars(first, last, n);
        if (r.ec == std::errc::result_out_of_range && r.ptr == last)
            return "must be " + rangeText(p) + ", not " + text;
        if (r.ec != std::errc() || r.ptr != last)
            return "must be a whole number, not " + quoted(text);
        value = double(n);
    } else {
        const auto r = std::from_chars(first, last, value);
        if (r.ec == std::errc::result_out_of_range && r.ptr == last)
            return "must be a finite number, not " + text;
        if (r.ec != std::errc() || r.ptr != last)
            return "must be a number, not " + quoted(text);
        if (!std::isfinite(value))
            return "must be a finite number, not " + text;
    }
    if (!(value >= p.min && value <= p.max))
        return "must be " + rangeText(p) + ", not " + text;
    return "";
}

// The option's value, all of its components, into `values`.
std::string parseValue(const ShapeParam& p, const std::string& text, double* values)
{
    const std::vector<std::string> parts = split(text);
    if (int(parts.size()) != p.components) {
        if (p.components == 1)
            return "takes one value, not " + quoted(text);
        return "takes " + std::to_string(p.components) + " numbers " + metavar(p) + ", not " + quoted(text);
    }
    for (int c = 0; c < p.components; c++) {
        const std::string why = parseComponent(p, parts[std::size_t(c)], values[c]);
        if (!why.empty())
            return why;
    }
    return "";
}

std::string countOptions(const ShapeInfo& shape)
{
    std::vector<const char*> names;
    for (const ShapeParam& p : shape.params)
        if (p.kind == ParamKind::Integer)
            names.push_back(p.name);
    std::string s;
    for (const char* n : names)
        s += (s.empty() ? "--" : " or --") + std::string(n);
    return s;
}

// Splits "--name=value" into name and value; false when there is no "=".
bool inlineValue(const std::string& arg, std::string& name, std::string& value)
{
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos)
        return false;
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

std::string parseOutput(Command& c, const std::string& path)
{
    if (path.empty())
        return "-o needs a file name";
    if (path == "-") {
        c.format = MeshFormat::Obj;
        c.output = path;
        return "";
    }
    if (!formatOfPath(path, c.format)) {
        const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
        const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        return "-o " + path + ": " +
               (hasExt ? "unknown extension " + quoted(path.substr(dot)) : std::string("no extension")) +
               "; the format follows the extension: " + extensions;
    }
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.find('.') == 0 && base.find('.', 1) == std::string::npos)
        return "-o " + path + ": the file needs a name before its extension";
    c.output = path;
    return "";
}

// The options after SHAPE or after "scene VIEWER".
std::string parseOptions(Command& c, const std::vector<std::string>& args, std::size_t first)
{
    std::vector<bool> given(c.shape ? c.shape->params.size() : 0, false);
    bool outputGiven = false;
    for (std::size_t k = first; k < args.size(); k++) {
        const std::string& arg = args[k];
        std::string name = arg, value;
        const bool hasInline = arg.rfind("--", 0) == 0 && inlineValue(arg, name, value);
        if (name == "--help" || name == "-h") {
            c.request = c.shape ? Request::ShapeHelp : Request::SceneHelp;
            return "";
        }
        const bool isOutput = name == "-o" || name == "--output";
        if (!isOutput && name.rfind("--", 0) != 0)
            return "unexpected argument " + quoted(arg);
        const int p = isOutput || !c.shape ? -1 : findParam(*c.shape, name.substr(2));
        if (!isOutput && p < 0)
            return (c.shape ? std::string(c.shape->name) : std::string("scene")) + " has no option " + name +
                   " (see primgen " + (c.shape ? c.shape->name : "scene") + " --help)";
        if (!hasInline) {
            if (k + 1 >= args.size())
                return name + " needs a value";
            value = args[++k];
        }
        if (isOutput) {
            if (outputGiven)
                return "-o is given twice";
            outputGiven = true;
            const std::string why = parseOutput(c, value);
            if (!why.empty())
                return why;
            continue;
        }
        if (given[std::size_t(p)])
            return name + " is given twice";
        given[std::size_t(p)] = true;
        const std::string why =
            parseValue(c.shape->params[std::size_t(p)], value, &c.values[valueOffset(*c.shape, std::size_t(p))]);
        if (!why.empty())
            return name + " " + why;
    }
    if (!outputGiven)
        return "no output file: give -o FILE (" + std::string(extensions) + ", or - for OBJ on standard output)";
    if (c.shape) {
        const std::uint64_t n = c.shape->predictVertices(c.values.data());
        if (n > maxVertices)
            return std::string(c.shape->name) + ": these values make " + std::to_string(n) +
                   " vertices, more than the limit of " + std::to_string(maxVertices) + " (lower " +
                   countOptions(*c.shape) + ")";
    }
    return "";
}

} // namespace

ParsedCommand parseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommand r;
    Command& c = r.command;
    if (args.empty()) {
        r.error = "no shape given (primgen --help tells how to use it)";
        return r;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        c.request = Request::Help;
    } else if (first == "--version") {
        c.request = Request::Version;
    } else if (first == "list") {
        c.request = Request::List;
    } else if (first == "scene") {
        c.request = Request::Scene;
        if (args.size() < 2) {
            r.error = "scene needs a viewer: one of " + [] {
                std::vector<const char*> n;
                for (const SceneInfo& s : sceneCatalog())
                    n.push_back(s.name);
                return join(n, ", ");
            }();
            return r;
        }
        if (args[1] == "--help" || args[1] == "-h") {
            c.request = Request::SceneHelp;
            return r;
        }
        c.scene = findScene(args[1]);
        if (!c.scene) {
            r.error = "unknown viewer " + quoted(args[1]) + " (primgen scene --help lists them)";
            return r;
        }
        r.error = parseOptions(c, args, 2);
        return r;
    } else if (first.rfind("-", 0) == 0) {
        r.error = "unknown option " + first + " (primgen --help tells how to use it)";
        return r;
    } else {
        c.shape = findShape(first);
        if (!c.shape) {
            r.error = "unknown shape " + quoted(first) + " (primgen list lists them)";
            return r;
        }
        c.request = Request::Shape;
        c.values = defaultValues(*c.shape);
        r.error = parseOptions(c, args, 1);
        return r;
    }
    if (args.size() > 1)
        r.error = "unexpected argument " + quoted(args[1]) + " after " + first;
    return r;
}

std::string generalHelp()
{
    return "Usage: primgen SHAPE [OPTIONS] -o FILE\n"
           "       primgen scene VIEWER -o FILE\n"
           "       primgen list\n"
           "       primgen SHAPE --help | primgen scene --help | primgen --help | primgen --version\n"
           "\n"
           "Writes a primitive, or one of the viewers' start-up scenes, as a mesh file: the\n"
           "floats the viewers send to OpenGL for the same call, bit for bit.\n"
           "\n"
           "The format follows FILE's extension:\n"
           "  .obj   Wavefront OBJ, with its materials in FILE's .mtl beside it\n"
           "  .ply   PLY, binary little-endian\n"
           "  .stl   STL, binary (each facet's normal is the triangle's own)\n"
           "  .gltf  glTF 2.0, buffers embedded\n"
           "  .glb   glTF 2.0, binary\n"
           "-o - writes OBJ to standard output, without materials. primgen writes nothing\n"
           "but FILE (and, for OBJ, its .mtl), each replaced only whole.\n"
           "\n"
           "Shapes (primgen SHAPE --help gives each one's options, defaults and ranges):\n" +
           shapeList() +
           "\n"
           "A shape may make at most " + std::to_string(maxVertices) + " vertices.\n"
           "Exit status: 0 written, 1 the file could not be written, 2 a wrong command line.\n";
}

std::string shapeList()
{
    std::string s;
    char line[256];
    for (const ShapeInfo& shape : shapeCatalog()) {
        std::snprintf(line, sizeof line, "  %-20s %s\n", shape.name, shape.summary);
        s += line;
    }
    s += "  scene VIEWER         a viewer's start-up scene (primgen scene --help)\n";
    return s;
}

std::string shapeHelp(const ShapeInfo& shape)
{
    std::string s = "Usage: primgen " + std::string(shape.name) + " [OPTIONS] -o FILE\n" + shape.summary +
                    ".\n\nOptions:\n";
    char line[512];
    for (const ShapeParam& p : shape.params) {
        const std::string flag = "--" + std::string(p.name) + " " + metavar(p);
        std::snprintf(line, sizeof line, "  %-28s %s\n  %-28s   default %s; %s\n", flag.c_str(), p.help, "",
                      defaultText(p).c_str(), rangeText(p).c_str());
        s += line;
    }
    s += "  -o, --output FILE            the file to write (.obj, .ply, .stl, .gltf, .glb; - for OBJ\n"
         "                               on standard output)\n"
         "  -h, --help                   this help\n"
         "Options take --name VALUE or --name=VALUE. At most " +
         std::to_string(maxVertices) + " vertices.\n";
    return s;
}

std::string sceneHelp()
{
    std::string s = "Usage: primgen scene VIEWER -o FILE\n"
                    "Writes the viewer's start-up scene in world coordinates (drag angles 0): each\n"
                    "instance placed by its transformations as its own named object, its diffuse\n"
                    "colour as a material (OBJ, glTF) or as vertex colours (PLY).\n\nViewers:\n";
    char line[256];
    for (const SceneInfo& scene : sceneCatalog()) {
        std::snprintf(line, sizeof line, "  %-14s %s\n", scene.name, scene.summary);
        s += line;
    }
    return s;
}

int runPrimgen(const std::vector<std::string>& args)
{
    const ParsedCommand parsed = parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "primgen: " << parsed.error << "\n";
        return 2;
    }
    const Command& c = parsed.command;
    switch (c.request) {
    case Request::Help: std::cout << generalHelp(); return 0;
    case Request::Version: std::cout << "primgen " PRIMGEN_VERSION "\n"; return 0;
    case Request::List: std::cout << shapeList(); return 0;
    case Request::ShapeHelp: std::cout << shapeHelp(*c.shape); return 0;
    case Request::SceneHelp: std::cout << sceneHelp(); return 0;
    case Request::Shape:
    case Request::Scene: break;
    }
    const Scene scene = c.shape ? shapeScene(*c.shape, c.values) : c.scene->build();
    std::size_t triangles = 0;
    for (const SceneObject& o : scene.objects)
        triangles += o.mesh.triangleCount();
    if (triangles == 0) {
        std::cerr << "primgen: " << c.shape->name << ": these values make no faces; nothing written\n";
        return 2;
    }
    std::cout.flush();
    const std::string error = c.output == "-" ? writeSceneToStandardOutput(scene)
                                              : writeSceneFile(scene, c.output, c.format);
    if (!error.empty()) {
        std::cerr << "primgen: " << error << "\n";
        return 1;
    }
    return 0;
}
