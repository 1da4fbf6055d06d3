#include "module/TF_ProcessarContabilizacaoInconsistencia.h"

#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QTextDocument>

#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"
#include "hostdb/routines/PkgInconsistenciaContabil.h"
#include "util/Rotinas.h"

namespace module {

namespace {
QString html(const hostdb::Value& v) {
    return QString::fromStdString(v.asString()).toHtmlEscaped();
}
}  // namespace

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
    Q_Inconsistencia->addListener(
        [this](hostdb::DataEvent, const std::string&) { AtualizaRodape(); });
    Imprimir = [](QTextDocument& doc) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        doc.print(&printer);
    };
    FormCreate();
    Q_Inconsistencia->open();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    hostdb::Value empresa = util::EmpresaAtual(db_);
    sEmpresaContabil = QString::fromStdString(util::NomeEmpresa(db_, empresa.asDouble()));
    // The server's date twice: the report covers the posting of that day.
    QString inicio = QString::fromStdString(util::DataServidor(db_).date().toDmy());
    QString fim = QString::fromStdString(util::DataServidor(db_).date().toDmy());
    sPeriodoContabil = inicio + " a " + fim;
}

void TF_ProcessarContabilizacaoInconsistencia::AtualizaRodape() {
    int n = Q_Inconsistencia->isOpen() ? Q_Inconsistencia->recordCount() : 0;
    Rodape->setText("Total:" + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n));
}

std::unique_ptr<QTextDocument> TF_ProcessarContabilizacaoInconsistencia::Relatorio() const {
    QString h = "<h3>Relação Inconsistências Contabilização</h3>";
    h += "<p>Empresa: <span id='pplbEmpresa'>" + sEmpresaContabil.toHtmlEscaped() +
         "</span><br>Período: <span id='pplbPeriodo'>" + sPeriodoContabil.toHtmlEscaped() +
         "</span></p>";
    h += "<table border='1' cellspacing='0' cellpadding='2' width='100%'><tr><th>Empresa</th>"
         "<th>Espécie</th><th>Documento</th><th>Descrição</th><th>Data</th><th>Chave</th></tr>";
    hostdb::Dataset& q = *Q_Inconsistencia;
    for (int r = 0; r < q.recordCount(); ++r) {
        auto v = [&](const char* f) { return html(q.valueAt(r, q.fieldIndex(f))); };
        h += "<tr><td>" + v("CODIGO_EMPRESA") + "</td><td>" + v("ESPECIE") + "</td><td>" +
             v("DOCUMENTO") + "</td><td>" + v("DESCRICAO_ERRO") + "</td><td>" + v("DATA") +
             "</td><td>" + v("CHAVE") + "</td></tr>";
    }
    h += "</table><p>Emissão: " + QString::fromStdString(hostdb::DateTime::now().toDmy()) + "</p>";
    auto doc = std::make_unique<QTextDocument>();
    doc->setHtml(h);
    return doc;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    auto doc = Relatorio();
    Imprimir(*doc);
}

void ProcessaInconsistencias(hostdb::Connection& db, QWidget* parent) {
    namespace pkg = hostdb::routines::PkgInconsistenciaContabil;
    pkg::grava_inconsistencia(db);
    auto limpa = [&db] {
        pkg::zera_inconsistencia(db);
        db.execute("DELETE FROM INCONSISTENCIA_CONTABILIZACAO");
    };
    try {
        TF_ProcessarContabilizacaoInconsistencia janela(db, parent);
        janela.Q_Inconsistencia->close();
        janela.Q_Inconsistencia->open();
        if (janela.Q_Inconsistencia->recordCount() > 0) framework::execModal(&janela);
    } catch (...) {
        limpa();
        throw;
    }
    limpa();
}

}  // namespace module
