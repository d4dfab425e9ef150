// primgen: writes a primitive or a viewer's start-up scene as a mesh file.
#include "command_line.h"

int main(int argc, char** argv) { return runPrimgen(std::vector<std::string>(argv + 1, argv + argc)); }
