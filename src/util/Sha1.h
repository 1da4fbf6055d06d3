#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

using Digesto = std::array<std::uint8_t, 20>;

// SHA-1 of the text as the files carry it: its Windows-1252 bytes.
Digesto Sha1Texto(std::string_view texto);

// The 20 bytes in order, two lower-case hexadecimal digits each.
std::string DigestoHex(const Digesto& digesto);

}  // namespace util
