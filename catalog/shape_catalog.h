#pragma once
// The shape catalog: every primitive primgen (and any other front end) can make,
// as a plain table. A shape has a name, a one-line summary and its parameters;
// its values are one flat array of doubles, each parameter's components in turn,
// in the order of the parameter list. From the values a shape predicts how many
// vertices it will send, and draws itself into a vertex sink: the mesh builder,
// or GL (the same calls the viewers make).

#include "mesh_builder.h"
#include "vertex_sink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace prim;

enum class ParamKind {
    Integer,  // a whole number
    Real,
    Choice,   // one of `choices`, stored as its index
};

struct ShapeParam {
    const char* name;    // the command-line option without "--"
    const char* help;    // one line
    ParamKind kind;
    int components;      // 1, or 2 (a range A,B) or 3 (a point X,Y,Z)
    double defaults[3];  // one per component
    // Every component's range, both ends included, and a step for editing it.
    double min;
    double max;
    double step;
    std::vector<const char*> choices;  // Choice only: the names of 0, 1, ...
};

struct ShapeInfo {
    const char* name;
    const char* summary;
    std::vector<ShapeParam> params;
    // The vertices the shape sends for these values; no overflow for any value in range.
    std::uint64_t (*predictVertices)(const double* values);
    void (*drawMesh)(MeshBuilder& sink, const double* values);
    void (*drawGL)(GLSink& sink, const double* values);
};

// The entry of that name in a table of records with a `name`, or null.
template <class T>
const T* findNamed(const std::vector<T>& table, std::string_view name)
{
    for (const T& entry : table)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Every shape, primitives first, then the superquadric families and solids.
const std::vector<ShapeInfo>& shapeCatalog();

// The shape of that name, or null.
const ShapeInfo* findShape(std::string_view name);

// How many doubles the values of `shape` take, and where parameter `p` starts.
std::size_t valueCount(const ShapeInfo& shape);
std::size_t valueOffset(const ShapeInfo& shape, std::size_t p);

// The defaults of every parameter, in catalog order.
std::vector<double> defaultValues(const ShapeInfo& shape);

// The index of the parameter of that name, or -1.
int findParam(const ShapeInfo& shape, std::string_view name);

// The most vertices one shape may make; front ends check the prediction against it
// before drawing anything.
constexpr std::uint64_t maxVertices = 50000000;

// The shape drawn into a mesh builder sized by its prediction, as a mesh.
Mesh shapeMesh(const ShapeInfo& shape, const std::vector<double>& values);

// A value as help and messages show it: the shortest text that reads back the same.
std::string formatValue(double value);
