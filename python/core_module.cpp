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
#include "thread_start.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

// The lookup behind shape_summary, fields and make_shape. A null from findShape becomes a
// ValueError, so callers can use the reference without a test.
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
    // A choice's default is stored as a number, its index in f.choices: 1.0 gives the second name.
    if (f.kind == FieldKind::Choice)
        return py::str(f.choices[std::size_t(v)]);
    if (f.kind == FieldKind::Count)
        return py::int_((long long)v);
    // Going through the text drops the digits that widening a float adds: 0.1f as a double is
    // 0.10000000149011612, but the text 0.1 read back is Python's 0.1.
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
    // The object is found by index at each access, so the scene's objects must keep their order.
    // The arrays point straight into the mesh's vectors, so nothing may resize those while an
    // array is in use.
    std::shared_ptr<Scene> scene;
    std::size_t index = 0;

    SceneObject& object() const { return scene->objects[index]; }
    Mesh& mesh() const { return object().mesh; }
};

// A (rows, width) view of `data`, its base the Python object that owns it.
template <class T>
py::array rowsOf(std::vector<T>& data, std::size_t width, py::handle owner)
{
    // The vector is flat, so 12 floats at width 3 are 4 rows. For floats the strides below are
    // then 12 bytes between rows and 4 between columns.
    const py::ssize_t rows = py::ssize_t(data.size() / width);
    // With an owner given, NumPy uses the buffer in place and holds a reference to the owner;
    // without one pybind11 would copy the data. The array is writeable, so an assignment from
    // Python changes the mesh that info and write then read.
    return py::array_t<T>({rows, py::ssize_t(width)}, {py::ssize_t(width * sizeof(T)), py::ssize_t(sizeof(T))},
                          data.data(), owner);
}

// Work done beside the interpreter, so that Ctrl-C (any signal with a Python
// handler) is acted on while it runs: the calling thread waits for it, the GIL
// let go, looking at the signals every 50 ms. On an exception from a handler
// (KeyboardInterrupt) the work is left to end on its own, owning what it uses,
// and its result is not wanted: `mayCommit` then tells it so, so that a write
// gives up before it replaces anything. Where it has already begun to, the
// call waits for it to end (the renames take microseconds) and then raises.
struct Beside {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool interrupted = false;
    bool committed = false;
    std::exception_ptr error;

    bool mayCommit()
    {
        const std::lock_guard<std::mutex> hold(lock);
        committed = !interrupted;
        return committed;
    }
};

template <class Work>
void runInterruptibly(Work work)
{
    auto beside = std::make_shared<Beside>();
    auto run = [beside, work]() mutable {
        try {
            work(*beside);
        } catch (...) {
            beside->error = std::current_exception();
        }
        const std::lock_guard<std::mutex> hold(beside->lock);
        beside->done = true;
        beside->ended.notify_all();
    };
    std::thread thread = startIfPossible(run);
    if (!thread.joinable()) {
        // No thread to be had: here, as before, acted on once it returns.
        py::gil_scoped_release release;
        run();
    }
    for (bool finished = !thread.joinable(); !finished;) {
        {
            py::gil_scoped_release release;
            std::unique_lock<std::mutex> hold(beside->lock);
            finished = beside->ended.wait_for(hold, std::chrono::milliseconds(50), [&] { return beside->done; });
        }
        if (!finished && PyErr_CheckSignals() != 0) {
            bool committed = false;
            {
                const std::lock_guard<std::mutex> hold(beside->lock);
                beside->interrupted = true;
                committed = beside->committed;
            }
            if (committed) {
                py::gil_scoped_release release;
                thread.join();
            } else {
                thread.detach();
            }
            throw py::error_already_set();
        }
    }
    if (thread.joinable())
        thread.join();
    if (beside->error)
        std::rethrow_exception(beside->error);
}

