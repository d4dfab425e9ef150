/*
 * Splits the benches' output lines into fields and formats numbers and gnuplot strings for the
 * report and plots.
 */
#include "suite_text.h"

#include <cstdio>
#include <sstream>

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string field;
    // An empty field between two tabs is kept, but one after a last tab is not: "a\t\tb" gives
    // three fields, "a\t" one.
    while (std::getline(s, field, '\t'))
        out.push_back(field);
    return out;
}

std::string fixed(double x, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, x);
    return buf;
}

std::string ms(double seconds) { return fixed(seconds * 1e3, 3) + " ms"; }
std::string mib(double kiB) { return fixed(kiB / 1024.0, 1) + " MiB"; }
std::string times(double ratio) { return fixed(ratio, 3) + "×"; }

std::string gnuplotQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}
