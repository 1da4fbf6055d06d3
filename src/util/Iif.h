#pragma once
#include <type_traits>
#include <utility>

namespace util {

// The expression form of if/else for call sites that read better inline
// (Iif(ascendente, "DESC", "ASC")). The second value converts to the first's type.
template <typename T>
T Iif(bool condicao, T seVerdadeiro, std::type_identity_t<T> seFalso) {
    return condicao ? std::move(seVerdadeiro) : std::move(seFalso);
}

}  // namespace util
