#pragma once
// Text from the user (a file name, an argument) as a message may show it: one
// line whatever it holds (catalog's escapedInput is this). Control characters become \n, \t, \r or \xNN, bytes
// that are not UTF-8 (and C1 controls) \xNN, and a backslash \\; printable
// UTF-8 stays as it is.

#include <string>
#include <string_view>

namespace prim {

std::string printable(std::string_view text);

// True if the text holds a control character (below 0x20, DEL or a C1 control).
bool hasControlCharacter(std::string_view text);

} // namespace prim
