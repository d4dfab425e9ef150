#pragma once
// Small text helpers of the bench suite.

#include <string>
#include <vector>

std::vector<std::string> splitTabs(const std::string& line);
std::string fixed(double x, int digits);
std::string ms(double seconds);          // "1.234 ms"
std::string mib(double kiB);             // "83.6 MiB"
std::string times(double ratio);         // "1.004×"
std::string gnuplotQuoted(const std::string& text);  // in single quotes, a quote written twice
