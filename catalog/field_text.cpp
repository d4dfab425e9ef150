/*
 * Turns the fields of a shape into text for help and messages, and parses typed text back into
 * them. parseField is the way in: it stores expressions and point lists as text, and splits other
 * input at commas for parseComponent to read piece by piece. Both return an empty string on
 * success or else the reason, worded to read on from a field's name. The display functions write
 * components in the same comma-separated form that parseField splits.
 */
#include "field_text.h"

#include "portable.h"
#include "printable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace prim {

namespace {

// Empty pieces are kept: "1,,2" gives three parts and an empty text gives one, so the count check
// in parseField sees each comma.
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

// A number as help shows a range's end: whole numbers with thousands apart.
std::string endText(const Field& f, double v)
{
    if (f.kind != FieldKind::Count)
        return formatValue(v, f.single);
    std::string digits = formatValue(v), s;
    for (std::size_t k = 0; k < digits.size(); k++) {
        // A comma goes in where the characters left are a multiple of three: in "4999" at k = 1,
        // giving "4,999". The test for '-' keeps "-100" from becoming "-,100".
        if (k > 0 && (digits.size() - k) % 3 == 0 && digits[k - 1] != '-')
            s += ',';
        s += digits[k];
    }
    return s;
}

std::string componentText(const Field& f, double v)
{
    // A choice's value is its index in the list. The sign is tested before the cast, as converting
    // a negative double to size_t is undefined; an index outside the list is shown as a number.
    if (f.kind == FieldKind::Choice)
        return v >= 0 && std::size_t(v) < f.choices.size() ? f.choices[std::size_t(v)] : formatValue(v);
    return formatValue(v, f.single);
}

} // namespace

std::string fieldMetavar(const Field& f)
{
    if (f.kind == FieldKind::Text)
        return "EXPR";
    if (f.kind == FieldKind::Points)
        return "R,Y R,Y ...";
    if (f.kind == FieldKind::Choice)
        return join(f.choices, "|");
    if (f.components == 3)
        return f.uniform ? "X,Y,Z|F" : "X,Y,Z";
    if (f.components == 2)
        return "A,B";
    return f.kind == FieldKind::Count ? "N" : "VALUE";
}

std::string defaultText(const Field& f)
{
    if (f.kind == FieldKind::Text || f.kind == FieldKind::Points)
        return f.textDefault;
    std::string s;
    for (int c = 0; c < f.components; c++)
        s += (c > 0 ? "," : "") + componentText(f, f.defaults[c]);
    return s;
}

namespace {

// The range of one component: "0.001 to 100", "a whole number from 4 to 4,999".
std::string componentRange(const Field& f)
{
    if (f.kind == FieldKind::Text)
        return "an expression of u and v";
    // These limits are fixed text, not taken from the field's min and max.
    if (f.kind == FieldKind::Points)
        return "2 to 10000 points, radii 0 to 100, heights -100 to 100";
    if (f.kind == FieldKind::Choice)
        return "one of " + join(f.choices, ", ");
    return (f.kind == FieldKind::Count ? "a whole number from " : "") + endText(f, f.min) + " to " + endText(f, f.max);
}

} // namespace

std::string rangeText(const Field& f) { return f.components > 1 ? "each " + componentRange(f) : componentRange(f); }

std::string valueText(const ShapeInfo& shape, const ShapeValues& values, std::size_t field)
{
    const Field& f = shape.fields[field];
    if (f.kind == FieldKind::Text || f.kind == FieldKind::Points)
        return fieldText(shape, values, field);
    std::string s;
    for (int c = 0; c < f.components; c++)
        s += (c > 0 ? "," : "") + componentText(f, fieldValue(shape, values, field, c));
    return s;
}

