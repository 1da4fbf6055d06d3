#pragma once
#include <string>
#include <string_view>

#include "util/Text.h"

namespace util {

// UTF-8 text to Windows-1252 bytes, the single-byte code page of the SPED
// files and of the hashed texts. Characters the code page cannot hold, and
// malformed UTF-8, become "?" so a line keeps its length in characters.
std::string toWindows1252(std::string_view utf8);
// The same, appended to `out` (no string of its own).
void appendWindows1252(std::string& out, std::string_view utf8);

// Windows-1252 bytes back to UTF-8 (bytes the code page leaves undefined
// become "?").
std::string fromWindows1252(std::string_view bytes);

// UTF-8 to UTF-16 code units (malformed sequences become U+FFFD), for file
// formats that store wide text.
std::u16string toUtf16(std::string_view utf8);

// Upper-case form of UTF-8 text for the letters of the Latin alphabets the
// code page holds (ç -> Ç, ã -> Ã, œ -> Œ); other characters are kept.
std::string upperLatin(std::string_view utf8);

// The first n characters of UTF-8 text (a field cut to its size in
// characters, not bytes, so no character is split).
std::string utf8Left(const std::string& utf8, size_t n);

}  // namespace util
