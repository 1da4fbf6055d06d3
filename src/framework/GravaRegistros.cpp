/*
 * Posts open edits, applies the pending changes of several datasets in one transaction and then
 * clears their caches.
 */
#include "framework/GravaRegistros.h"

namespace framework {

void gravaRegistros(hostdb::Connection& db, const std::vector<hostdb::Dataset*>& registros) {
    // Posting comes before the transaction scope, so a row that fails to post stops the save
    // before any update is applied.
    for (hostdb::Dataset* d : registros)
        if (d && (d->state() == hostdb::DatasetState::Edit ||
                  d->state() == hostdb::DatasetState::Insert))
            d->post();
    // A caller's open transaction is joined, not ended.
    hostdb::TransactionScope t(db);
    for (hostdb::Dataset* d : registros)
        if (d && d->isOpen()) d->applyUpdates();
    t.commit();
    for (hostdb::Dataset* d : registros)
        if (d && d->isOpen()) d->commitUpdates();
}

}  // namespace framework
