/*
 * Runs the module's life cycle: it builds the shared objects once, binds them to the host's
 * connection, opens the list window and tears everything down. DBSyncImpl and
 * ExApuracaoContabilImpl both call CarregaModulo first, which does nothing while there is no
 * QApplication or once loaded is set. LiberaModulo clears loaded, so a later call can load again.
 * They share the single ModuleObjects record that Modulo() returns.
 */
#include "module/ModuleObjects.h"

#include <QApplication>
#include <QLocale>

#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/ImprimeListagem.h"
#include "framework/LangDispatcher.h"
#include "framework/RotulosCampos.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_FiltroGlobal2.h"
#include "hostdb/Connection.h"
#include "hostdb/routines/PkgErro.h"
#include "module/ClockCheck.h"
#include "module/DataModuleLibrary.h"
#include "module/ListWindowFactory.h"
#include "module/SessionParameters.h"
#include "module/TF_Erro.h"
#include "module/TF_ProcessarContabilizacaoInconsistencia.h"
#include "util/Rotinas.h"

namespace module {

ModuleObjects& Modulo() {
    static ModuleObjects objects;
    return objects;
}

void CarregaModulo() {
    ModuleObjects& m = Modulo();
    if (m.loaded || !QApplication::instance()) return;
    m.Application = new QObject();
    m.Application->setObjectName("ApuracaoContabil");
    CriaPesquisas(m);
    m.F_Erro = new TF_Erro();
    m.F_Erro->MensagemErro = [](const std::string& texto) {
        // Columns are named as the windows label them.
        return framework::nomeiaCampos(
                   QString::fromStdString(hostdb::routines::PkgErro::MENSAGEM_ERRO(texto)))
            .toStdString();
    };
    // Data_Base() is called when the lambda runs, not here, since the data module is created
    // further down.
    m.F_Erro->ProcessaInconsistencias = [] { ProcessaInconsistencias(Data_Base()); };
    framework::instalaFiltroGlobal();
    framework::instalaImprimeListagem();
    m.DataModule_Library = new TDataModule_Library(m.Application);
    m.DataModule_Library->DataModuleCreate();
    // Dates without an explicit format are "dd/mm/yyyy" throughout the module.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m.loaded = true;
}

void LiberaModulo() {
    ModuleObjects& m = Modulo();
    if (!m.loaded) return;
    framework::resetApplicationExceptionHandler();
    framework::setFiltroGlobalFactory(nullptr);
    framework::TF_EntryGrid5::setImprimeListagem(nullptr);
    auto free = [](auto& ref) {
        auto* obj = ref.data();
        ref = nullptr;  // the reference is cleared before the object goes
        delete obj;
    };
    free(m.F_PesquisaGlobal);
    free(m.F_PesquisaGlobal2);
    free(m.F_PesquisaGlobal5);
    free(m.F_PesquisaGlobal5Report);
    free(m.F_Erro);
    // Also a child of Application; deleting it here takes it off the parent's list, so the parent
    // doesn't delete it again.
    free(m.DataModule_Library);
    delete m.Application;  // list windows it still owns go with it
    m.Application = nullptr;
    m.loaded = false;
}

void DBSyncImpl(void* handle) {
    CarregaModulo();
    ModuleObjects& m = Modulo();
    if (!m.loaded) throw std::runtime_error("DBSync chamado sem QApplication");
    // The handler holds a QPointer, which turns null when F_Erro is deleted, so a late exception
    // doesn't reach a dead object.
    QPointer<TF_Erro> erro = m.F_Erro;
    framework::setApplicationExceptionHandler([erro](std::exception_ptr e) {
        if (erro) erro->Translate(nullptr, e);
    });
    TDatabase& db = m.DataModule_Library->Database1;
    db.Close();
    auto* conn = static_cast<hostdb::Connection*>(handle);
    // Attaching doesn't run AfterConnect, so the host's session is used as it is, without
    // activating the role or setting the company here.
    db.Attach(conn);
    std::vector<std::string> params = LeParametrosSessao(*conn);
    db.Detach();
    db.Params = params;
    db.Attach(conn);
    framework::LangDispatcher::instance().setLanguage(ParametroInteiro(db.Params, "LANGUAGE", 1));
}

void ExApuracaoContabilImpl(bool modal) {
    CarregaModulo();
    ModuleObjects& m = Modulo();
    QWidget* w = CriaJanelaLista(m.Application);
    m.F_ApuracaoContabil = w;
    // A modeless window skips the clock check and stays alive under Application, its owner.
    if (!modal) {
        w->show();
        return;
    }
    // Deletes the modal window on every way out: the clock warning, the end of the dialog or an
    // exception from the date query.
    struct Free {
        QWidget* w;
        ~Free() { delete w; }
    } guard{w};
    hostdb::DateTime servidor = util::DataServidor(Data_Base());
    hostdb::DateTime local = m.RelogioLocal();
    if (!RelogiosCompativeis(servidor, local)) {
        framework::messageDlg(QString::fromUtf8(kMensagemRelogio), framework::MsgType::Warning,
                              framework::mbOK);
        return;
    }
    if (auto* dlg = qobject_cast<QDialog*>(w)) framework::execModal(dlg);
}

}  // namespace module
