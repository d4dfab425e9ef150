// primitive_geometry._core: the catalog's shapes and scenes for Python. The
// package's __init__.py makes one function per shape from `fields`; this file
// holds what needs the library: the field tables as dictionaries, values parsed
// as primgen parses its options, meshes whose arrays are views of the library's
// own buffers, and the writers.
#include "field_text.h"
#include "mesh_writers.h"
#include "scene_catalog.h"
#include "shape_catalog.h"
#include "solid.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>

namespace py = pybind11;
using namespace prim;

namespace {

// A field's keyword: its option with dashes as underscores.
std::string keywordOf(const char* name)
{
    std::string s = name;
    for (char& c : s)
        if (c == '-')
            c = '_';
    return s;
}

const ShapeInfo& shapeNamed(const std::string& name)
{
    const ShapeInfo* shape = findShape(name);
    if (!shape)
        throw py::value_error("unknown shape " + quotedInput(name));
    return *shape;
}

const char* kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Count: return "count";
    case FieldKind::Real: return "real";
    case FieldKind::Choice: return "choice";
    case FieldKind::Text: return "text";
    case FieldKind::Points: return "points";
    }
    return "";
}

// A default component as Python shows it: the text help shows, read back.
py::object defaultComponent(const Field& f, double v)
{
    if (f.kind == FieldKind::Choice)
        return py::str(f.choices[std::size_t(v)]);
    if (f.kind == FieldKind::Count)
        return py::int_((long long)v);
    return py::float_(std::stod(formatValue(v, f.single)));
}

py::dict fieldDict(const Field& f)
{
    py::dict d;
    d["name"] = f.name;
    d["keyword"] = keywordOf(f.name);
    d["help"] = f.help;
    d["kind"] = kindName(f.kind);
    d["components"] = f.components;
    d["min"] = f.min;
    d["max"] = f.max;
    d["step"] = f.step;
    py::list choices;
    for (const char* c : f.choices)
        choices.append(c);
    d["choices"] = choices;
    d["single"] = f.single;
    d["uniform"] = f.uniform;
    d["placement"] = f.placement;
    if (f.kind == FieldKind::Text) {
        d["default"] = f.textDefault;
    } else if (f.kind == FieldKind::Points) {
        std::vector<std::array<double, 2>> points;
        parseProfile(f.textDefault, points);
        py::tuple t(points.size());
        for (std::size_t k = 0; k < points.size(); k++)
            t[k] = py::make_tuple(points[k][0], points[k][1]);
        d["default"] = t;
    } else if (f.components == 1) {
        d["default"] = defaultComponent(f, f.defaults[0]);
    } else {
        py::tuple t(f.components);
        for (int c = 0; c < f.components; c++)
            t[c] = defaultComponent(f, f.defaults[c]);
        d["default"] = t;
    }
    d["default_text"] = defaultText(f);
    d["metavar"] = fieldMetavar(f);
    d["range_text"] = rangeText(f);
    return d;
}

// One object of a scene; the scene is shared by every view of it, so the
// arrays handed out stay valid as long as any of them is alive.
struct MeshView {
    std::shared_ptr<Scene> scene;
    std::size_t index = 0;

    SceneObject& object() const { return scene->objects[index]; }
    Mesh& mesh() const { return object().mesh; }
};

// A (rows, width) view of `data`, its base the Python object that owns it.
template <class T>
py::array rowsOf(std::vector<T>& data, std::size_t width, py::handle owner)
{
    const py::ssize_t rows = py::ssize_t(data.size() / width);
    return py::array_t<T>({rows, py::ssize_t(width)}, {py::ssize_t(width * sizeof(T)), py::ssize_t(sizeof(T))},
                          data.data(), owner);
}

const FormatInfo& formatFor(const std::string& path)
{
    const std::string problem = formatProblem(path);
    if (!problem.empty())
        throw py::value_error(escapedInput(path) + ": " + problem);
    return *formatOfPath(path);
}

std::string pathText(py::handle path) { return py::str(py::module_::import("os").attr("fspath")(path)); }

// 3MF's length units by the names primgen's --unit takes.
WriteOptions writeOptions(const std::string& unit)
{
    WriteOptions options;
    if (unit == "mm")
        options.unit = LengthUnit::Millimetre;
    else if (unit == "cm")
        options.unit = LengthUnit::Centimetre;
    else if (unit == "in")
        options.unit = LengthUnit::Inch;
    else
        throw py::value_error("unit must be mm, cm or in, not " + quotedInput(unit));
    return options;
}

void writeOrRaise(const Scene& scene, const std::string& what, py::handle path, const std::string& unit)
{
    const WriteOptions options = writeOptions(unit);
    const std::string text = pathText(path);
    const FormatInfo& format = formatFor(text);
    bool faces = false;
    for (const SceneObject& o : scene.objects)
        faces = faces || o.mesh.triangleCount() > 0;
    if (!faces)
        throw py::value_error(what + ": no faces; nothing written");
    std::string error;
    {
        py::gil_scoped_release release;
        error = writeSceneFile(scene, text, format.format, options);
    }
    if (!error.empty()) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
}

