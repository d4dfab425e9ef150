/*
 * Keeps the parameters as parallel arrays, with rows, values and texts sharing one index, and does
 * the stepping and naming on them. A parameter's components take consecutive rows, the first with
 * component 0, which is how paramStarts finds it; functions taking `first` expect such an index.
 * paramText and exportFileName both get their text from joinedComponents, with different
 * separators.
 */
#include "param_model.h"

#include "shape_catalog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

ParamState defaultParams(std::vector<ParamRow> rows)
{
    ParamState state;
    state.rows = std::move(rows);
    for (const ParamRow& s : state.rows) {
        state.values.push_back(s.defaultValue);
        state.texts.push_back(s.defaultText);
    }
    return state;
}

void moveSelection(ParamState& state, int delta)
{
    const long n = static_cast<long>(state.rows.size());
    if (n == 0)
        return;
    // The remainder keeps the dividend's sign: with 5 rows, going up from row 0 gives -1, which
    // the next lines turn into 4.
    long k = (static_cast<long>(state.selected) + delta) % n;
    if (k < 0)
        k += n;
    state.selected = static_cast<std::size_t>(k);
}

namespace {

// Digits after the decimal point in the shortest form of x.
int decimals(const ParamRow& row, double x)
{
    const std::string s = compactNumber(row, x);
    const std::size_t dot = s.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
}

} // namespace

double steppedValue(const ParamRow& row, double value, int steps)
{
    double v = value + static_cast<double>(steps) * row.step;
    if (row.integer) {
        v = std::round(v);
    } else {
        // For 1.1 + 0.1 one place is kept: 1.2000000000000002 * 10 rounds to 12, and 12 / 10 is
        // 1.2. The cap of 12 bounds the scale.
        const int places = std::min(12, std::max(decimals(row, value), decimals(row, row.step)));
        const double scale = std::pow(10.0, places);
        const double rounded = std::round(v * scale) / scale;
        // A very large value can overflow when scaled; it then stays unrounded.
        if (std::isfinite(rounded))
            v = rounded;
    }
    // Clamping comes after rounding, so rounding cannot carry the result out of the range.
    if (!(v >= row.min))  // NaN too
        v = row.min;
    if (v > row.max)
        v = row.max;
    return v;
}

std::string compactNumber(const ParamRow& row, double value) { return prim::formatValue(value, row.single); }

std::vector<std::size_t> paramStarts(const ParamState& state)
{
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < state.rows.size(); k++)
        if (state.rows[k].component == 0)
            starts.push_back(k);
    return starts;
}

namespace {

std::string joinedComponents(const ParamState& state, std::size_t first, char separator)
{
    const ParamRow& row = state.rows[first];
    if (row.text)
        return first < state.texts.size() ? state.texts[first] : row.defaultText;
    const double v0 = state.values[first];
    // The value is an index into the names; one outside them falls through and is written as a
    // number.
    if (!row.choices.empty() && v0 >= 0 && v0 < double(row.choices.size()))
        return row.choices[static_cast<std::size_t>(v0)];
    std::string s;
    const int n = row.components;
    for (int c = 0; c < n && first + c < state.values.size(); c++) {
        if (c)
            s += separator;
        s += compactNumber(row, state.values[first + c]);
    }
    return s;
}

// Works byte by byte, so a character of several bytes becomes as many dashes.
std::string safeName(const std::string& s)
{
    std::string out = s;
    for (char& c : out) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok)
            c = '-';
    }
    return out;
}

} // namespace

std::string paramText(const ParamState& state, std::size_t first)
{
    return joinedComponents(state, first, ',');
}

std::string exportFileName(const std::string& shape, const ParamState& state,
                           const std::string& extension)
{
    std::string name = shape;
    for (std::size_t first : paramStarts(state)) {
        bool atDefault = true;
        for (int c = 0; c < state.rows[first].components; c++)
            atDefault = atDefault && state.values[first + c] == state.rows[first + c].defaultValue;
        // A text row is judged by its text, which overrides the comparison of its number above.
        if (state.rows[first].text)
            atDefault = paramText(state, first) == state.rows[first].defaultText;
        if (!atDefault)
            name += "_" + state.rows[first].name + joinedComponents(state, first, 'x');
    }
    name = safeName(name);
    // A name of dots alone would be "." or "..": not a file.
    if (name.find_first_not_of('.') == std::string::npos)
        name = "shape";
    const std::string ext = "." + safeName(extension);
    // A name longer than a file name may be (255 bytes) is cut, and ends in
    // 8 hex digits of the whole name's FNV-1a hash, so that other values still
    // give other names.
    constexpr std::size_t longest = 255;
    if (name.size() + ext.size() > longest) {
        std::uint32_t hash = 2166136261u;
        // The product wraps modulo 2^32, as this hash expects.
        for (unsigned char c : name)
            hash = (hash ^ c) * 16777619u;
        char tail[10];
        std::snprintf(tail, sizeof tail, "-%08x", unsigned(hash));
        // The 9 is the dash and 8 digits: with ".ply", 242 characters of the name are kept, and
        // 242 + 9 + 4 = 255.
        name = name.substr(0, longest - ext.size() - 9) + tail;
    }
    return name + ext;
}
