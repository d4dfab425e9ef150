// The floor of a C++ program's start: one line through iostream, so that the
// C++ runtime (libstdc++) is loaded and started as in any C++ program.
#include <iostream>

int main() { std::cout << "minimal\n"; }
