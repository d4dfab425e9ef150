/*
 * Makes text fit for one line of a message by copying well-formed printable UTF-8 and escaping the
 * rest. printable asks printableSequence at each position how many bytes it may copy;
 * hasControlCharacter is a separate scan that changes nothing.
 */
#include "printable.h"

#include <cstdio>

namespace prim {

namespace {

// The length of the UTF-8 sequence at `at` if it is a well-formed printable
// one, else 0. C1 controls (U+0080 to U+009F) count as not printable.
std::size_t printableSequence(std::string_view s, std::size_t at)
{
    const unsigned char c = static_cast<unsigned char>(s[at]);
    if (c >= 0x20 && c < 0x7f)
        return 1;
    // The lead byte sets the length and the code's top bits: C3 A9 starts with 3, then 3 << 6 |
    // 0x29 gives U+00E9.
    std::size_t n = 0;
    unsigned int code = 0;
    if (c >= 0xc2 && c <= 0xdf)
        n = 2, code = c & 0x1fu;
    else if (c >= 0xe0 && c <= 0xef)
        n = 3, code = c & 0x0fu;
    else if (c >= 0xf0 && c <= 0xf4)
        n = 4, code = c & 0x07u;
    else
        return 0;
    if (at + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; k++) {
        const unsigned char d = static_cast<unsigned char>(s[at + k]);
        if ((d & 0xc0u) != 0x80u)
            return 0;
        code = code << 6 | (d & 0x3fu);
    }
    // The smallest code that needs n bytes, indexed by n. E0 80 AF decodes to 0x2F, below 0x800,
    // so this overlong form is refused, as are surrogates.
    const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code <= 0x9f)
        return 0;
    return n;
}

} // namespace

std::string printable(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        const char c = text[k];
        // Doubled so that a backslash and an n in the text cannot be mistaken for an escaped
        // newline.
        if (c == '\\') {
            s += "\\\\";
            k++;
            continue;
        }
        const std::size_t n = printableSequence(text, k);
        if (n > 0) {
            s.append(text.substr(k, n));
            k += n;
            continue;
        }
        if (c == '\n')
            s += "\\n";
        else if (c == '\t')
            s += "\\t";
        else if (c == '\r')
            s += "\\r";
        else {
            // Room for the backslash, x, two digits and the terminating null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            s += hex;
        }
        // Only one byte is passed over, so a sequence cut short is escaped byte by byte: E2 82 at
        // the end becomes \xe2\x82.
        k++;
    }
    return s;
}

// Malformed UTF-8 alone does not count here: a lone FF gives false, though printable escapes it.
bool hasControlCharacter(std::string_view text)
{
    for (std::size_t k = 0; k < text.size(); k++) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c < 0x20 || c == 0x7f)
            return true;
        // U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
        if (c == 0xc2 && k + 1 < text.size()) {
            const unsigned char d = static_cast<unsigned char>(text[k + 1]);
            if (d >= 0x80 && d <= 0x9f)
                return true;
        }
    }
    return false;
}

} // namespace prim
