/*
 * Shows the computations of the company chosen in the combo and carries the record rules that run
 * when a computation is inserted, saved or deleted. Moving Q_Empresa's cursor closes and reopens
 * MainTable, whose beforeOpen handler passes the current company as the parameter. New, edit and
 * delete are handed to the detail window, which works on this same MainTable, so a save made there
 * passes through the beforePost handler here. A handler refuses an operation by throwing
 * hostdb::Abort after its message. FormCreate has to run before FormShow, because the detail
 * window is built with the masks read there.
 */
#include "computation/TF_ApuracaoContabil.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "computation/ApuracaoColunas.h"
#include "computation/ApuracaoRegras.h"
#include "computation/ConsultasDetalhe.h"
#include "computation/TF_ApuracaoContabilDetalhe.h"
#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/ExportaGridExcel.h"
#include "framework/Guard.h"
#include "framework/NavegadorCombo.h"
#include "framework/SpeedButton.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "util/Rotinas.h"

namespace computation {

namespace {

// The label joins code and name, as in "(07) NAME" for company 7, and ORDER BY 2 sorts by that
// label. The NOT EXISTS drops a company registered as a branch of a different company with
// COLIGADA = 0; a FILIAL row that points a company to itself does not exclude it.
const char* kSqlEmpresa =
    "SELECT E.CODIGO_EMPRESA AS codigo_empresa,\n"
    "'(' || CASE WHEN E.CODIGO_EMPRESA < 10 THEN '0' ELSE '' END ||\n"
    "CAST(E.CODIGO_EMPRESA AS VARCHAR(20)) || ') ' || E.RAZAO_SOCIAL AS razao_social,\n"
    "COALESCE(CASE WHEN E.TIPO_PESSOA = 'J' THEN FORMATA_CNPJ(E.CGC) ELSE FORMATA_CPF(E.CGC) "
    "END, '') || ' / ' ||\n"
    "COALESCE(FORMATA_RG_INSCRICAO(TRIM(E.INSCRICAO_ESTADUAL), E.TIPO_PESSOA, E.UF), '') AS cgc\n"
    "FROM EMPRESA E\n"
    "WHERE PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n"
    "AND NOT EXISTS (SELECT 1 FROM FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA\n"
    "AND F.CODIGO_EMPRESA <> E.CODIGO_EMPRESA AND F.COLIGADA = 0)\n"
    "ORDER BY 2";

// The host keeps masks as "mask;literals;blank" ("99.999.999/9999-99;0;_"); the edits
// take "mask;blank".
QString mascaraDasEdicoes(const std::string& mascara) {
    // "99.999.999/9999-99;0;_" becomes "99.999.999/9999-99;_". The middle part is dropped, a
    // missing third part gives a space as the blank, and an empty mask stays empty.
    QStringList partes = QString::fromStdString(mascara).split(';');
    if (partes.isEmpty() || partes[0].isEmpty()) return {};
    QString branco = partes.size() > 2 && !partes[2].isEmpty() ? partes[2].left(1) : " ";
    return partes[0] + ";" + branco;
}

}  // namespace

TF_ApuracaoContabil::TF_ApuracaoContabil(hostdb::Connection& database, QWidget* parent)
    : TF_EntryGrid5(database, parent), Data_Base(database), Q_Empresa(database, kSqlEmpresa) {
    setObjectName("F_ApuracaoContabil");
    setWindowTitle("Apuração Contábil");
    resize(820, 520);

    auto* topo = new QHBoxLayout;
    lblEmpresa = new QLabel("Empresa", this);
    lblEmpresa->setObjectName("lblEmpresa");
    // The companies of the session, following Q_Empresa's cursor.
    DBLookupComboBoxEmpresa = new framework::NavegadorCombo(this);
    DBLookupComboBoxEmpresa->setRegistros(&Q_Empresa, "razao_social");
    DBLookupComboBoxEmpresa->setObjectName("DBLookupComboBoxEmpresa");
    DBLookupComboBoxEmpresa->setMinimumWidth(420);
    topo->addWidget(lblEmpresa);
    topo->addWidget(DBLookupComboBoxEmpresa);
    topo->addStretch(1);
    body()->addLayout(topo);

    cxGridApuracaoContabil = new framework::DBGrid(this);
    cxGridApuracaoContabil->setObjectName("cxGridApuracaoContabil");
    cxGridApuracaoContabil->setDataset(&MainTable);
    std::vector<framework::GridColumn> colunas;
    for (auto [campo, titulo] : {std::pair{"ID_APURACAO_CONTABIL", "Chave Apuração"},
                                 {"DATA_INICIAL", "Data Inicial"},
                                 {"DATA_FINAL", "Data Final"},
                                 {"USUARIO_CRIACAO", "Usuário Apuração"},
                                 {"DATA_FECHAMENTO", "Data Fechamento"},
                                 {"USUARIO_FECHAMENTO", "Usuário Fechamento"}}) {
        framework::GridColumn c;
        c.field = campo;
        c.caption = titulo;
        c.readOnly = true;
        c.width = 130;
        colunas.push_back(c);
    }
    // Open or closed at a glance, as the detail window's header says.
    framework::GridColumn situacao;
    situacao.field = "SITUACAO";
    situacao.caption = "Situação";
    situacao.readOnly = true;
    situacao.width = 90;
    // SITUACAO is no column of the table: it is worked out per row when the grid asks for it. Both
    // the closing date and the closing user must be filled for "Fechada"; one alone still reads
    // "Aberta".
    cxGridApuracaoContabil->dataModel()->setCalculated(
        "SITUACAO", [this](int linha) -> hostdb::Value {
            auto* m = cxGridApuracaoContabil->dataModel();
            bool fechada = !m->valueAt(linha, "DATA_FECHAMENTO").isNull() &&
                           !m->valueAt(linha, "USUARIO_FECHAMENTO").isNull();
            return std::string(fechada ? "Fechada" : "Aberta");
        });
    colunas.push_back(situacao);
    cxGridApuracaoContabil->setColumns(colunas);
    cxGridApuracaoContabil->setReadOnly(true);
    cxGridTV = cxGridApuracaoContabil;
    body()->addWidget(cxGridApuracaoContabil, 1);

    pmlbuttonsSaida = new QWidget(this);
    pmlbuttonsSaida->setObjectName("pmlbuttonsSaida");
    auto* baixo = new QHBoxLayout(pmlbuttonsSaida);
    baixo->setContentsMargins(0, 0, 0, 0);
    btnExportaExcel =
        new framework::SpeedButton("btnExportaExcel", "Exportar", "Exportar", pmlbuttonsSaida);
    baixo->addStretch(1);
    baixo->addWidget(btnExportaExcel);
    body()->addWidget(pmlbuttonsSaida);

    Localizar1 =
        addMenuItem(PopupMenu1, "Localizar1", "&Localizar", QKeySequence(Qt::CTRL | Qt::Key_L));

    B_Pesquisa_Principal->hide();

    MainTable.setSql(sqlApuracao());
    MainTable.setUpdateObject(updApuracao());
    // These handlers capture this window, so the destructor has to take them off again. They are
    // in place before the first open, which comes later through Q_EmpresaAfterScroll.
    MainTable.beforeOpen = [this](hostdb::Dataset&) { MainTableBeforeOpen(); };
    MainTable.afterInsert = [this](hostdb::Dataset&) { MainTableAfterInsert(); };
    MainTable.beforePost = [this](hostdb::Dataset&) { MainTableBeforePost(); };
    MainTable.beforeDelete = [this](hostdb::Dataset&) { MainTableBeforeDelete(); };
    Q_Empresa.afterScroll = [this](hostdb::Dataset&) { Q_EmpresaAfterScroll(); };

    connect(btnExportaExcel, &QAbstractButton::clicked, this,
            framework::guarded([this] { btnExportaExcelClick(); }));
    connect(Localizar1, &QAction::triggered, this,
            framework::guarded([this] { B_Localiza->click(); }));
    // Double click and Enter act as the edit button, so they respect its enabled state. Both share
    // this one handler.
    cxGridApuracaoContabil->OnDblClick = [this] {
        if (B_Altera->isEnabled()) framework::runGuarded([this] { B_AlteraClick(); });
    };
    cxGridApuracaoContabil->OnEnterKey = cxGridApuracaoContabil->OnDblClick;
}

TF_ApuracaoContabil::~TF_ApuracaoContabil() {
    // FormDestroy: the detail window goes with the list.
    delete F_ApuracaoContabilDetalhe;
    F_ApuracaoContabilDetalhe = nullptr;
    // The tables outlive this destructor body, so a close during the rest of the teardown must not
    // find handlers that call into a window already half destroyed.
    MainTable.beforeOpen = nullptr;
    MainTable.afterInsert = nullptr;
    MainTable.beforePost = nullptr;
    MainTable.beforeDelete = nullptr;
    Q_Empresa.afterScroll = nullptr;
}

void TF_ApuracaoContabil::FormCreate() {
    TF_EntryGrid5::FormCreate();
    hostdb::Query q(Data_Base, "SELECT MASCARA_CNPJ, MASCARA_CPF FROM CONFIG_KALVO");
    q.open();
    // Without a configuration row both masks stay empty, and the document edits then work without
    // a mask.
    if (!q.eof()) {
        MASK_CNPJ = mascaraDasEdicoes(q.field(0).asString());
        MASK_CPF = mascaraDasEdicoes(q.field(1).asString());
    }
    q.close();
    // Opening the list can scroll it to a first row. The flag keeps that from loading the
    // computations of a company nobody has chosen yet; FormShow selects the right one afterwards.
    carregando_ = true;
    Q_Empresa.close();
    Q_Empresa.open();
    carregando_ = false;
}

void TF_ApuracaoContabil::FormShow() {
    TF_EntryGrid5::FormShow();
    // Zero means that no earlier computation has been copied. MainTableAfterInsert resets it again
    // for each new record.
    v_ultima_apuracao = 0;
    // Built on the first show and kept for later ones. The new, edit and delete buttons use it
    // without a null check, so they depend on FormShow having run.
    if (!F_ApuracaoContabilDetalhe)
        F_ApuracaoContabilDetalhe = new TF_ApuracaoContabilDetalhe(
            OrigemDetalhe{Data_Base, MainTable, Q_Empresa, MASK_CPF, MASK_CNPJ, v_ultima_apuracao});

    // The grid takes the keys: in the company combo one arrow key would switch
    // the company.
    cxGridApuracaoContabil->setFocus();
    hostdb::Value atual = util::EmpresaAtual(Data_Base);
    if (atual.isNull()) return;
    // The first half finds the head company when the current one is a branch, and the second half
    // yields the company itself, so a company with no FILIAL row still gives a result. Just the
    // first row is used.
    hostdb::Query q(Data_Base,
                    "SELECT CODIGO_EMPRESA FROM FILIAL WHERE CODIGO_EMPRESA_FILIAL = :empresa "
                    "AND COLIGADA = 0\n"
                    "UNION ALL\n"
                    "SELECT CODIGO_EMPRESA FROM EMPRESA WHERE CODIGO_EMPRESA = :empresa");
    q.bind("empresa", atual);
    q.open();
    if (!q.eof()) selecionaEmpresa(q.field(0).asInt());
}

bool TF_ApuracaoContabil::selecionaEmpresa(int64_t codigoEmpresa) {
    // False when the list is closed or the user's list lacks the company. A successful locate
    // moves the cursor, and the scroll handler then loads the computations.
    return Q_Empresa.isOpen() && Q_Empresa.locate("codigo_empresa", codigoEmpresa);
}

void TF_ApuracaoContabil::Q_EmpresaAfterScroll() {
    if (carregando_) return;
    // The parameter is set in beforeOpen, so a new company takes effect only through a close and a
    // new open.
    MainTable.close();
    MainTable.open();
}

void TF_ApuracaoContabil::MainTableBeforeOpen() {
    hostdb::Value empresa;
    // With no current company the parameter goes in as null, so the table does not keep showing
    // the company selected before.
    if (Q_Empresa.isOpen() && Q_Empresa.hasCurrent()) empresa = Q_Empresa.value("codigo_empresa");
    MainTable.setParam("empresa",
                       empresa.isNull() ? hostdb::Value() : hostdb::Value(empresa.asInt()));
}

void TF_ApuracaoContabil::B_NovoClick() {
    F_ApuracaoContabilDetalhe->NovoRegistro(MainTable);
}

void TF_ApuracaoContabil::B_AlteraClick() {
    // The CSLL rate options depend on the year of the start date, so they are set up before the
    // record opens for editing. With no start date the options stay as they were.
    TF_EntryGrid5::B_AlteraClick();
    const hostdb::Value& inicio = MainTable.value("DATA_INICIAL");
    if (!inicio.isNull())
        F_ApuracaoContabilDetalhe->configuraAliquotaCsll(
            aliquotaCsllAoAbrir(inicio.asDate().year()));
    F_ApuracaoContabilDetalhe->AlteraRegistro(MainTable);
}

void TF_ApuracaoContabil::B_ExcluiClick() {
    TF_EntryGrid5::B_ExcluiClick();
    F_ApuracaoContabilDetalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_ApuracaoContabil::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    // Closing and opening runs the query again, so the list also picks up rows changed elsewhere.
    MainTable.close();
    MainTable.open();
}

void TF_ApuracaoContabil::MainTableAfterDelete() {
    TF_EntryGrid5::MainTableAfterDelete();
}

void TF_ApuracaoContabil::MainTableAfterInsert() {
    // The order of the steps below matters. The company must be set before copiaUltimaApuracao,
    // which reads it from this record, and the defaults come before the copy, so that values of
    // the last computation replace them.
    v_ultima_apuracao = 0;
    MainTable.setValue("ID_APURACAO_CONTABIL",
                       util::ProximoSequencial(Data_Base, "KALVO_FIS.SQ_APURACAO_CONTABIL"));
    MainTable.setValue("CODIGO_EMPRESA", Q_Empresa.value("codigo_empresa"));
    MainTable.setValue("DATA_CRIACAO", util::DataServidor(Data_Base).date());
    MainTable.setValue("USUARIO_CRIACAO", util::UsuarioAtual(Data_Base));
    for (const auto& v : valoresNovaApuracao()) MainTable.setValue(v.coluna, v.valor);
    copiaUltimaApuracao();
    // The copied codes carry no qualification row: the combos would show
    // nothing while the closing checks read the code.
    preencheIdsQualificacao(Data_Base, MainTable);
}

void TF_ApuracaoContabil::copiaUltimaApuracao() {
    // The select list follows colunasCopiadas() after the key, and the same names read the values
    // back. The descending order puts the computation with the latest start first, and that row
    // alone is read.
    std::string sql = "SELECT ID_APURACAO_CONTABIL";
    for (const auto& c : colunasCopiadas()) sql += ", " + c;
    sql += " FROM APURACAO_CONTABIL WHERE CODIGO_EMPRESA = :empresa ORDER BY DATA_INICIAL DESC";
    hostdb::Query q(Data_Base, sql);
    q.bind("empresa", MainTable.value("CODIGO_EMPRESA"));
    q.open();
    // For a company's first computation nothing is copied: the defaults stay and v_ultima_apuracao
    // remains 0.
    if (q.eof()) return;
    v_ultima_apuracao = q.field(0).asInt();
    for (const auto& c : colunasCopiadas()) {
        const hostdb::Value& v = q.field(c);
        // An empty attorney qualification is not copied, so a default already placed in the new
        // record is not wiped out. The other columns are copied even when null.
        if (c == "ECF_PROCURADOR_COD_QUALIF" && v.isNull()) continue;
        MainTable.setValue(c, v);
    }
}

void TF_ApuracaoContabil::MainTableBeforePost() {
    auto& t = MainTable;
    auto* det = F_ApuracaoContabilDetalhe;
    // The chosen qualification rows first, so that the checks below see the
    // qualification the user has just picked.
    if (det) det->copiaCodigosQualificacao(t);
    preencheIdsQualificacao(Data_Base, t);

    // Fields that are already null are left alone, so they are not written without need.
    auto limpa = [&t](std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            if (!t.value(c).isNull()) t.setValue(c, hostdb::Value());
    };
    // Codes 900 and 910 are the qualifications that keep their CRC data. With another accountant
    // code, such as 205, the three CRC columns are emptied before the save.
    auto contadorOuTecnico = [&t](const char* campo) {
        int64_t q = t.value(campo).asInt();
        return q == 900 || q == 910;
    };
    if (!contadorOuTecnico("ECF_CONTADOR_COD_QUALIF"))
        limpa({"ECF_CONTADOR_CRC_UF", "ECF_CONTADOR_CRC_DATA", "ECF_CONTADOR_CRC"});
    // Unlike the accountant, an attorney with no qualification at all keeps the CRC columns as
    // they are.
    if (!t.value("ECF_PROCURADOR_COD_QUALIF").isNull() &&
        !contadorOuTecnico("ECF_PROCURADOR_COD_QUALIF"))
        limpa({"ECF_PROCURADOR_CRC_UF", "ECF_PROCURADOR_CRC_DATA", "ECF_PROCURADOR_CRC"});

    // The two responsible buttons are not read from a column at this point: their state is turned
    // into "S" or "N" on each save. Before the first show there is no detail window, and the
    // columns keep their values.
    if (det) {
        t.setValue("ECF_CONTADOR_RESP_LEGAL", det->contadorResponsavelLegal() ? "S" : "N");
        t.setValue("ECF_PROCURADOR_RESP_LEGAL", det->procuradorResponsavelLegal() ? "S" : "N");
    }

    auto erro = [](const QString& texto) {
        framework::messageDlg(texto, framework::MsgType::Error, framework::mbOK,
                              "Apuração Contábil");
    };
    // A filled closing date means the record is being closed or is already closed, so the closing
    // checks run on this save. A failure is shown, the focus moves to the monthly estimate if that
    // is the cause, and the save is refused.
    if (!t.value("DATA_FECHAMENTO").isNull()) {
        if (auto falha = verificaFechamento(t)) {
            erro(falha->mensagem);
            if (falha->focoEstimativa && det) det->focaEstimativaMensal();
            throw hostdb::Abort{};
        }
    }

    // The layout version comes from a label of the detail window, not from the record, so the
    // check needs that window. It applies to purpose "1" with version "7.00" and an empty reason.
    if (t.value("CODIGO_MOTIVO_SUBSTITUICAO").isNull() &&
        t.value("ECD_FINALIDADE_ESCRITURACAO").asString() == "1" && det &&
        det->versaoECD() == "7.00") {
        erro(
            "O Motivo Substituição da ECD deve ser prenchido para os casos de Finalidade "
            "Escrituração Substituta e versão 7.00 do Layout.");
        throw hostdb::Abort{};
    }

    // While the computation is open its end date is derived again on each save from the start date
    // and the special situation. A closed one keeps the end date it was closed with.
    if (t.value("DATA_FECHAMENTO").isNull() && !t.value("DATA_INICIAL").isNull()) {
        const hostdb::Value& dataSit = t.value("ECD_DATA_SIT_ESP");
        DataFinalCalculada r = calculaDataFinal(
            t.value("DATA_INICIAL").asDate(), t.value("ECF_SIT_ESPECIAL").asInt(),
            dataSit.isNull() ? std::nullopt : std::optional<hostdb::Date>(dataSit.asDate()));
        if (r.dataSitInvalida)
            erro(
                "Data Situação Especial precisa ser maior que Data Inicial! Por favor, verifique!");
        t.setValue("DATA_FINAL", r.dataFinal);
    }
    // Last, because it compares the end date that may just have been recalculated.
    confirmaPeriodoSobreposto();
}

void TF_ApuracaoContabil::confirmaPeriodoSobreposto() {
    auto& t = MainTable;
    const hostdb::Value& inicio = t.value("DATA_INICIAL");
    const hostdb::Value& fim = t.value("DATA_FINAL");
    if (inicio.isNull() || fim.isNull()) return;
    // Asked once: when the period is new or has just changed.
    if (t.state() != hostdb::DatasetState::Insert && inicio.sameAs(t.oldValue("DATA_INICIAL")) &&
        fim.sameAs(t.oldValue("DATA_FINAL")))
        return;
    // Two periods overlap when each starts no later than the other ends. 01/07/2023 to 31/12/2023
    // meets 01/01/2023 to 31/12/2023, but a period starting on 01/01/2024 does not. The record's
    // own key is left out.
    hostdb::Query q(Data_Base,
                    "SELECT ID_APURACAO_CONTABIL, DATA_INICIAL, DATA_FINAL FROM APURACAO_CONTABIL\n"
                    "WHERE CODIGO_EMPRESA = :empresa AND ID_APURACAO_CONTABIL <> :id\n"
                    "AND DATA_INICIAL <= :fim AND DATA_FINAL >= :inicio\n"
                    "ORDER BY DATA_INICIAL");
    q.bind("empresa", t.value("CODIGO_EMPRESA"));
    q.bind("id", t.value("ID_APURACAO_CONTABIL"));
    q.bind("inicio", inicio);
    q.bind("fim", fim);
    q.open();
    // The message names the first overlapping period by start date, even when there are more.
    if (q.eof()) return;
    QString texto =
        QString(
            "O período %1 a %2 se sobrepõe ao da apuração %3 (%4 a %5) desta "
            "empresa.\nDeseja gravar mesmo assim?")
            .arg(QString::fromStdString(inicio.asDate().toDmy()),
                 QString::fromStdString(fim.asDate().toDmy()), QString::number(q.field(0).asInt()),
                 QString::fromStdString(q.field(1).asDate().toDmy()),
                 QString::fromStdString(q.field(2).asDate().toDmy()));
    // An answer other than Yes, closing the dialog included, refuses the save.
    if (framework::messageDlg(texto, framework::MsgType::Confirmation, framework::mbYesNo,
                              "Apuração Contábil") != framework::mrYes)
        throw hostdb::Abort{};
}

void TF_ApuracaoContabil::MainTableBeforeDelete() {
    // The closing date alone blocks the deletion; the abort keeps the row in the table.
    if (MainTable.value("DATA_FECHAMENTO").isNull()) return;
    framework::messageDlg(
        "Não é possível excluir o período de apuração contábil pois o mesmo se encontra fechado!",
        framework::MsgType::Information, framework::mbOK);
    throw hostdb::Abort{};
}

void TF_ApuracaoContabil::btnExportaExcelClick() {
    if (!MainTable.isOpen() || MainTable.recordCount() == 0) return;
    framework::ExportaGridExcel(*cxGridApuracaoContabil);
}

QWidget* CriaApuracaoContabil(hostdb::Connection& database, QObject* owner) {
    auto* w = new TF_ApuracaoContabil(database);
    // The window has no parent, so the owner's destruction deletes it through this connection. The
    // window is also the context object: if it goes first, Qt drops the connection and it is not
    // deleted twice. Without an owner the caller has to delete it.
    if (owner) QObject::connect(owner, &QObject::destroyed, w, [w] { delete w; });
    return w;
}

}  // namespace computation
