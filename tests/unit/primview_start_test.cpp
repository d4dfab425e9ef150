// primview's command line, read before the display is opened.
#include "start_options.h"

#include <gtest/gtest.h>

namespace {

TEST(PrimviewStartOptions, HelpVersionShapeAndGlutOptionsAreToldApartAndABadWordIsNamed)
{
    struct Case {
        std::vector<std::string> args;
        StartAction action;
        // The shape stays empty unless the action is Run, even when a valid one came first, as in
        // "sphere -h" or "sphere cone".
        std::string shape;
        std::string error;
    };
    // The arguments come without the program's name, so an empty list is a plain start. -display
    // and -geometry take the next word as their value, which keeps ":3" from being read as a
    // shape. In the last row the escape byte, the newline and the backslash come back as visible
    // text, so a bad word cannot send control codes to the terminal.
    const std::vector<Case> cases = {
        {{}, StartAction::Run, "", ""},
        {{"sphere"}, StartAction::Run, "sphere", ""},
        {{"-display", ":3", "-sync", "cone", "-geometry", "10x10", "-iconic"}, StartAction::Run, "cone", ""},
        {{"-direct", "-indirect", "-gldebug"}, StartAction::Run, "", ""},
        {{"--help"}, StartAction::Help, "", ""},
        {{"sphere", "-h"}, StartAction::Help, "", ""},
        {{"--version"}, StartAction::Version, "", ""},
        {{"spere"}, StartAction::Error, "", "unknown shape 'spere' (primview --help lists them)"},
        {{"--radius"}, StartAction::Error, "", "unknown option '--radius' (primview --help tells how to use it)"},
        {{"sphere", "cone"}, StartAction::Error, "", "unexpected argument 'cone' after the shape 'sphere'"},
        {{"-display"}, StartAction::Error, "", "-display needs a value"},
        {{"a\x1b[2Jb\n\\"}, StartAction::Error, "", "unknown shape 'a\\x1b[2Jb\\n\\\\' (primview --help lists them)"},
    };
    for (const Case& c : cases) {
        const StartOptions o = parseStartOptions(c.args);
        EXPECT_EQ(o.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(o.shape, c.shape) << testing::PrintToString(c.args);
        EXPECT_EQ(o.error, c.error) << testing::PrintToString(c.args);
    }
    const std::string help = startHelp();
    // Only fragments are checked, so the help may be reworded around them.
    for (const char* word : {"Usage: primview", "--version", "sq-pinched-torus", "-display NAME", "Exit status"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

} // namespace