// The arrays are writable: before a mesh is read, every index must name a
// vertex it has (a triangle's corner below N; a solid's position id below P,
// the records 0 .. P - 1 that are its positions). ValueError naming the first
// entry that does not.
void checkIndices(const Mesh& mesh)
{
    const std::size_t n = mesh.vertexCount();
    for (std::size_t k = 0; k < mesh.triangles.size(); k++)
        if (mesh.triangles[k] >= n)
            throw py::value_error("triangles[" + std::to_string(k / 3) + ", " + std::to_string(k % 3) + "] is " +
                                  std::to_string(mesh.triangles[k]) + ", not a vertex (the mesh has " +
                                  std::to_string(n) + ")");
    if (mesh.positionIds.empty())
        return;
    std::size_t p = 0;
    while (p < mesh.positionIds.size() && mesh.positionIds[p] == p)
        p++;
    for (std::size_t v = p; v < mesh.positionIds.size(); v++)
        if (mesh.positionIds[v] >= p)
            throw py::value_error("position_ids[" + std::to_string(v) + "] is " +
                                  std::to_string(mesh.positionIds[v]) + ", not a position (" +
                                  (p == 0 ? std::string("no vertex is its own id")
                                          : "the positions are vertices 0 to " + std::to_string(p - 1) +
                                                ", each its own id") +
                                  ")");
}

const FormatInfo& formatFor(const std::string& path)
{
    const std::string problem = outputNameProblem(path);
    if (!problem.empty())
        throw py::value_error(escapedInput(path) + ": " + problem);
    return *formatOfPath(path);
}

// The path's bytes as the system is given them (a str, bytes or path object).
std::string pathText(py::handle path) { return py::bytes(py::module_::import("os").attr("fsencode")(path)); }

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

void writeOrRaise(std::shared_ptr<const Scene> scene, const std::string& what, py::handle path,
                  const std::string& unit)
{
    const WriteOptions options = writeOptions(unit);
    const std::string text = pathText(path);
    const FormatInfo& format = formatFor(text);
    bool faces = false;
    for (const SceneObject& o : scene->objects) {
        checkIndices(o.mesh);
        faces = faces || o.mesh.triangleCount() > 0;
    }
    if (!faces)
        throw py::value_error(what + ": no faces; nothing written");
    std::string error;
    const MeshFormat kind = format.format;
    // `error` is the caller's: written only while the caller still waits.
    runInterruptibly([scene, text, kind, options, &error](Beside& beside) {
        WriteOptions asked = options;
        asked.mayReplace = [&beside] { return beside.mayCommit(); };
        std::string e = writeSceneFile(*scene, text, kind, asked);
        const std::lock_guard<std::mutex> hold(beside.lock);
        if (!beside.interrupted)
            error = std::move(e);
    });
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
    const std::string sizes = sizeProblem(shape, v, keywordOf);
    if (!sizes.empty())
        throw py::value_error(sizes);
    const std::string tooMany = shapeProblem(shape, v, keywordOf);
    if (!tooMany.empty())
        throw py::value_error(tooMany);
    auto scene = std::make_shared<Scene>();
    runInterruptibly([scene, &shape, v, solid](Beside&) {
        // A solid left with no faces is still the shape's one object.
        *scene = shapeObjectScene(shape, solid ? shapeSolid(v) : shapeMesh(v));
    });
    return std::make_shared<MeshView>(MeshView{scene, 0});
}

std::shared_ptr<Scene> makeScene(const std::string& viewer, const py::dict& values, bool solid)
{
    // The placement, read as primgen scene reads its options.
    const ShapeInfo& fields = scenePlacement();
    ShapeValues placed = fields.defaults;
    for (const auto& [key, value] : values) {
        const std::string field = py::str(key);
        const int f = findField(fields, field);
        if (f < 0)
            throw py::type_error("scene() got an unexpected keyword argument '" + keywordOf(field.c_str()) + "'");
        const std::string why = parseField(fields, placed, std::size_t(f), py::str(value));
        if (!why.empty())
            throw py::value_error(keywordOf(field.c_str()) + " " + why);
    }
    const SceneInfo* info = findScene(viewer);
    if (!info) {
        std::string names;
        for (const SceneInfo& s : sceneCatalog())
            names += (names.empty() ? "" : ", ") + std::string(s.name);
        throw py::value_error("unknown viewer " + quotedInput(viewer) + ": one of " + names);
    }
    auto scene = std::make_shared<Scene>();
    runInterruptibly([scene, info, solid, placed](Beside&) {
        *scene = sceneAs(info->build(), solid ? MeshForm::Solid : MeshForm::AsDrawn);
        placeScene(*scene, placed.placement);
    });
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
    d["volume"] = r.closed ? py::object(py::float_(r.volume)) : py::object(py::none());  // open: None, as info says
    d["area"] = r.area;
    d["min"] = py::make_tuple(r.min[0], r.min[1], r.min[2]);
    d["max"] = py::make_tuple(r.max[0], r.max[1], r.max[2]);
    return d;
}

