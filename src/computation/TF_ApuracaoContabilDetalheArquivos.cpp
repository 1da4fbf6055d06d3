// The file actions of the "Fechamento" tab: output paths, the term of
// verification, exporting and storing generated files, and the hand-off to
// the ECD and ECF generators.
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <stdexcept>

#include "computation/AbaFechamento.h"
#include "computation/CaminhoArquivo.h"
#include "computation/Controles.h"
#include "computation/TF_ApuracaoContabilDetalhe.h"
#include "computation/services/ArquivoGerado.h"
#include "computation/services/OpcoesGeracao.h"
#include "framework/DBRadioGroup.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/TF_Mensagem.h"
#include "framework/WaitCursor.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/Sessions.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "sped/ecf/EcfGenerator.h"
#include "util/ArquivoGerado.h"
#include "util/OutputFile.h"
#include "util/Rotinas.h"

namespace computation {

namespace {

const char* const kTitulo = "Apuração Contábil";
const char* const kMsgCaminho = "É necessário informar o Caminho! Por favor, verifique!";

// Gives the path in the byte encoding the system uses for file names, so that routines taking a
// std::string open the same file Qt would. QFile::decodeName is the way back, used when the path
// of a kept file is shown.
std::string nomeLocal(const QString& caminho) {
    return QFile::encodeName(caminho).toStdString();
}

// While a file is written the window takes no input (no second run, no save,
// no closing) but keeps painting: the run processes its events.
class JanelaOcupada {
  public:
    // Switching off the direct children is enough, since Qt disables everything inside a disabled
    // widget. A child that was already off is not recorded and so stays off afterwards. `aviso` is
    // left on because the user cancels the run there.
    JanelaOcupada(QWidget* janela, QWidget* aviso, bool& ocupada) : ocupada_(ocupada) {
        ocupada_ = true;
        for (QWidget* w : janela->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != aviso && w->isEnabled()) {
                w->setEnabled(false);
                desligados_.push_back(w);
            }
    }
    // Runs on every way out of the scope, early returns and exceptions included, so the window
    // cannot stay locked after a failed run.
    ~JanelaOcupada() {
        for (auto& w : desligados_)
            if (w) w->setEnabled(true);
        ocupada_ = false;
    }
    // A copy would enable the widgets and clear the flag when it died, while the run was still
    // going.
    JanelaOcupada(const JanelaOcupada&) = delete;
    JanelaOcupada& operator=(const JanelaOcupada&) = delete;

