/*
 * Mirrors a record set in a combo box, with item index equal to record number. A pick by the user
 * moves the cursor, and a listener on the record set brings cursor moves and reloads back to the
 * box. sincronizando_ marks the box's own updates, so they are not taken for picks.
 */
#include "framework/NavegadorCombo.h"

#include <QAbstractItemView>

#include "framework/Guard.h"

namespace framework {

NavegadorCombo::NavegadorCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, guarded([this](int i) {
                if (!ds_ || sincronizando_ || !ds_->isOpen()) return;
                if (i >= 0 && i < ds_->recordCount() && i != ds_->recNo()) ds_->moveTo(i);
            }));
}

NavegadorCombo::~NavegadorCombo() {
    desliga();
}

void NavegadorCombo::desliga() {
    if (ds_ && ouvinte_ && !vivo_.expired()) ds_->removeListener(ouvinte_);
    ouvinte_ = 0;
    vivo_.reset();
}

void NavegadorCombo::setRegistros(hostdb::Dataset* registros, const std::string& campoExibicao) {
    // Must come before ds_ changes, because the listener is removed from the record set ds_ still
    // points to.
    desliga();
    ds_ = registros;
    campo_ = campoExibicao;
    if (ds_) {
        // After this block only the listener holds the shared_ptr, so vivo_ expires when the
        // record set drops its listeners.
        auto vivo = std::make_shared<int>(0);
        vivo_ = vivo;
        ouvinte_ = ds_->addListener([this, vivo](hostdb::DataEvent e, const std::string&) {
            if (e == hostdb::DataEvent::Scrolled)
                segueCursor();
            else if (e != hostdb::DataEvent::StateChanged && e != hostdb::DataEvent::FieldChanged)
                recarrega();
        });
    }
    recarrega();
}

void NavegadorCombo::recarrega() {
    sincronizando_ = true;
    clear();
    if (ds_ && ds_->isOpen()) {
        int f = ds_->fieldIndex(campo_);
        // An unknown field still adds one blank item per row, which keeps index and record number
        // equal.
        for (int r = 0; r < ds_->recordCount(); ++r)
            addItem(f < 0 ? QString() : QString::fromStdString(ds_->valueAt(r, f).asString()));
        // Whole texts in the open list, also those wider than the box.
        int largura = 0;
        for (int i = 0; i < count(); ++i)
            largura = std::max(largura, fontMetrics().horizontalAdvance(itemText(i)));
        view()->setMinimumWidth(largura + 40);
    }
    sincronizando_ = false;
    segueCursor();
}

void NavegadorCombo::segueCursor() {
    sincronizando_ = true;
    setCurrentIndex(ds_ && ds_->isOpen() ? ds_->recNo() : -1);
    sincronizando_ = false;
}

}  // namespace framework
