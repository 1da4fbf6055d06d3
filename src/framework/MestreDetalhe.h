#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostdb/Dataset.h"

namespace framework {

// Keeps a detail record set on its master's current record: whenever the
// master opens, scrolls or closes, the detail is closed, given the master's
// key fields as its parameters and reopened (left closed while the master
// has no current record). A detail with unsaved changes is left as it is
// until they are saved or cancelled. The link ends with the object.
class MestreDetalhe {
  public:
    // Pairs of (master field, detail parameter).
    using Ligacoes = std::vector<std::pair<std::string, std::string>>;
    MestreDetalhe(hostdb::Dataset& mestre, hostdb::Dataset& detalhe, Ligacoes ligacoes);
    ~MestreDetalhe();
    MestreDetalhe(const MestreDetalhe&) = delete;
    MestreDetalhe& operator=(const MestreDetalhe&) = delete;

    // Reopens the detail for the master's current record now.
    void reabre();
    // How many times the detail was reopened (tests).
    int reaberturas() const { return reaberturas_; }

  private:
    hostdb::Dataset& mestre_;
    hostdb::Dataset& detalhe_;
    Ligacoes ligacoes_;
    int ouvinte_ = 0;
    std::weak_ptr<int> vivo_;  // expires with the master's listeners
    int reaberturas_ = 0;
    std::vector<hostdb::Value> chave_;
    bool aberto_ = false;
};

}  // namespace framework
