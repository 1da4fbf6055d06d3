#pragma once
#include <stdexcept>

namespace sped {

// The kind of exclusive mark a generation takes (hostdb::tryExclusive): one
// run of each file per computation at a time.
inline constexpr int kEcdGeneration = 1;
inline constexpr int kEcfGeneration = 2;

// Thrown from a run's progress callback to stop it: the run ends as a
// cancellation, not as a failure, and leaves the last file and the stored
// copy alone.
struct Cancelled : std::runtime_error {
    Cancelled() : std::runtime_error("Geração cancelada pelo usuário.") {}
};

}  // namespace sped
