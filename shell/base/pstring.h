// Counted strings: a length byte followed by up to 255 characters, 256 bytes in all.
// Every title, label and name of the shell and the model is held this way; the toolbox
// converts them to and from Qt strings at its boundary (bytes above 127 are Latin-1).
#pragma once

#include <string>

namespace shell {

inline constexpr int kPStringMax = 255;  // the length byte cannot say more
using Str255 = unsigned char[256];

// Converts a C string to a counted string in dest, keeping at most 255 characters.
void TextCopy(const char* text, unsigned char* dest);

// Copies the length byte and exactly that many characters of source to dest.
void StrCopy(const unsigned char* source, unsigned char* dest);

// The characters of a counted string as a std::string (no length byte).
std::string PToString(const unsigned char* p);

}  // namespace shell
