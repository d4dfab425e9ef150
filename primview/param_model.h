#pragma once
// The parameters of the shape on screen as plain data: each one's range and step,
// which one is selected, stepping with clamping, and the export file names.
// Nothing here touches GL, so the tests drive it directly.

#include <cstddef>
#include <string>
#include <vector>

// One number the user can edit. A parameter with several components (a range
// A,B or a centre X,Y,Z) is one ParamRow per component, `component` counting
// from 0 and `components` telling how many there are.
struct ParamRow {
    std::string name;
    double defaultValue;
    double min;
    double max;
    double step;
    bool integer;
    int component = 0;
    int components = 1;
    bool single = false;  // kept in single precision: shown and stepped as the float reads
    std::size_t field = 0;  // which of the shape's fields the row is a component of
    std::vector<std::string> choices = {};  // a choice: the names of 0, 1, ... (integer, 0 to n - 1)
    bool text = false;  // an expression or a list of points, typed whole: its value is ParamState::texts
    std::string defaultText = {};
};

struct ParamState {
    std::vector<ParamRow> rows;
    std::vector<double> values;  // one per row
    std::vector<std::string> texts;  // one per row: a text row's value ("" for the others)
    std::size_t selected = 0;
};

// Every parameter at its default, the first one selected.
ParamState defaultParams(std::vector<ParamRow> rows);

// Moves the selection by `delta` rows, wrapping round at either end.
void moveSelection(ParamState& state, int delta);

// `value` moved by `steps` steps of `row` (negative: down), clamped to its range,
// an integer for integer parameters, and rounded to the decimals of the value and
// the step so that repeated steps do not gather binary noise (1.1 + 0.1 is 1.2).
double steppedValue(const ParamRow& row, double value, int steps);

// The shortest decimal that reads back as exactly `value` (as a float for a
// single-precision row), never in exponent form: "1", "0.5", "-2.25", "6.2831853".
std::string compactNumber(const ParamRow& row, double value);

// The value of one parameter (all its components) as the command line gives it:
// "1.5", "0,1.5708", or a choice's name.
std::string paramText(const ParamState& state, std::size_t first);

// Indices of the first component of each parameter, in order.
std::vector<std::size_t> paramStarts(const ParamState& state);

// SHAPE_NAME1VALUE1_NAME2VALUE2.EXT, components joined by "x", of the
// parameters that differ from their defaults alone: for example "torus.ply"
// (every value the default), "sphere_density20.ply" or "wedge_theta0x1.5708.ply". Only the
// characters A-Z a-z 0-9 . _ - appear; anything else in a name becomes "-",
// so the name is always a plain file in the current folder. One longer than
// 255 bytes is cut, ending in "-" and 8 hex digits of the whole name's hash.
std::string exportFileName(const std::string& shape, const ParamState& state,
                           const std::string& extension);
