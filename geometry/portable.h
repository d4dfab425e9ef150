#pragma once
// What the library takes from the C++ library and the system where they have it,
// and does itself where they do not (the web build: Emscripten's libc++ 13 and
// musl). Each choice is made by a feature test; the fallbacks are always
// compiled, so the native tests check them against the library's own.

#include <charconv>
#include <cstddef>
#include <version>

namespace prim {

// Whether this build can start threads: not a WebAssembly module built without
// pthreads, where a thread's start aborts.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool haveThreads = false;
#else
inline constexpr bool haveThreads = true;
#endif

// Stores a byte that other threads may store at the same time (with the same value).
inline void storeRelaxed(unsigned char& x, unsigned char value) { __atomic_store_n(&x, value, __ATOMIC_RELAXED); }

// The shortest text that reads back as the same number, as std::to_chars without
// a format writes it (fixed or exponent form, whichever is shorter, fixed on a
// tie) or, with `fixed`, as std::to_chars(..., std::chars_format::fixed). At most
// `last - first` characters; the end of the text written, or null when it does not fit.
char* shortestTextFallback(char* first, char* last, float value, bool fixed = false);
char* shortestTextFallback(char* first, char* last, double value, bool fixed = false);
// A double read as std::from_chars reads one (general format, no leading blank or '+').
std::from_chars_result readDoubleFallback(const char* first, const char* last, double& value);

#if defined(__cpp_lib_to_chars)
inline char* shortestText(char* first, char* last, float value) { return std::to_chars(first, last, value).ptr; }
inline char* shortestText(char* first, char* last, double value) { return std::to_chars(first, last, value).ptr; }
inline char* shortestFixedText(char* first, char* last, float value)
{
    return std::to_chars(first, last, value, std::chars_format::fixed).ptr;
}
inline char* shortestFixedText(char* first, char* last, double value)
{
    return std::to_chars(first, last, value, std::chars_format::fixed).ptr;
}
inline std::from_chars_result readDouble(const char* first, const char* last, double& value)
{
    return std::from_chars(first, last, value);
}
#else
inline char* shortestText(char* first, char* last, float value) { return shortestTextFallback(first, last, value); }
inline char* shortestText(char* first, char* last, double value) { return shortestTextFallback(first, last, value); }
inline char* shortestFixedText(char* first, char* last, float value)
{
    return shortestTextFallback(first, last, value, true);
}
inline char* shortestFixedText(char* first, char* last, double value)
{
    return shortestTextFallback(first, last, value, true);
}
inline std::from_chars_result readDouble(const char* first, const char* last, double& value)
{
    return readDoubleFallback(first, last, value);
}
#endif

} // namespace prim