// `value` may be overwritten even when a reason is returned, since the range is checked last; use
// it only after an empty result.
std::string parseComponent(const Field& f, const std::string& text, double& value)
{
    if (f.kind == FieldKind::Choice) {
        for (std::size_t k = 0; k < f.choices.size(); k++)
            if (text == f.choices[k]) {
                value = double(k);
                return "";
            }
        return "must be " + rangeText(f) + ", not " + quotedInput(text);
    }
    if (text.empty())
        return "has an empty value";
    // A sign once: from_chars takes no '+', so it is stepped over, and "+-1" is no number.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    // Without this test "+-1" would be read as -1 once the plus is stepped over. A lone "+" passes
    // here, and a count then fails below for want of digits.
    if (text[0] == '+' && first < last && (*first == '-' || *first == '+'))
        return f.kind == FieldKind::Count ? "must be a whole number, not " + quotedInput(text)
                                          : "must be a number, not " + quotedInput(text);
    if (f.kind == FieldKind::Count) {
        long long n = 0;
        const auto r = std::from_chars(first, last, n);
        // Reading to the end means the text is a whole number too big for long long, so the range
        // is the useful answer; with trailing letters it falls through to the next message.
        if (r.ec == std::errc::result_out_of_range && r.ptr == last)
            return "must be " + componentRange(f) + ", not " + escapedInput(text);
        if (r.ec != std::errc() || r.ptr != last)
            return "must be a whole number, not " + quotedInput(text);
        value = double(n);
    } else {
        const auto r = readDouble(first, last, value);
        if (r.ec == std::errc::result_out_of_range && r.ptr == last) {
            // Too large for a double, or so close to 0 that it cannot be told from it.
            const bool tiny = std::fabs(std::strtod(text.c_str(), nullptr)) < 1.0;
            // Zero is suggested only where the range holds it: a field from 0.001 to 100 gets the
            // shorter note.
            const bool zeroTaken = f.min <= 0.0 && f.max >= 0.0;
            return "must be " + componentRange(f) + ", not " + escapedInput(text) +
                   (!tiny ? "" : zeroTaken ? " (too close to 0 to hold; give 0 or a larger number)"
                                           : " (too close to 0 to hold)");
        }
        if (r.ec != std::errc() || r.ptr != last)
            return "must be a number, not " + quotedInput(text);
        if (!std::isfinite(value))
            return "must be a finite number, not " + escapedInput(text);
    }
    // Both ends of the range are accepted.
    if (!(value >= f.min && value <= f.max))
        return "must be " + componentRange(f) + ", not " + escapedInput(text);
    return "";
}

std::string parseField(const ShapeInfo& shape, ShapeValues& values, std::size_t field, const std::string& text)
{
    const Field& f = shape.fields[field];
    if (f.kind == FieldKind::Text) {
        // An expression, commas and all; whether it parses is the shape's to say.
        if (text.find_first_not_of(" \t") == std::string::npos)
            return "has an empty expression";
        setFieldText(shape, values, field, text);
        return "";
    }
    if (f.kind == FieldKind::Points) {
        std::vector<std::array<double, 2>> points;
        const std::string why = parseProfile(text, points);
        // The points serve only to check the text; what is stored is the text itself.
        if (!why.empty())
            return why;
        setFieldText(shape, values, field, text);
        return "";
    }
    std::vector<std::string> parts = split(text);
    // One number stands for all components of a uniform field: "2" becomes 2, 2, 2.
    if (f.uniform && parts.size() == 1) {
        // A copy: assign may not be handed one of the vector's own elements.
        const std::string one = parts[0];
        parts.assign(std::size_t(f.components), one);
    }
    if (int(parts.size()) != f.components) {
        if (f.components == 1)
            return "takes one value, not " + quotedInput(text);
        return "takes " + std::to_string(f.components) + " numbers " + fieldMetavar(f) + ", not " + quotedInput(text);
    }
    // Room for three, so a field parsed here must not have more components.
    double parsed[3];
    for (int c = 0; c < f.components; c++) {
        const std::string why = parseComponent(f, parts[std::size_t(c)], parsed[c]);
        if (!why.empty())
            return why;
    }
    // Stored only once all components have passed, so "1,2,x" leaves the old values whole.
    for (int c = 0; c < f.components; c++)
        setFieldValue(shape, values, field, c, parsed[c]);
    return "";
}

std::string quotedInput(const std::string& text) { return "'" + escapedInput(text) + "'"; }

std::string escapedInput(const std::string& text) { return printable(text); }

} // namespace prim
