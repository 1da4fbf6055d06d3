#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hostdb/Connection.h"

namespace computation::services {

// The branches of a company's book before the user changes them.
struct FiliaisEmpresa {
    // The company's active affiliate links and its own active branches, with
    // the head office as code 0, in code order, each code once.
    std::vector<int64_t> codigos;
    // The company is itself another's affiliate: its book covers only its
    // links, and the user cannot change them.
    bool coligada = false;
    // The branch lines of the ECD: every code, or for an affiliate its links
    // only (no head office).
    std::vector<std::string> linhas() const;
};

FiliaisEmpresa filiaisPadrao(hostdb::Connection& c, int64_t empresa);

}  // namespace computation::services