std::shared_ptr<MeshView> makeShape(const std::string& name, const py::dict& values, bool solid)
{
    const ShapeInfo& shape = shapeNamed(name);
    ShapeValues v = shape.defaults;
    for (const auto& [key, value] : values) {
        const std::string field = py::str(key);
        const int f = findField(shape, field);
        if (f < 0)
            throw py::type_error(std::string(shape.name) + "() got an unexpected keyword argument '" +
                                 keywordOf(field.c_str()) + "'");
        const std::string why = parseField(shape, v, std::size_t(f), py::str(value));
        if (!why.empty())
            throw py::value_error(keywordOf(field.c_str()) + " " + why);
    }
    const std::string tooMany = shapeProblem(shape, v, keywordOf);
    if (!tooMany.empty())
        throw py::value_error(tooMany);
    auto scene = std::make_shared<Scene>();
    {
        py::gil_scoped_release release;
        // A solid left with no faces is still the shape's one object.
        *scene = shapeObjectScene(shape, solid ? shapeSolid(v) : shapeMesh(v));
    }
    return std::make_shared<MeshView>(MeshView{scene, 0});
}

std::shared_ptr<Scene> makeScene(const std::string& viewer, bool solid)
{
    const SceneInfo* info = findScene(viewer);
    if (!info) {
        std::string names;
        for (const SceneInfo& s : sceneCatalog())
            names += (names.empty() ? "" : ", ") + std::string(s.name);
        throw py::value_error("unknown viewer " + quotedInput(viewer) + ": one of " + names);
    }
    auto scene = std::make_shared<Scene>();
    py::gil_scoped_release release;
    *scene = sceneAs(info->build(), solid ? MeshForm::Solid : MeshForm::AsDrawn);
    return scene;
}

py::dict reportDict(const MeshReport& r)
{
    py::dict d;
    d["vertices"] = r.vertices;
    d["records"] = r.records;
    d["triangles"] = r.triangles;
    d["edges"] = r.edges;
    d["boundary_edges"] = r.boundaryEdges;
    d["non_manifold_edges"] = r.nonManifoldEdges;
    d["misoriented_edges"] = r.misorientedEdges;
    d["euler"] = r.euler;
    d["closed"] = r.closed;
    d["volume"] = r.volume;
    d["area"] = r.area;
    d["min"] = py::make_tuple(r.min[0], r.min[1], r.min[2]);
    d["max"] = py::make_tuple(r.max[0], r.max[1], r.max[2]);
    return d;
}

