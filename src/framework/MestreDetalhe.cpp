#include "framework/MestreDetalhe.h"

#include <algorithm>

namespace framework {

MestreDetalhe::MestreDetalhe(hostdb::Dataset& mestre, hostdb::Dataset& detalhe, Ligacoes ligacoes)
    : mestre_(mestre), detalhe_(detalhe), ligacoes_(std::move(ligacoes)) {
    auto vivo = std::make_shared<int>(0);
    vivo_ = vivo;
    ouvinte_ = mestre_.addListener([this, vivo](hostdb::DataEvent e, const std::string&) {
        if (e == hostdb::DataEvent::Opened || e == hostdb::DataEvent::Scrolled ||
            e == hostdb::DataEvent::Closed || e == hostdb::DataEvent::RecordsChanged)
            reabre();
    });
    if (mestre_.isOpen()) reabre();
}

MestreDetalhe::~MestreDetalhe() {
    if (!vivo_.expired()) mestre_.removeListener(ouvinte_);
}

void MestreDetalhe::reabre() {
    const bool temRegistro = mestre_.isOpen() && mestre_.hasCurrent() && !mestre_.isEmpty() &&
                             mestre_.state() == hostdb::DatasetState::Browse;
    if (!temRegistro) {
        // A master being inserted has no key yet: its detail is empty.
        if (!mestre_.isOpen() || mestre_.state() != hostdb::DatasetState::Edit) {
            detalhe_.close();
            aberto_ = false;
        }
        return;
    }
    // Unsaved rows of the detail are never thrown away by a move of the
    // master: the detail stays as it is until they are saved or cancelled.
    if (aberto_ && detalhe_.isOpen() && detalhe_.updatesPending()) return;
    std::vector<hostdb::Value> chave;
    for (const auto& [campo, _] : ligacoes_) chave.push_back(mestre_.value(campo));
    // The same record again (a refresh of the master's grid) keeps the detail.
    if (aberto_ && detalhe_.isOpen() && chave.size() == chave_.size() &&
        std::equal(chave.begin(), chave.end(), chave_.begin(),
                   [](const hostdb::Value& a, const hostdb::Value& b) { return a.sameAs(b); }))
        return;
    detalhe_.close();
    for (size_t i = 0; i < ligacoes_.size(); ++i) detalhe_.setParam(ligacoes_[i].second, chave[i]);
    detalhe_.open();
    chave_ = std::move(chave);
    aberto_ = true;
    ++reaberturas_;
}

}  // namespace framework
