#pragma once
// Fields as text: what the command line and the editors accept for a field and
// how they show one, made from the field table alone.

#include "shape_catalog.h"

#include <string>

namespace prim {

// What a field takes, for help: "N", "VALUE", "X,Y,Z", "A,B" or "quads|triangles".
std::string fieldMetavar(const Field& field);
// The field's default as it is typed: "0,0.6,0", "yes".
std::string defaultText(const Field& field);
// Its range, for help and refusals: "a whole number from 4 to 4999", "each -100 to 100".
std::string rangeText(const Field& field);
// The field's current value as it is typed.
std::string valueText(const ShapeInfo& shape, const ShapeValues& values, std::size_t field);

// One component's text as a value of `field`; "" or why it is not one
// ("must be a whole number, not 'x'").
std::string parseComponent(const Field& field, const std::string& text, double& value);
// The whole value of a field (every component, comma-separated; a uniform point
// also takes one number) into `values`; "" or why not. Nothing is changed on failure.
std::string parseField(const ShapeInfo& shape, ShapeValues& values, std::size_t field, const std::string& text);

// User input as a message shows it, between single quotes: control characters,
// bytes that are not UTF-8 and backslashes as \n, \t, \\ or \xNN (meshio's
// printable, which the writers' messages use too), so a message stays one line.
std::string quotedInput(const std::string& text);
// The same without the quotes.
std::string escapedInput(const std::string& text);

} // namespace prim
