/*
 * Turns the explorer's state into coloured text lines and draws them over the picture.
 * overlayLines decides what is said, wrapLines folds lines to a number of columns, and drawOverlay
 * works that number out from the window's width, calls wrapLines and draws the result. The first
 * two handle plain values and make no GL calls; drawOverlay needs a current GL context.
 */
#include "overlay.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstdio>

std::vector<OverlayLine> overlayLines(const OverlayInfo& info)
{
    std::vector<OverlayLine> out;
    out.push_back({"Shape: " + info.shape, false, false});
    if (info.help) {
        for (const std::string& line : helpLines())
            out.push_back({line, false, false});
    } else {
        // params is read in this branch alone, so it must point to a state whenever help is off.
        const ParamState& p = *info.params;
        for (std::size_t first : paramStarts(p)) {
            const ParamRow& row = p.rows[first];
            // selected counts rows, not parameters: for three components starting at row 4, any of
            // 4, 5 and 6 marks this line.
            const bool selected = p.selected >= first && p.selected < first + row.components;
            std::string line = (selected ? "> " : "  ") + row.name + " = ";
            const bool typing = selected && info.editText;
            // With a comma in it, the typed text is shown in place of all the components; without
            // one, the loop below puts it at the selected component, as in "0, [1.5_]".
            if (typing && (row.components == 1 || info.editText->find(',') != std::string::npos)) {
                line += "[" + *info.editText + "_]";
            } else if (!row.choices.empty() || row.text) {
                line += paramText(p, first);
            } else {
                for (int c = 0; c < row.components; c++) {
                    const std::string v = compactNumber(p.rows[first + c], p.values[first + c]);
                    const bool mark = selected && row.components > 1 && p.selected == first + c;
                    const std::string shown = mark && typing ? "[" + *info.editText + "_]" : mark ? "[" + v + "]" : v;
                    line += (c ? ", " : "") + shown;
                }
            }
            out.push_back({line, selected, false});
        }
        char counts[128];
        std::snprintf(counts, sizeof counts, "%zu vertices, %zu triangles", info.vertices, info.triangles);
        out.push_back({counts, false, false});
        if (!info.building.empty())
            out.push_back({info.building, true, false});
        char frame[64];
        std::snprintf(frame, sizeof frame, "frame %.2f ms", info.frameMilliseconds);
        out.push_back({frame, false, false});
        out.push_back({info.editText ? "Enter: apply    Escape: cancel" : "h: keys", false, false});
    }
    if (!info.message.empty())
        out.push_back({info.message, false, info.messageIsWarning});
    return out;
}

const std::vector<std::string>& helpLines()
{
    static const std::vector<std::string> lines = {
        "up/down, Tab/Shift-Tab: select a parameter",
        "left/right: change it by one step (Shift: ten)",
        "Enter: type its value, Enter to apply, Escape to cancel",
        "left drag: turn    wheel, +/-: zoom    r: reset view",
        "e: export    s: screenshot    o: overlay on/off",
        "right button: menu (shape, style, lighting, texture,",
        "  draw path, export format, screenshot, quit)",
        "h: back to the parameters    q: quit",
    };
    return lines;
}

std::vector<OverlayLine> wrapLines(const std::vector<OverlayLine>& lines, std::size_t columns)
{
    // With zero columns the loop below would cut nothing off and never end.
    if (columns == 0)
        columns = 1;
    std::vector<OverlayLine> out;
    for (const OverlayLine& line : lines) {
        std::string rest = line.text;
        while (rest.size() > columns) {
            // The search includes the character just past the width, so a part may fill it
            // exactly: "ab cdef" in 2 columns gives "ab", "cd", "ef".
            std::size_t cut = rest.rfind(' ', columns);
            // A space at index 0 would give an empty part, so it counts as none and the cut falls
            // at the full width.
            const bool atSpace = cut != std::string::npos && cut > 0;
            if (!atSpace)
                cut = columns;
            out.push_back({rest.substr(0, cut), line.highlighted, line.warning});
            rest.erase(0, atSpace ? cut + 1 : cut);
        }
        out.push_back({rest, line.highlighted, line.warning});
    }
    return out;
}

void drawOverlay(const std::vector<OverlayLine>& unwrapped, int width, int height)
{
    const int margin = 8, charWidth = 9;  // GLUT's 9 by 15 font
    // A window 800 wide gives (800 - 16) / 9 = 87 columns. The minimum of 1 keeps a narrow
    // window's negative result from becoming a huge unsigned count.
    const std::vector<OverlayLine> lines =
        wrapLines(unwrapped, std::size_t(std::max(1, (width - 2 * margin) / charWidth)));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel from the bottom left, so the raster positions below are in pixels.
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const int lineHeight = 15;
    int y = height - lineHeight - 4;
    for (const OverlayLine& line : lines) {
        if (line.warning)
            glColor3f(1.0f, 0.4f, 0.3f);
        else if (line.highlighted)
            glColor3f(1.0f, 1.0f, 0.3f);
        else
            glColor3f(0.85f, 0.85f, 0.85f);
        // The raster position takes the current colour when it is set, so glColor3f has to come
        // first.
        glRasterPos2i(margin, y);
        for (char c : line.text)
            glutBitmapCharacter(GLUT_BITMAP_9_BY_15, static_cast<unsigned char>(c));
        y -= lineHeight;
    }
    // The modelview matrix is still the current one, so it is popped before the projection.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
