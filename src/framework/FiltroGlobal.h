#pragma once
#include <functional>
#include <memory>

#include "hostdb/Dataset.h"

namespace framework {

class TF_EntryGrid5;

// What the list's filter button needs from the filter dialog: its criteria
// rows and its filter run over the list's query (true when ended with OK).
class FiltroGlobal {
  public:
    virtual ~FiltroGlobal() = default;
    virtual hostdb::Dataset& Q_Criterio() = 0;
    virtual bool Filtra(hostdb::Dataset& mainTable) = 0;
};

// Installed by the filter dialog; while empty the filter button does nothing.
using FiltroGlobalFactory = std::function<std::unique_ptr<FiltroGlobal>(TF_EntryGrid5& owner)>;
void setFiltroGlobalFactory(FiltroGlobalFactory factory);
const FiltroGlobalFactory& filtroGlobalFactory();

// Replaces the rows of target with copies of the rows of source, column by position.
void copiaCriterios(hostdb::Dataset& source, hostdb::Dataset& target);

}  // namespace framework
