#pragma once
// The overlay: what the shape is, its parameters (the selected one marked), its
// vertex and triangle counts, the last frame's time and the last message, drawn
// over the picture with GLUT's bitmap font; or, on "h", the keys.

#include "param_model.h"

#include <cstddef>
#include <string>
#include <vector>

struct OverlayLine {
    std::string text;
    bool highlighted;  // the selected parameter
    bool warning;      // a refused change or a failed write
    bool operator==(const OverlayLine&) const = default;
};

struct OverlayInfo {
    std::string shape;
    const ParamState* params;
    std::size_t vertices;
    std::size_t triangles;
    double frameMilliseconds;
    std::string message;
    bool messageIsWarning;
    bool help;
    const std::string* editText = nullptr;  // the value being typed for the selected row, if any
    std::string building = "";              // what is being built beside the window, if anything
};

std::vector<OverlayLine> overlayLines(const OverlayInfo& info);

// The keys, one line each, as "h" shows them.
const std::vector<std::string>& helpLines();

// The lines broken at spaces (or anywhere, in a word longer than a line) so
// that none has more than `columns` characters; each part keeps its colour.
std::vector<OverlayLine> wrapLines(const std::vector<OverlayLine>& lines, std::size_t columns);

// Draws the lines from the top left of a window of that size, wrapped to its
// width. Leaves lighting and depth testing on and texturing off.
void drawOverlay(const std::vector<OverlayLine>& lines, int width, int height);
