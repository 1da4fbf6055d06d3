#pragma once

namespace sped {

// The kind of exclusive mark a generation takes (hostdb::tryExclusive): one
// run of each file per computation at a time.
inline constexpr int kEcdGeneration = 1;
inline constexpr int kEcfGeneration = 2;

}  // namespace sped