  private:
    // The caller's own flag, not a copy: the button handlers test it to refuse a second run. It
    // must outlive this object.
    bool& ocupada_;
    // Events are processed during the run, so a child may be destroyed before the end. Its
    // QPointer then reads null and the destructor skips it.
    std::vector<QPointer<QWidget>> desligados_;
};

// The error box with the title of the computation window, for the refusals of the export and of
// the ECF generation.
void erroTitulado(const QString& texto) {
    framework::messageDlg(texto, framework::MsgType::Error, framework::mbOK, kTitulo);
}

}  // namespace

// Needs `fechamento` to be built already. The handlers let exceptions out (Abort and the cause of
// a failed ECF run are thrown on), and an exception must not leave a Qt slot, so each one is
// connected through `guarded`.
void TF_ApuracaoContabilDetalhe::ligaArquivos() {
    using framework::guarded;
    auto* f = fechamento;
    connect(f->btnCaminhoECD, &QToolButton::clicked, this,
            guarded([this] { btnCaminhoClick(fechamento->edtCaminhoECD, "ECD.txt"); }));
    connect(f->btnCaminhoECF, &QToolButton::clicked, this,
            guarded([this] { btnCaminhoClick(fechamento->edtCaminhoECF, "ECF.txt"); }));
    connect(f->btnGerarECD, &QPushButton::clicked, this, guarded([this] { btnGerarECDClick(); }));
    connect(f->btnGerarECF, &QPushButton::clicked, this, guarded([this] { btnGerarECFClick(); }));
    connect(f->btnExportarECD, &QPushButton::clicked, this,
            guarded([this] { btnExportarECDClick(); }));
    connect(f->btnExportarECF, &QPushButton::clicked, this,
            guarded([this] { btnExportarECFClick(); }));
    connect(f->btnAnexarTermo, &QToolButton::clicked, this,
            guarded([this] { btnAnexarTermoClick(); }));
    connect(f->btnExcluirTermo, &QToolButton::clicked, this,
            guarded([this] { btnExcluirTermoClick(); }));
    // Events of both path fields pass through this window's eventFilter before the fields see
    // them.
    f->edtCaminhoECD->installEventFilter(this);
    f->edtCaminhoECF->installEventFilter(this);
}

// Updates the row of the computation shown and returns the number of rows changed, 0 when it is
// not in the table. `sql` is the SET list alone and is joined into the statement as it stands, so
// it must be fixed text with values passed in `params`: "ECD_NOME_ARQUIVO_RTF = :NOME" becomes
// "UPDATE APURACAO_CONTABIL SET ECD_NOME_ARQUIVO_RTF = :NOME WHERE ID_APURACAO_CONTABIL = :ID".
int64_t TF_ApuracaoContabilDetalhe::atualizaApuracao(
    const std::string& sql, std::vector<std::pair<std::string, hostdb::Value>> params) {
    hostdb::Connection& db = lista_.Data_Base;
    // The name ID is taken by the WHERE clause, so a caller must not use it for a value of its
    // own.
    params.emplace_back("ID", apuracao_.value("ID_APURACAO_CONTABIL"));
    const std::string update =
        "UPDATE APURACAO_CONTABIL SET " + sql + " WHERE ID_APURACAO_CONTABIL = :ID";
    // If execute throws, commit is not reached and the scope ends the transaction without it.
    hostdb::TransactionScope t(db);
    int64_t linhas = db.execute(update, params);
    t.commit();
    return linhas;
}

// ---------------------------------------------------------------- paths

void TF_ApuracaoContabilDetalhe::btnCaminhoClick(QLineEdit* caminho, const QString& nome) {
    // An empty answer means no file was chosen, and the path already in the field is kept.
    QString escolhido = escolheArquivoTexto(nome);
    if (!escolhido.isEmpty()) caminho->setText(escolhido);
}

// ---------------------------------------------------------------- waiting window

void TF_ApuracaoContabilDetalhe::mostraMensagem(bool ativa, const QString& tipoArquivo) {
    if (ativa)
        F_Mensagem->mostra("Gerando arquivo " + tipoArquivo + "...");
    else
        F_Mensagem->esconde();
}

// Called from inside the ECF run with the count reached so far; false asks the caller to stop.
bool TF_ApuracaoContabilDetalhe::continuaGeracao(int64_t registros) {
    if (F_Mensagem->isVisible()) F_Mensagem->progresso(registros);
    // Must come before cancelado() is read: a click on cancel waits in the event queue until it is
    // processed here. It also lets the waiting window repaint.
    QApplication::processEvents();
    return !F_Mensagem->cancelado();
}

// ---------------------------------------------------------------- stored files

// `arquivo` is the run's own complete file (not yet under its final name);
// the stamp goes with it in one transaction.
void TF_ApuracaoContabilDetalhe::gravaArquivoGerado(const std::string& arquivo,
                                                    hostdb::StoredFileKind tipo) {
    hostdb::Connection& db = lista_.Data_Base;
    services::guardaArquivoGerado(db, apuracao_.value("ID_APURACAO_CONTABIL").asInt(), tipo,
                                  arquivo, util::UsuarioAtual(db));
}

// The stamp the store wrote, into the record shown, so that its next save
// keeps it.
void TF_ApuracaoContabilDetalhe::mostraCarimbo(const std::string& tipo) {
    // `tipo` is joined into the column names, so it must be one of the fixed suffixes: "ECD" reads
    // ULTIMA_DATA_GERACAO_ECD and USUARIO_ECD. The row is read from the table because the store
    // wrote the stamp there, past the record in memory.
    hostdb::Query q(lista_.Data_Base,
                    "SELECT ULTIMA_DATA_GERACAO_" + tipo + ", USUARIO_" + tipo +
                        " FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID");
    q.bind("ID", apuracao_.value("ID_APURACAO_CONTABIL")).open();
    // With no such row the record keeps the stamp it has.
    if (q.eof()) return;
    atribui(("ULTIMA_DATA_GERACAO_" + tipo).c_str(), q.field(0));
    atribui(("USUARIO_" + tipo).c_str(), q.field(1));
}

// The ECD counterpart of the store step that btnGerarECFClick hands to generateEcf.
void TF_ApuracaoContabilDetalhe::GravaArquivoECD(const std::string& arquivo) {
    gravaArquivoGerado(arquivo, hostdb::StoredFileKind::Ecd);
}

// Copies the stored file of one kind to the path in `caminho`. The path is checked first, then
// that the computation is closed; the final name is touched last, once the whole copy exists.
void TF_ApuracaoContabilDetalhe::exportaArquivo(QLineEdit* caminho, hostdb::StoredFileKind arquivo,
                                                const QString& tipo) {
    // A path of blanks alone counts as missing.
    if (caminho->text().trimmed().isEmpty()) {
        erroTitulado(kMsgCaminho);
        caminho->setFocus();
        return;
    }
    if (!ApuracaoFechada(apuracao_.value("ID_APURACAO_CONTABIL").asInt())) return;
    // The stored bytes as they are, in blocks: the copy must be the file that
    // was generated, whatever its size. Through the one routine for generated
    // files: a complete copy replaces the old file in one step, never the
    // database, never through a planted link.
    util::OutputFile destino(nomeLocal(caminho->text()), hostdb::databaseFiles(lista_.Data_Base));
    // The blocks go to a work file first. If nothing is stored or reading fails halfway, the
    // function leaves before install, and a file already at the chosen path stays as it was.
    auto copia = destino.newWorkFile();
    // The lambda is called with each block in turn, so the file is never held whole in memory
    // here. False means there is no stored file of this kind for the computation.
    if (!hostdb::readStoredFile(
            lista_.Data_Base, apuracao_.value("ID_APURACAO_CONTABIL").asInt(), arquivo,
            [&](const unsigned char* dados, size_t tamanho) { copia->write(dados, tamanho); })) {
        framework::messageDlg(
            "Não foi encontrado o arquivo gerado para a transmissão do SPED " + tipo + "!",
            framework::MsgType::Warning, framework::mbOK);
        return;
    }
    // Reached after the last block has been written, so a partial copy is never put under the
    // final name.
    destino.install(*copia);
    framework::messageDlg("Arquivo Exportado com sucesso!", framework::MsgType::Information,
                          framework::mbOK);
}

void TF_ApuracaoContabilDetalhe::btnExportarECDClick() {
    exportaArquivo(fechamento->edtCaminhoECD, hostdb::StoredFileKind::Ecd, "ECD");
}

void TF_ApuracaoContabilDetalhe::btnExportarECFClick() {
    // Clicks during the export are not taken; button and cursor come back
    // whatever the outcome.
    QPushButton* b = fechamento->btnExportarECF;
    b->setEnabled(false);
    framework::WaitCursor espera;
    // The destructor enables the button on exceptions too. Being declared after the wait cursor,
    // it is destroyed first: the button comes back, then the cursor.
    struct Reativa {
        QPushButton* b;
        ~Reativa() { b->setEnabled(true); }
    } reativa{b};
    exportaArquivo(fechamento->edtCaminhoECF, hostdb::StoredFileKind::Ecf, "ECF");
}

// ---------------------------------------------------------------- term of verification

void TF_ApuracaoContabilDetalhe::btnAnexarTermoClick() {
    // The handler posts and changes the record further down, so it does nothing outside an edit or
    // insert.
    if (!editando()) return;
    QString arquivo = framework::openFileDialog("Termo de Verificação", "RTF Files|*.rtf");
    if (arquivo.isEmpty()) return;
    try {
        // The document goes straight into the row, which a new computation
        // does not have until it is saved.
        if (apuracao_.state() == hostdb::DatasetState::Insert) salva();
        // The name without its folder goes into the record: "/docs/termo.rtf" is kept as
        // "termo.rtf".
        const std::string nome = QFileInfo(arquivo).fileName().toStdString();
        // The document and its name together.
        hostdb::storeFileFromPath(
            lista_.Data_Base, apuracao_.value("ID_APURACAO_CONTABIL").asInt(),
            hostdb::StoredFileKind::Termo, nomeLocal(arquivo), [&] {
                // Zero rows changed means the computation is not in the table. The throw travels
                // out through the store call to the handler below, and the text starts with a
                // blank because it is appended to that message.
                if (atualizaApuracao("ECD_NOME_ARQUIVO_RTF = :NOME", {{"NOME", nome}}) == 0)
                    throw std::runtime_error(" A apuração não foi encontrada.");
            });
        // The record is posted and taken up again through Altera before the name is set, so that
        // the name belongs to the new round of editing.
        apuracao_.post();
        Altera();
        // The table already has this name from the direct UPDATE. The record gets it as well,
        // otherwise its next save could write the old name back, and btnGerarECDClick, which reads
        // the name from the record, would miss it.
        apuracao_.setValue("ECD_NOME_ARQUIVO_RTF", nome);
    } catch (const hostdb::Abort&) {
        // Abort is passed on as it is, so that a deliberate stop is not reported as a failure to
        // attach the file.
        throw;
    } catch (const std::exception& e) {
        framework::messageDlg(
            QString("Ocorreu um erro ao anexar o arquivo. Por favor verifique.") + e.what(),
            framework::MsgType::Error, framework::mbOK);
    }
}

// Mirrors btnAnexarTermoClick: the document and its name are removed through one store call, then
// the record is brought in line with the table.
void TF_ApuracaoContabilDetalhe::btnExcluirTermoClick() {
    if (!editando()) return;
    try {
        hostdb::removeStoredFile(lista_.Data_Base, apuracao_.value("ID_APURACAO_CONTABIL").asInt(),
                                 hostdb::StoredFileKind::Termo,
                                 [&] { atualizaApuracao("ECD_NOME_ARQUIVO_RTF = NULL", {}); });
        apuracao_.post();
        Altera();
        // Null here matches the NULL just written by the UPDATE.
        apuracao_.setValue("ECD_NOME_ARQUIVO_RTF", hostdb::Value());
    } catch (const hostdb::Abort&) {
        throw;
    } catch (const std::exception& e) {
        framework::messageDlg(
            QString("Ocorreu um erro ao excluir o arquivo anexado. Por favor verifique.") +
                e.what(),
            framework::MsgType::Error, framework::mbOK);
    }
}

// ---------------------------------------------------------------- ECD

int64_t TF_ApuracaoContabilDetalhe::empresaSelecionada() const {
    // A closed query or one without a current row gives 0, which stands for no company selected.
    if (!lista_.Q_Empresa.isOpen() || !lista_.Q_Empresa.hasCurrent()) return 0;
    return lista_.Q_Empresa.value("codigo_empresa").asInt();
}

// Picks the dialog by exact text: "9.00" gives one, while "9" or an empty text gives null, which
// the caller must test. A further layout needs its own branch here.
std::unique_ptr<TF_ExportacaoECD_90> TF_ApuracaoContabilDetalhe::criaGeradorECD(
    const QString& versao) {
    if (versao == "9.00")
        return std::make_unique<TF_ExportacaoECD_90>(lista_.Data_Base, this, this);
    return nullptr;
}

void TF_ApuracaoContabilDetalhe::btnGerarECDClick() {
    // An ECF run processes events while it works; this keeps the ECD dialog from being opened on
    // top of it.
    if (gerando_) return;
    const hostdb::Value id = apuracao_.value("ID_APURACAO_CONTABIL");
    if (!ApuracaoFechada(id.asInt())) {
        framework::messageDlg(
            "Operação não permitida! Não existe apuração fechada no período informado.",
            framework::MsgType::Information, framework::mbOK);
        return;
    }
    QLineEdit* caminho = fechamento->edtCaminhoECD;
    if (caminho->text().trimmed().isEmpty()) {
        framework::messageDlg("Operação não permitida! Informar o caminho do arquivo ECD.",
                              framework::MsgType::Information, framework::mbOK);
        if (caminho->isEnabled() && caminho->isVisible()) caminho->setFocus();
        return;
    }
    // Purpose "1" is the substitute bookkeeping, which cannot go out without a term. The name in
    // the record is taken as the sign that a term is attached.
    if (apuracao_.value("ECD_FINALIDADE_ESCRITURACAO").asString() == "1" &&
        apuracao_.value("ECD_NOME_ARQUIVO_RTF").asString().empty()) {
        framework::messageDlg(
            "Operação não permitida!\rÉ necessário Informar o Termo de Verificação quando a "
            "Finalidade da Escrituração for Substituta.",
            framework::MsgType::Information, framework::mbOK);
        return;
    }

    const QString versao = fechamento->lblVersaoECD->text();
    std::unique_ptr<TF_ExportacaoECD_90> g = criaGeradorECD(versao);
    if (!g) {
        framework::messageDlg("Não há gerador do arquivo ECD para a versão de leiaute \"" + versao +
                                  "\" deste período.",
                              framework::MsgType::Information, framework::mbOK);
        return;
    }

    // A null date becomes an empty text, so the date field of the dialog stays blank.
    auto dmy = [this](const char* campo) {
        const hostdb::Value& v = apuracao_.value(campo);
        return v.isNull() ? QString() : QString::fromStdString(v.asDate().toDmy());
    };
    // From here on the dialog is filled from the computation and each filled field is locked, so
    // the file is made for the computation on screen and not for values changed in the dialog.
    g->vIdApuracaoContabil = id.asInt();
    g->setEmpresa(apuracao_.value("CODIGO_EMPRESA").asInt());
    g->cxDateEdit1->setText(dmy("DATA_INICIAL"));
    g->cxDateEdit2->setText(dmy("DATA_FINAL"));
    g->EditCaminho->setText(caminho->text());
    for (QWidget* w : std::initializer_list<QWidget*>{g->EditCaminho, g->SpeedButton2,
                                                      g->cxDateEdit1, g->cxDateEdit2})
        w->setEnabled(false);
    // Anything but a checked second option counts as 0, also when no option is checked.
    g->setFinalidade(fechamento->rdgFinalidadeECD->button(1)->isChecked() ? 1 : 0);
    g->rdgFinalidade->setEnabled(false);
    // The stored number is used directly as the position in the list, so the entries must keep
    // their order: 0 selects the first and 2 the third. Null gives -1, which selects nothing.
    const hostdb::Value& tipo = apuracao_.value("ECF_ECD_TIPO");
    g->CB_IndicadorTipoECD->setCurrentIndex(tipo.isNull() ? -1 : static_cast<int>(tipo.asInt()));
    g->CB_IndicadorTipoECD->setEnabled(false);
    pinta(g->CB_IndicadorTipoECD, corBotao());
    g->EdCodigoSCP->setText(QString::fromStdString(apuracao_.value("ECF_ECD_COD_SCP").asString()));
    // Read-only rather than disabled, so the text can still be selected and copied.
    g->EdCodigoSCP->setReadOnly(true);
    pinta(g->EdCodigoSCP, corBotao());
    g->edtHash->setText(
        QString::fromStdString(apuracao_.value("ECD_HASH_ESCRITU_SUBSTITUIDA").asString()));
    g->edtHash->setReadOnly(true);
    pinta(g->edtHash, corBotao());

    // Returns when the dialog is closed; the generation itself happens inside it.
    framework::execModal(g.get());
    // Has to be read before g.reset() destroys the dialog.
    const bool gerado = g->arquivoGerado();
    F_Mensagem->esconde();  // before the dialog it may stand over goes
    g.reset();

    // Only a run that wrote the file is recorded as a generation.
    if (gerado) mostraCarimbo("ECD");
    // Comes after the stamp has been put into the record; saving first would work with the stamp
    // of the previous generation.
    if (editando()) salva();
}

// ---------------------------------------------------------------- ECF

void TF_ApuracaoContabilDetalhe::btnGerarECFClick() {
    // The run below processes events, so this handler could be entered again while it is still
    // working. JanelaOcupada sets and clears the flag.
    if (gerando_) return;
    const hostdb::Value id = apuracao_.value("ID_APURACAO_CONTABIL");
    if (!ApuracaoFechada(id.asInt())) {
        erroTitulado("A Apuração Contábil precisa estar fechada para gerar o arquivo do SPED ECF!");
        return;
    }
    QLineEdit* caminho = fechamento->edtCaminhoECF;
    if (caminho->text().trimmed().isEmpty()) {
        erroTitulado(kMsgCaminho);
        caminho->setFocus();
        return;
    }
    // It is enough that one of the options is checked; which one it is does not matter here.
    bool escolhida = false;
    for (auto* r : fechamento->rbEcfFinalidade) escolhida = escolhida || r->isChecked();
    if (!escolhida) {
        erroTitulado(
            "É necessário escolher uma opção para o campo Retificadora! Por favor, verifique!");
        return;
    }
    // opcoesEcf is given the connection and the id but not the record, so what was just typed must
    // be in the database before it is called.
    if (editando()) salva();

    // The layout is asked again: the period may have changed since the label was shown.
    hostdb::Connection& db = lista_.Data_Base;
    sped::ecf::EcfOptions opcoes = services::opcoesEcf(db, id.asInt());
    opcoes.fileName = caminho->text().toStdString();
    // A reference into `opcoes`, valid as long as that object lives.
    const std::string& versao = opcoes.layout;
    // Held to the end of the function, so the window stays locked through the closing messages and
    // the last save as well. It comes before the waiting window is shown, which is left enabled
    // for its cancel button.
    JanelaOcupada ocupada(this, F_Mensagem, gerando_);
    mostraMensagem(true, QString("ECF"));

    // Tested before the generator is called, so an unsupported layout leaves no file behind.
    if (!sped::ecf::writesEcfLayout(versao)) {
        mostraMensagem(false, QString());
        framework::messageDlg("Não há gerador do arquivo ECF para a versão de leiaute \"" +
                                  QString::fromStdString(versao) + "\" deste período.",
                              framework::MsgType::Information, framework::mbOK);
        return;
    }
    sped::ecf::EcfResult r;
    try {
        r = sped::ecf::generateEcf(
            db, opcoes,
            [this](int64_t linhas) {
                // Throwing is how a callback stops the generator. The EcfError branch below tells
                // a stop from a failure by asking cancelado().
                if (!continuaGeracao(linhas)) throw GeracaoCancelada();
            },
            [this](const std::string& arquivo) {
                gravaArquivoGerado(arquivo, hostdb::StoredFileKind::Ecf);
            });
    } catch (const sped::ecf::EcfError& e) {
        // Not a generation: nothing stored, nothing stamped, the earlier
        // file in place; what was written is kept for diagnosis.
        mostraMensagem(false, QString());
        // Read after the waiting window was hidden, so hiding it must not clear the user's answer.
        if (F_Mensagem->cancelado()) {
            // A run the user stopped leaves nothing behind.
            if (!e.keptFile().empty()) std::filesystem::remove(e.keptFile());
            framework::messageDlg(kMsgCancelada.arg("ECF"), framework::MsgType::Information,
                                  framework::mbOK);
            return;
        }
        // An empty name means that nothing was kept, and then the cause alone is reported.
        if (!e.keptFile().empty())
            framework::messageDlg(
                "O arquivo incompleto foi mantido em " + QFile::decodeName(e.keptFile().c_str()),
                framework::MsgType::Information, framework::mbOK);
        // Hands the original error to the guard around the click. It must throw: if it returned,
        // control would reach the success message below.
        e.rethrowCause();
    } catch (...) {
        // Whatever else goes wrong, the waiting window is taken down before the error travels on;
        // otherwise it would stay over the message.
        mostraMensagem(false, QString());
        throw;
    }
    mostraMensagem(false, QString());
    // What the file lacks is told before the success.
    if (!r.notes.empty()) {
        // All notes go into one box with a blank line between them: "A" and "B" are shown as
        // "A\n\nB".
        QStringList linhas;
        for (const std::string& a : r.notes) linhas << QString::fromStdString(a);
        framework::messageDlg(linhas.join("\n\n"), framework::MsgType::Warning, framework::mbOK);
    }
    framework::informaArquivoGerado(QString::fromStdString(r.message), caminho->text());
    mostraCarimbo("ECF");
    if (editando()) salva();
}

}  // namespace computation
