/*
 * Shows the accounting inconsistencies held in a database table in a grid with a row count, and
 * prints them as a report. One dataset feeds the grid, the footer and Relatorio(), so they agree
 * on the rows. ProcessaInconsistencias() drives the whole cycle: it has the database record the
 * inconsistencies, opens the window only if there are rows, and clears the table afterwards.
 */
#include "module/TF_ProcessarContabilizacaoInconsistencia.h"

#include <QLabel>
#include <QLocale>

#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/DisplayFormat.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/TF_Listagem5.h"
#include "framework/TF_Preview.h"
#include "framework/ToolBarPanel.h"
#include "hostdb/routines/PkgInconsistenciaContabil.h"
#include "util/Rotinas.h"

namespace module {

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(
    hostdb::Connection& db, QWidget* parent)
    : TF_Single_Form5(parent), db_(db) {
    setObjectName("F_ProcessarContabilizacaoInconsistencia");
    setWindowTitle("Inconsistências Contábeis");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 500);
    B_Imprime = Panel_ToolBar->addButton("B_Imprime", "&Imprime", "Imprimir o relatório");
    connect(B_Imprime, &QToolButton::clicked, this,
            framework::guarded([this] { B_ImprimeClick(); }));

    // The description is selected twice: DESCRICAO, cut to 250 characters, is for the grid, and
    // the full DESCRICAO_ERRO is for the report.
    Q_Inconsistencia = std::make_unique<hostdb::Dataset>(
        db_,
        "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO,\n"
        "       SUBSTR(DESCRICAO_ERRO, 1, 250) DESCRICAO\n"
        "  FROM INCONSISTENCIA_CONTABILIZACAO\n"
        " ORDER BY DATA, ESPECIE");
    cxGrid1 = new framework::DBGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setReadOnly(true);
    cxGrid1->setDataset(Q_Inconsistencia.get());
    cxGrid1->setColumns({{"CODIGO_EMPRESA", "Empresa", "", false, 0},
                         {"DATA", "Data", "", false, 0},
                         {"CHAVE", "Chave", "", false, 0},
                         {"ESPECIE", "Espécie", "", false, 0},
                         {"DOCUMENTO", "Documento", "", false, 0},
                         {"DESCRICAO", "Descrição", "", false, 0}});
    body()->addWidget(cxGrid1, 1);
    Rodape = new QLabel(this);
    Rodape->setObjectName("Rodape");
    body()->addWidget(Rodape);
    // Registered before the first open() below, so that the footer can follow the dataset from the
    // start. The event kind is ignored because the count is taken afresh each time.
    Q_Inconsistencia->addListener(
        [this](hostdb::DataEvent, const std::string&) { AtualizaRodape(); });
    Imprimir = [this](framework::TF_Listagem5& rel) { framework::Preview(rel, this); };
    // Called from a constructor, this runs the version of this class, not an override in a derived
    // one. It needs db_, which the initializer list has already set.
    FormCreate();
    Q_Inconsistencia->open();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    hostdb::Value empresa = util::EmpresaAtual(db_);
    sEmpresaContabil = QString::fromStdString(util::NomeEmpresa(db_, empresa.asInt()));
    // The server's date twice: the report covers the posting of that day.
    QString inicio = QString::fromStdString(util::DataServidor(db_).date().toDmy());
    QString fim = QString::fromStdString(util::DataServidor(db_).date().toDmy());
    sPeriodoContabil = inicio + " a " + fim;
}

// May run while the dataset is closed, as between the close() and open() in
// ProcessaInconsistencias(); the count is then 0. The Brazilian locale groups thousands with a
// dot: 12345 rows give "Total:12.345".
void TF_ProcessarContabilizacaoInconsistencia::AtualizaRodape() {
    int n = Q_Inconsistencia->isOpen() ? Q_Inconsistencia->recordCount() : 0;
    Rodape->setText("Total:" + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n));
}

std::unique_ptr<framework::TF_Listagem5> TF_ProcessarContabilizacaoInconsistencia::Relatorio()
    const {
    auto rel = std::make_unique<framework::TF_Listagem5>();
    rel->Titulo = "Relação Inconsistências Contabilização";
    rel->Subtitulos = {"Empresa: " + sEmpresaContabil, "Período: " + sPeriodoContabil};
    struct Coluna {
        const char* titulo;
        const char* campo;
        int largura;
    };
    // This table sets the headings and also the order of the cells in each row, so a column added
    // or moved here stays aligned. The order differs from the grid's.
    const Coluna colunas[] = {{"Empresa", "CODIGO_EMPRESA", 50},
                              {"Espécie", "ESPECIE", 60},
                              {"Documento", "DOCUMENTO", 80},
                              {"Descrição", "DESCRICAO_ERRO", 330},
                              {"Data", "DATA", 70},
                              {"Chave", "CHAVE", 70}};
    for (const Coluna& c : colunas)
        rel->adicionaColuna(QString::fromUtf8(c.titulo), c.campo, c.largura, false);
    hostdb::Dataset& q = *Q_Inconsistencia;
    // Rows are read by index, with no call here that moves the dataset's current row. An empty
    // dataset gives a report with titles and columns but no lines.
    for (int r = 0; r < q.recordCount(); ++r) {
        std::vector<QString> linha;
        for (const Coluna& c : colunas)
            linha.push_back(framework::formatValue(q.valueAt(r, q.fieldIndex(c.campo))));
        rel->linhas.push_back(std::move(linha));
    }
    return rel;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    auto rel = Relatorio();
    // The report is destroyed when this handler returns, so a replacement for Imprimir must not
    // keep the reference.
    Imprimir(*rel);
}

// Recording comes before the try block: if it throws, no window opens and nothing is cleared.
// After that the clearing runs on either path, also when there were no rows to show.
void ProcessaInconsistencias(hostdb::Connection& db, QWidget* parent) {
    namespace pkg = hostdb::routines::PkgInconsistenciaContabil;
    pkg::grava_inconsistencia(db);
    auto limpa = [&db] {
        pkg::zera_inconsistencia(db);
        db.execute("DELETE FROM INCONSISTENCIA_CONTABILIZACAO");
    };
    try {
        // The window lives inside the try block, so it and its dataset are gone before limpa()
        // deletes the rows, whether the block ends normally or by an exception.
        TF_ProcessarContabilizacaoInconsistencia janela(db, parent);
        janela.Q_Inconsistencia->close();
        // The constructor has already opened the dataset; reopening reads the table again just
        // before the count that decides whether to show the window.
        janela.Q_Inconsistencia->open();
        if (janela.Q_Inconsistencia->recordCount() > 0) framework::execModal(&janela);
    } catch (...) {
        limpa();
        throw;
    }
    limpa();
}

}  // namespace module