// The reports of the scene's objects `which`, made beside the interpreter
// (a large mesh's takes seconds; Ctrl-C is acted on meanwhile).
std::vector<MeshReport> reportsOf(const std::shared_ptr<Scene>& scene, std::vector<std::size_t> which)
{
    auto reports = std::make_shared<std::vector<MeshReport>>();
    runInterruptibly([scene, which, reports](Beside&) {
        for (std::size_t k : which)
            reports->push_back(meshReport(scene->objects[k].mesh));
    });
    return *reports;
}

// Each view shares ownership of the scene, so a mesh taken from the list can outlive the Python
// Scene. The views are new at each call: two reads of scene.objects[0] give two Python objects
// over one mesh.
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
    // pybind11 looks numpy's C API up on the first array it makes, in a static
    // whose initialiser imports numpy: made first from two threads at once, one
    // waits for the static holding the GIL, the other for the GIL inside it.
    // Looked up here, under the import's own lock, it is there before any thread
    // can ask.
    py::array_t<float>(0);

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
    m.def("make_scene", &makeScene, py::arg("viewer"), py::arg("values"), py::arg("solid"),
          "The viewer's scene, placed by the given placement fields (option name: text), as drawn or solid.");
    m.def("scene_fields", [] {
        py::list list;
        for (const Field& f : scenePlacement().fields)
            list.append(fieldDict(f));
        return list;
    });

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
        .def("info",
             [](const MeshView& v) {
                 checkIndices(v.mesh());
                 return reportDict(reportsOf(v.scene, {v.index})[0]);
             },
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
                    writeOrRaise(v.scene, v.object().name, path, unit);
                    return;
                }
                auto one = std::make_shared<Scene>();
                one->objects.push_back(v.object());
                writeOrRaise(one, v.object().name, path, unit);
            },
            py::arg("path"), py::kw_only(), py::arg("unit") = "mm",
            "Writes the mesh as one object in the format of the path's extension, as primgen writes it, "
            "replacing the file (and an OBJ's .mtl and PNGs) only whole; unit: one unit's length in a .3mf file, "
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
            [](const std::shared_ptr<Scene>& scene) {
                const Scene& s = *scene;
                std::vector<std::size_t> all;
                for (std::size_t k = 0; k < s.objects.size(); k++) {
                    checkIndices(s.objects[k].mesh);
                    all.push_back(k);
                }
                const std::vector<MeshReport> reports = reportsOf(scene, all);
                py::dict objects;
                for (std::size_t k = 0; k < s.objects.size(); k++)
                    objects[py::str(s.objects[k].name)] = reportDict(reports[k]);
                py::dict d;
                d["objects"] = objects;
                d["left_out"] = s.emptyObjects;
                return d;
            },
            "The report of each object by name, as primgen info gives it, and the objects left out.")
        .def("__len__", [](const Scene& s) { return s.objects.size(); })
        .def("__getitem__",
             [](const std::shared_ptr<Scene>& s, const py::object& key) {
                 // Any integer: one too large for a C integer is out of range too.
                 PyObject* index = PyNumber_Index(key.ptr());
                 if (!index)
                     throw py::error_already_set();
                 int overflow = 0;
                 long long k = PyLong_AsLongLongAndOverflow(index, &overflow);
                 Py_DECREF(index);
                 if (overflow != 0)
                     throw py::index_error("scene object index out of range");
                 const long long n = (long long)s->objects.size();
                 if (k < 0)
                     k += n;
                 if (k < 0 || k >= n)
                     throw py::index_error("scene object index out of range");
                 return std::make_shared<MeshView>(MeshView{s, std::size_t(k)});
             })
        .def(
            "write",
            [](const std::shared_ptr<Scene>& s, py::handle path, const std::string& unit) {
                writeOrRaise(s, "scene", path, unit);
            },
            py::arg("path"), py::kw_only(), py::arg("unit") = "mm",
            "Writes every object in the format of the path's extension, as primgen writes it, replacing the "
            "file (and an OBJ's .mtl and PNGs) only whole; unit as for Mesh.write. ValueError for an unknown extension "
            "or unit, OSError with primgen's message when the file cannot be written.")
        .def("__repr__", [](const Scene& s) {
            return "<primitive_geometry.Scene of " + std::to_string(s.objects.size()) + " objects>";
        });
}
