#pragma once
// primview's command line, read before any window or display is opened: help,
// the version, the shape to start on, or the one line that says what is wrong.
// GLUT's own options (-display NAME, -geometry WxH, -sync, -iconic, -direct,
// -indirect, -gldebug) are let through for glutInit.

#include <string>
#include <vector>

enum class StartAction { Run, Help, Version, Error };

struct StartOptions {
    StartAction action = StartAction::Run;
    std::string shape;  // Run: the shape to start on, or "" for the torus
    std::string error;  // Error: what is wrong, without the "primview: " prefix
};

// The arguments after the program name.
StartOptions parseStartOptions(const std::vector<std::string>& args);

// The text --help prints: usage, options and the shapes. A word named in an
// error is quoted as user input (prim::quotedInput: control characters escaped).
std::string startHelp();
