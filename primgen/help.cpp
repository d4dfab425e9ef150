// primgen's help texts, made from the shape, scene and format tables.
#include "command_line.h"

#include "field_text.h"

#include <algorithm>
#include <cstdio>

namespace prim {

namespace {

// One line for each entry of meshFormats(), for generalHelp to set into its text. The dot is added
// here, so an extension must come without one. snprintf cuts what does not fit, the newline first,
// so a whole line has to stay below 256 characters.
std::string formatLines()
{
    std::string s;
    char line[256];
    for (const FormatInfo& f : meshFormats()) {
        std::snprintf(line, sizeof line, "  .%-5s %s\n", f.extension, f.help);
        s += line;
    }
    return s;
}

} // namespace

std::string generalHelp()
{
    // The vertex limit and the lists of formats and shapes are read from the tables, so they
    // follow a change there; the rest of the text has to be changed by hand.
    return "Usage: primgen SHAPE [OPTIONS] [--as-drawn] -o FILE\n"
           "       primgen scene VIEWER [--as-drawn] -o FILE\n"
           "       primgen info SHAPE [OPTIONS] | primgen info scene VIEWER\n"
           "       primgen list\n"
           "       primgen SHAPE --help | primgen scene --help | primgen info --help | primgen --help |\n"
           "       primgen --version\n"
           "\n"
           "Writes a primitive, or one of the viewers' start-up scenes, as a mesh file. By\n"
           "default each object is a solid: one welded surface, closed, manifold and facing\n"
           "outward where the shape is closed (for printing, slicers and mesh tools), welded\n"
           "and consistently wound where it is open. --as-drawn writes the floats the viewers\n"
           "send to OpenGL for the same call instead, bit for bit, every batch as GL draws it\n"
           "(for comparing with the viewers). primgen info reports on either, per object.\n"
           "\n"
           "The format follows FILE's extension:\n" +
           formatLines() +
           "-o - writes OBJ to standard output, without materials. primgen writes nothing\n"
           "but FILE (and, for OBJ, its .mtl and PNGs), each replaced only whole.\n"
           "\n"
           "Shapes (primgen SHAPE --help gives each one's options, defaults and ranges):\n" +
           shapeList() +
           "\n"
           "A shape may make at most " + std::to_string(maxVertices) + " vertices.\n"
           "Exit status: 0 written, 1 the file could not be written, 2 a wrong command line.\n";
}

std::string listHelp()
{
    return "Usage: primgen list\n"
           "Lists the shapes primgen makes, one a line with what it is, and the scenes.\n"
           "primgen SHAPE --help gives a shape's options.\n";
}

std::string shapeList()
{
    std::string s;
    char line[256];
    for (const ShapeInfo& shape : shapeCatalog()) {
        std::snprintf(line, sizeof line, "  %-20s %s\n", shape.name, shape.summary.c_str());
        s += line;
    }
    // This line is written by hand and not read from the catalogue. Its spaces put the text after
    // 2 + 20 + 1 = 23 characters, as the format above does, so a change of the 20 has to be made
    // here too.
    s += "  scene VIEWER         a viewer's start-up scene (primgen scene --help)\n";
    return s;
}

namespace {

// Text in lines of at most 80 columns, broken at spaces.
std::string wrapped(const std::string& text)
{
    // Only spaces split the text, so a newline inside it would be counted as part of a word. Empty
    // text still gives one newline.
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        // For the last word find gives npos, which min turns into the text's length. In "ab cd"
        // the first word ends at 2 and the next starts at 3; its end becomes 5 and at becomes 6,
        // which stops the loop.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        // The 1 is the space before the word: 74 characters and a word of 5 make 80 and stay
        // together, a word of 6 makes 81 and starts a new line. A word longer than 80 gets its own
        // line uncut, and the test for an empty line keeps a blank one from going out before it.
        if (!line.empty() && line.size() + 1 + word.size() > 80) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return out + line + "\n";
}


// Each field of the table, with its default and range.
std::string fieldLines(const ShapeInfo& shape)
{
    std::string s;
    char line[512];
    for (const Field& f : shape.fields) {
        const std::string flag = "--" + std::string(f.name) + " " + fieldMetavar(f);
        // The help text starts after 2 + 28 + 1 = 31 characters, and the default and range stand
        // two further in, below it. A flag longer than 28 is not cut but pushes its help to the
        // right. The strings behind c_str() are temporaries that live until snprintf has returned.
        std::snprintf(line, sizeof line, "  %-28s %s\n  %-28s   default %s; %s\n", flag.c_str(), f.help, "",
                      defaultText(f).c_str(), rangeText(f).c_str());
        s += line;
    }
    return s;
}

} // namespace

std::string shapeHelp(const ShapeInfo& shape)
{
    // The full stop after the summary is added here, so the catalogue's text must not bring its
    // own.
    std::string s = "Usage: primgen " + std::string(shape.name) + " [OPTIONS] -o FILE\n" + shape.summary +
                    ".\n\nOptions:\n" + fieldLines(shape);
    // These descriptions are aligned by hand to the 31 characters that fieldLines leaves.
    s += "  -o, --output FILE            the file to write (" + formatExtensions() +
         "; - for OBJ\n"
         "                               on standard output)\n"
         "  --as-drawn                   the GL stream as sent, not the solid\n"
         "  --unit mm|cm|in              one unit's length in a .3mf file (mm if not given)\n"
         "  --up y|z                     the up axis of a .stl or .ply file (z if not given: the\n"
         "                               shape's y turned to z, as slicers and Blender stand it)\n"
         "  -h, --help                   this help\n"
         "Options take --name VALUE or --name=VALUE. The largest counts above hold with the\n"
         "other counts at their least: a shape may make at most " +
         std::to_string(maxVertices) + " vertices.\n";
    // Only a shape with a text field gets the part on expressions. The prose is wrapped when it is
    // made because parametricSyntax is set into it; the sample commands are added outside wrapped,
    // which would join words across their line ends.
    if (std::any_of(shape.fields.begin(), shape.fields.end(), [](const Field& f) { return f.kind == FieldKind::Text; }))
        s += "\n" + wrapped(std::string("Expressions (parsed by muparser, never run as code) take ") + parametricSyntax +
                            ". Each is one value (no assignment, no list). One that does not parse is refused with "
                            "where its fault is, a point that is NaN or "
                            "infinite with its (u, v), edges joined or a pole whose points do not meet with where; "
                            "nothing is written. --poles makes u's ends points, not joined. With every edge "
                            "joined (or a pole) and no twisted join the surface is a solid, turned to face "
                            "outward.") +
             "\nA Klein bottle:\n"
             "  primgen parametric --x '(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*cos(u)' \\\n"
             "    --y '(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*sin(u)' \\\n"
             "    --z 'sin(u/2)*sin(v) + cos(u/2)*sin(2*v)' --u-join twisted -o klein.obj\n"
             "A sphere by its poles:\n"
             "  primgen parametric --x 'sin(u)*cos(v)' --y 'cos(u)' --z 'sin(u)*sin(v)' \\\n"
             "    --u-range 0,3.14159265 --u-join none --poles both -o sphere.stl\n";
    return s;
}

std::string sceneHelp()
{
    // The placement options go through the same fieldLines as a shape's, so both helps show
    // defaults and ranges alike. Its text ends in a newline, so the one before "Viewers:" makes a
    // blank line.
    std::string s = "Usage: primgen scene VIEWER [PLACEMENT] [--as-drawn] [--unit mm|cm|in] -o FILE\n"
                    "Writes the viewer's start-up scene in world coordinates (drag angles 0): each\n"
                    "instance placed by its transformations as its own named object, its diffuse\n"
                    "colour as a material (OBJ, glTF, 3MF) or as vertex colours (PLY). Each object is a\n"
                    "solid, its faces without area after placement dropped and an object left with\n"
                    "none left out; --as-drawn writes every instance as GL draws it. --unit gives one\n"
                    "unit's length in a .3mf file: mm (if not given), cm or in. The placement options\n"
                    "place the whole scene as one (--fit by the whole scene's extent):\n" +
                    fieldLines(scenePlacement()) + "\nViewers:\n";
    char line[256];
    for (const SceneInfo& scene : sceneCatalog()) {
        std::snprintf(line, sizeof line, "  %-14s %s\n", scene.name, scene.summary);
        s += line;
    }
    return s;
}

} // namespace prim
