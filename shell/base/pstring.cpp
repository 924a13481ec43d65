/*
 * Builds, copies and unpacks counted strings; the length byte alone decides how much is read.
 */
#include "shell/base/pstring.h"

#include <cstring>

namespace shell {

void TextCopy(const char* text, unsigned char* dest) {
    Str255 scratch;
    // A null text becomes an empty string.
    size_t n = text ? std::strlen(text) : 0;
    if (n > static_cast<size_t>(kPStringMax)) n = kPStringMax;
    scratch[0] = static_cast<unsigned char>(n);
    if (n) std::memcpy(scratch + 1, text, n);
    StrCopy(scratch, dest);
}

void StrCopy(const unsigned char* source, unsigned char* dest) {
    // memmove allows overlap; dest bytes past the copied characters stay untouched.
    std::memmove(dest, source, static_cast<size_t>(source[0]) + 1);
}

std::string PToString(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

}  // namespace shell
