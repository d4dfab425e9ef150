/*
 * Turns primview's arguments into a StartOptions and builds the help text. parseStartOptions walks
 * the arguments once from the left; help, version or the first wrong argument returns at once, so
 * nothing after it is looked at. GLUT's options are stepped over and leave no trace in the result.
 * Errors come back as text in the result, and nothing is printed here.
 */
#include "start_options.h"

#include "field_text.h"
#include "shape_catalog.h"

namespace {

// GLUT's options that take a value, and those that do not.
bool glutOptionWithValue(const std::string& a) { return a == "-display" || a == "-geometry"; }
bool glutFlag(const std::string& a)
{
    return a == "-sync" || a == "-iconic" || a == "-direct" || a == "-indirect" || a == "-gldebug";
}

StartOptions refused(std::string why)
{
    StartOptions o;
    o.action = StartAction::Error;
    o.error = std::move(why);
    return o;
}

} // namespace

StartOptions parseStartOptions(const std::vector<std::string>& args)
{
    StartOptions o;
    for (std::size_t k = 0; k < args.size(); k++) {
        const std::string& a = args[k];
        if (a == "--help" || a == "-h")
            return StartOptions{StartAction::Help, "", ""};
        if (a == "--version")
            return StartOptions{StartAction::Version, "", ""};
        if (glutOptionWithValue(a)) {
            // Steps onto the value, which is not examined: in "-display --help" the second word is
            // the display's name. With "-geometry" last, k reaches args.size() and the option is
            // refused.
            if (++k == args.size())
                return refused(a + " needs a value");
            continue;
        }
        if (glutFlag(a))
            continue;
        if (!a.empty() && a[0] == '-')
            return refused("unknown option " + prim::quotedInput(a) + " (primview --help tells how to use it)");
        if (!o.shape.empty())
            return refused("unexpected argument " + prim::quotedInput(a) + " after the shape " + prim::quotedInput(o.shape));
        if (!prim::findShape(a))
            return refused("unknown shape " + prim::quotedInput(a) + " (primview --help lists them)");
        o.shape = a;
    }
    return o;
}

std::string startHelp()
{
    std::string shapes;
    std::size_t column = 2;
    for (const prim::ShapeInfo& s : prim::shapeCatalog()) {
        const std::string name = s.name;
        // The 1 is the space before the name. At column 70 a name of 7 letters just fits (78), and
        // one of 8 goes to a new line.
        if (column + name.size() + 1 > 78) {
            shapes += "\n ";
            column = 2;
        }
        shapes += " " + name;
        column += name.size() + 1;
    }
    return "Usage: primview [GLUT OPTIONS] [SHAPE]\n"
           "       primview --help | primview --version\n"
           "\n"
           "Shows one primitive at a time in a window and edits every parameter live;\n"
           "the keys are in the overlay (h) and in man primview.\n"
           "\n"
           "SHAPE is the shape shown first (a torus when none is given), one of:\n" +
           shapes +
           "\n"
           "\n"
           "GLUT's options: -display NAME, -geometry WxH, -sync, -iconic, -direct,\n"
           "-indirect, -gldebug.\n"
           "\n"
           "Exit status: 0 after q or the menu's Quit, --help or --version; 2 for a wrong\n"
           "command line; 1 when the display cannot be opened.\n";
}