py::list sceneObjects(const std::shared_ptr<Scene>& scene)
{
    py::list objects;
    for (std::size_t k = 0; k < scene->objects.size(); k++)
        objects.append(std::make_shared<MeshView>(MeshView{scene, k}));
    return objects;
}

} // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "The primitive geometry library's catalog, meshes and writers (use the package primitive_geometry).";
    m.attr("max_vertices") = maxVertices;

    m.def("shape_names", [] {
        std::vector<std::string> names;
        for (const ShapeInfo& s : shapeCatalog())
            names.push_back(s.name);
        return names;
    });
    m.def("shape_summary", [](const std::string& name) { return shapeNamed(name).summary; });
    m.def("fields", [](const std::string& name) {
        py::list list;
        for (const Field& f : shapeNamed(name).fields)
            list.append(fieldDict(f));
        return list;
    });
    m.def("scene_names", [] {
        std::vector<std::pair<std::string, std::string>> names;
        for (const SceneInfo& s : sceneCatalog())
            names.emplace_back(s.name, s.summary);
        return names;
    });
    m.def("format_extensions", [] {
        std::vector<std::string> list;
        for (const FormatInfo& f : meshFormats())
            list.push_back(f.extension);
        return list;
    });
    m.def("make_shape", &makeShape, py::arg("shape"), py::arg("values"), py::arg("solid"),
          "The shape with the given fields (option name: text as primgen takes it), as drawn or as a solid.");
    m.def("make_scene", &makeScene, py::arg("viewer"), py::arg("solid"));

    py::class_<MeshView, std::shared_ptr<MeshView>>(m, "Mesh",
                                                     "An indexed triangle mesh. Its arrays are views of the "
                                                     "library's buffers, kept alive by the mesh.")
        .def_property_readonly(
            "positions", [](py::object self) { return rowsOf(self.cast<MeshView&>().mesh().positions, 3, self); },
            "(N, 3) float32: x, y, z per vertex")
        .def_property_readonly(
            "normals", [](py::object self) { return rowsOf(self.cast<MeshView&>().mesh().normals, 3, self); },
            "(N, 3) float32: the normal sent with each vertex")
        .def_property_readonly(
            "tex_coords",
            [](py::object self) -> py::object {
                Mesh& mesh = self.cast<MeshView&>().mesh();
                if (mesh.texCoords.empty())
                    return py::none();
                return rowsOf(mesh.texCoords, 2, self);
            },
            "(N, 2) float32: s, t per vertex, or None for a shape without texture coordinates")
        .def_property_readonly(
            "triangles", [](py::object self) { return rowsOf(self.cast<MeshView&>().mesh().triangles, 3, self); },
            "(M, 3) uint32: three vertex indices per triangle, counter-clockwise seen from the front")
        .def_property_readonly(
            "position_ids",
            [](py::object self) -> py::object {
                Mesh& mesh = self.cast<MeshView&>().mesh();
                if (mesh.positionIds.empty())
                    return py::none();
                return py::array_t<std::uint32_t>({py::ssize_t(mesh.positionIds.size())}, {py::ssize_t(4)},
                                                  mesh.positionIds.data(), self);
            },
            "(N,) uint32 for a solid: the position of each vertex (vertices 0 .. P - 1 are the P distinct "
            "positions, later ones repeat one with another normal or texture coordinate); None as drawn")
        .def_property_readonly("solid", [](const MeshView& v) { return !v.mesh().positionIds.empty(); },
                               "whether the mesh went through the solid stage")
        .def("info", [](const MeshView& v) { return reportDict(meshReport(v.mesh())); },
             "The mesh's report as primgen info gives it: counts, edges, closed, volume, area, bounds.")
        .def_property_readonly("name", [](const MeshView& v) { return v.object().name; })
        .def_property_readonly(
            "color",
            [](const MeshView& v) {
                const GLfloat* c = v.object().diffuse;
                py::tuple t(4);
                for (int k = 0; k < 4; k++)
                    t[k] = py::float_(std::stod(formatValue(c[k], true)));
                return t;
            },
            "the front faces' diffuse colour, red, green, blue, alpha from 0 to 1")
        .def_property_readonly("vertex_count", [](const MeshView& v) { return v.mesh().vertexCount(); })
        .def_property_readonly("triangle_count", [](const MeshView& v) { return v.mesh().triangleCount(); })
        .def(
            "write",
            [](const MeshView& v, py::handle path, const std::string& unit) {
                if (v.scene->objects.size() == 1) {
                    writeOrRaise(*v.scene, v.object().name, path, unit);
                    return;
                }
                Scene one;
                one.objects.push_back(v.object());
                writeOrRaise(one, v.object().name, path, unit);
            },
            py::arg("path"), py::kw_only(), py::arg("unit") = "mm",
            "Writes the mesh as one object in the format of the path's extension, as primgen writes it, "
            "replacing the file (and an OBJ's .mtl) only whole; unit: one unit's length in a .3mf file, "
            "mm, cm or in. ValueError for an unknown extension or unit or no faces, OSError with "
            "primgen's message when the file cannot be written.")
        .def("__repr__", [](const MeshView& v) {
            return "<primitive_geometry.Mesh " + v.object().name + ": " + std::to_string(v.mesh().vertexCount()) +
                   " vertices, " + std::to_string(v.mesh().triangleCount()) + " triangles>";
        });

    py::class_<Scene, std::shared_ptr<Scene>>(m, "Scene", "Placed, coloured meshes, one object per instance.")
        .def_property_readonly("objects", &sceneObjects, "the objects as meshes, in drawing order")
        .def_property_readonly("left_out", [](const Scene& s) { return s.emptyObjects; },
                               "the names of the objects the solid stage left out for having no faces")
        .def(
            "info",
            [](const Scene& s) {
                py::dict objects;
                for (const SceneObject& o : s.objects)
                    objects[py::str(o.name)] = reportDict(meshReport(o.mesh));
                py::dict d;
                d["objects"] = objects;
                d["left_out"] = s.emptyObjects;
                return d;
            },
            "The report of each object by name, as primgen info gives it, and the objects left out.")
        .def("__len__", [](const Scene& s) { return s.objects.size(); })
        .def("__getitem__",
             [](const std::shared_ptr<Scene>& s, py::ssize_t k) {
                 const py::ssize_t n = py::ssize_t(s->objects.size());
                 if (k < 0)
                     k += n;
                 if (k < 0 || k >= n)
                     throw py::index_error("scene object index out of range");
                 return std::make_shared<MeshView>(MeshView{s, std::size_t(k)});
             })
        .def(
            "write",
            [](const Scene& s, py::handle path, const std::string& unit) { writeOrRaise(s, "scene", path, unit); },
            py::arg("path"), py::kw_only(), py::arg("unit") = "mm",
            "Writes every object in the format of the path's extension, as primgen writes it, replacing the "
            "file (and an OBJ's .mtl) only whole; unit as for Mesh.write. ValueError for an unknown extension "
            "or unit, OSError with primgen's message when the file cannot be written.")
        .def("__repr__", [](const Scene& s) {
            return "<primitive_geometry.Scene of " + std::to_string(s.objects.size()) + " objects>";
        });
}
