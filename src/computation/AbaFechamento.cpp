/*
 * Builds the closing tab: the closing date and user on top, then one group for the ECD and one for
 * the ECF, each with its version, purpose, last generation and file row. Everything happens in the
 * constructor, which binds most fields to columns of the dataset it receives and takes the combo
 * lists from the shared queries. File paths and the ECF purpose are not bound, so they live only
 * in the controls. No button is connected here; the public pointers are the way to reach the
 * controls from outside.
 */
#include "computation/AbaFechamento.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "computation/Controles.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBMemo.h"
#include "framework/DBRadioGroup.h"
#include "framework/SpeedButton.h"

namespace computation {

namespace {

// Path edit, its button and the "Gerar" and "Exportar" buttons of a group.
QWidget* linhaArquivo(QWidget* pai, const QString& tipo, QLineEdit*& caminho, QToolButton*& botao,
                      QPushButton*& gerar, QPushButton*& exportar) {
    // The controls are returned through the reference parameters, so one call fills four members
    // of the tab. Each object name ends in tipo: with "ECD" the edit becomes edtCaminhoECD and the
    // button btnGerarECD. The row belongs to pai, and the controls belong to the row.
    auto* w = new QWidget(pai);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    caminho = new QLineEdit(w);
    caminho->setObjectName("edtCaminho" + tipo);
    caminho->setToolTip("F3 escolhe o arquivo");
    botao = new QToolButton(w);
    botao->setObjectName("btnCaminho" + tipo);
    botao->setText("...");
    gerar = new QPushButton("Gerar", w);
    gerar->setObjectName("btnGerar" + tipo);
    exportar = new QPushButton("Exportar", w);
    exportar->setObjectName("btnExportar" + tipo);
    h->addWidget(new QLabel("Caminho", w));
    // Only the path edit stretches, so long paths get the spare width and the buttons keep their
    // size.
    h->addWidget(caminho, 1);
    h->addWidget(botao);
    h->addWidget(gerar);
    h->addWidget(exportar);
    return w;
}

}  // namespace

// The combos receive the addresses of the queries in q, not copies, so they show whatever those
// queries hold. Each control gets the group or panel it sits in as its parent, and Qt deletes it
// together with that parent.
AbaFechamento::AbaFechamento(hostdb::Dataset* d, ConsultasDetalhe& q, QWidget* parent)
    : QWidget(parent) {
    auto* v = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    v->addLayout(topo);
    edtDataFechamento = novaData(this, "edtDataFechamento", d, "DATA_FECHAMENTO");
    edtUsuarioFechamento = novoEdit(this, "edtUsuarioFechamento", d, "USUARIO_FECHAMENTO");
    // Both closing fields are passed to marcaFixo, as are the last generation date and user in
    // each group below; the fields meant for input are not.
    marcaFixo(edtDataFechamento);
    marcaFixo(edtUsuarioFechamento);
    btnFechar = new QPushButton("Fechar", this);
    btnFechar->setObjectName("btnFechar");
    topo->addWidget(new QLabel("Data Fechamento", this));
    topo->addWidget(edtDataFechamento);
    topo->addWidget(new QLabel("Usuário", this));
    topo->addWidget(edtUsuarioFechamento);
    topo->addWidget(btnFechar);
    topo->addStretch(1);

    // ---- ECD
    gbECD = new QGroupBox("ECD", this);
    gbECD->setObjectName("gbECD");
    auto* ecd = new QGridLayout(gbECD);
    lblVersaoECD = new QLabel(gbECD);
    lblVersaoECD->setObjectName("lblVersaoECD");
    rdgFinalidadeECD = new framework::DBRadioGroup(gbECD);
    rdgFinalidadeECD->setObjectName("rdgFinalidadeECD");
    rdgFinalidadeECD->setTitle("Finalidade Escrituração");
    // The two lists run in parallel: "Original" stores the text "0" and "Substituta" the text "1".
    // Reordering one without the other would change the meaning of rows already saved.
    rdgFinalidadeECD->setItems({"Original", "Substituta"},
                               {hostdb::Value("0"), hostdb::Value("1")});
    rdgFinalidadeECD->setDataSource(d, "ECD_FINALIDADE_ESCRITURACAO");
    edtUltimaGeracaoECD = novaData(gbECD, "edtUltimaGeracaoECD", d, "ULTIMA_DATA_GERACAO_ECD");
    edtUsuarioECD = novoEdit(gbECD, "edtUsuarioECD", d, "USUARIO_ECD");
    marcaFixo(edtUltimaGeracaoECD);
    marcaFixo(edtUsuarioECD);
    linha(ecd, 0, 0, "Versão", lblVersaoECD);
    ecd->addWidget(rdgFinalidadeECD, 1, 0, 1, 2);
    linha(ecd, 2, 0, "Última Data Geração", edtUltimaGeracaoECD);
    linha(ecd, 3, 0, "Usuário", edtUsuarioECD);
    ecd->addWidget(
        linhaArquivo(gbECD, "ECD", edtCaminhoECD, btnCaminhoECD, btnGerarECD, btnExportarECD), 4, 0,
        1, 2);

    // One container holds everything that concerns a substituted ECD, so the whole block can be
    // shown, hidden or disabled with a single call. Its zero margins keep it in line with the rows
    // above.
    pnlSubstituta = new QWidget(gbECD);
    pnlSubstituta->setObjectName("pnlSubstituta");
    auto* sub = new QGridLayout(pnlSubstituta);
    sub->setContentsMargins(0, 0, 0, 0);
    edtHashSubstituida =
        novoEdit(pnlSubstituta, "edtHashSubstituida", d, "ECD_HASH_ESCRITU_SUBSTITUIDA");
    edtArquivoRtf = novoEdit(pnlSubstituta, "edtArquivoRtf", d, "ECD_NOME_ARQUIVO_RTF");
    // The file name cannot be typed over; the attach and remove buttons beside it are there for
    // changing it.
    edtArquivoRtf->setReadOnly(true);
    edtArquivoRtf->setProperty("Tag", 1);  // only its enabled state follows the state
    // CODIGO is the value matched with the bound column and DESCRICAO the text shown. The state
    // combo further down passes UF for both, as the abbreviation is its own label.
    cbxMotivoSubstituicao =
        novoCombo(pnlSubstituta, "cbxMotivoSubstituicao", d, "CODIGO_MOTIVO_SUBSTITUICAO",
                  &q.Q_MotivoSubstituicao, "CODIGO", "DESCRICAO");
    linha(sub, 0, 0, "Hash da Escrituração Substituída", edtHashSubstituida);
    // Tag 1: attaching and removing follow the open/closed state.
    btnAnexarTermo = new framework::SpeedButton(
        "btnAnexarTermo", "Anexar", "Anexar o termo de verificação (RTF)", pnlSubstituta);
    btnAnexarTermo->setProperty("Tag", 1);
    btnExcluirTermo = new framework::SpeedButton("btnExcluirTermo", "Excluir",
                                                 "Excluir o termo de verificação", pnlSubstituta);
    btnExcluirTermo->setProperty("Tag", 1);
    // Created without a parent; the panel's grid takes ownership when addLayout inserts it below.
    auto* termo = new QHBoxLayout;
    termo->addWidget(edtArquivoRtf, 1);
    termo->addWidget(btnAnexarTermo);
    termo->addWidget(btnExcluirTermo);
    // This row is placed by hand because its second cell is a layout with three controls, where
    // the other rows pass linha a single widget.
    sub->addWidget(new QLabel("Termo de Verificação para Fins de Substituição", pnlSubstituta), 1,
                   0);
    sub->addLayout(termo, 1, 1);
    linha(sub, 2, 0, "Motivo da Substituição", cbxMotivoSubstituicao);

    gbResponsavelTermo = new QGroupBox("Responsável pelo Termo", pnlSubstituta);
    gbResponsavelTermo->setObjectName("gbResponsavelTermo");
    auto* t = new QGridLayout(gbResponsavelTermo);
    auto* g = gbResponsavelTermo;
    edtTermoCnpjCpf = novoEdit(g, "edtTermoCnpjCpf", d, "ECD_RESP_TERMO_CNPJ_CPF");
    edtTermoNome = novoEdit(g, "edtTermoNome", d, "ECD_RESP_TERMO_NOME");
    edtTermoCrc = novoEdit(g, "edtTermoCrc", d, "ECD_RESP_TERMO_CRC");
    edtTermoFone = novoEdit(g, "edtTermoFone", d, "ECD_RESP_TERMO_FONE");
    edtTermoEmail = novoEdit(g, "edtTermoEmail", d, "ECD_RESP_TERMO_EMAIL");
    cbxTermoUf = novoCombo(g, "cbxTermoUf", d, "ECD_RESP_TERMO_CRC_UF", &q.Q_UF, "UF", "UF");
    edtTermoValidade = novaData(g, "edtTermoValidade", d, "ECD_RESP_TERMO_CRC_DATA");
    cbxTermoQualificacao = novoCombo(g, "cbxTermoQualificacao", d, "ID_ECD_RESP_TERMO_COD_QUALIF",
                                     &q.Q_QualifTermo, "ID_ECF_COD_QUALIFICACAO", "DESCRICAO");
    // linha takes the label's column and the field goes in the next one, so columns 0 and 2 give
    // two label and field pairs side by side over four rows.
    linha(t, 0, 0, "CNPJ/CPF", edtTermoCnpjCpf);
    linha(t, 1, 0, "Nome", edtTermoNome);
    linha(t, 2, 0, "CRC", edtTermoCrc);
    linha(t, 3, 0, "Fone", edtTermoFone);
    linha(t, 0, 2, "e-mail", edtTermoEmail);
    linha(t, 1, 2, "UF", cbxTermoUf);
    linha(t, 2, 2, "Validade", edtTermoValidade);
    linha(t, 3, 2, "Qualificação", cbxTermoQualificacao);
    // Spans both columns of the panel, under the three rows above it.
    sub->addWidget(gbResponsavelTermo, 3, 0, 1, 2);
    ecd->addWidget(pnlSubstituta, 5, 0, 1, 2);
    v->addWidget(gbECD);

    // ---- ECF
    gbECF = new QGroupBox("ECF", this);
    gbECF->setObjectName("gbECF");
    auto* ecf = new QGridLayout(gbECF);
    lblVersaoECF = new QLabel(gbECF);
    lblVersaoECF->setObjectName("lblVersaoECF");
    // A plain group box, unlike the bound radio group of the ECD, so choosing a purpose here does
    // not touch the computation row.
    rdgFinalidadeECF = new QGroupBox("Finalidade Escrituração", gbECF);
    rdgFinalidadeECF->setObjectName("rdgFinalidadeECF");
    auto* fin = new QVBoxLayout(rdgFinalidadeECF);
    const char* finalidades[] = {"ECF Original", "ECF Retificadora",
                                 "ECF original com mudança de forma de tributação"};
    // The array index is the identity of the choice: index 1 is "ECF Retificadora" and its object
    // name is rbEcfFinalidade1. A text added to the list also needs the loop limit and the member
    // array enlarged.
    for (int i = 0; i < 3; ++i) {
        rbEcfFinalidade[i] = new QRadioButton(finalidades[i], rdgFinalidadeECF);
        rbEcfFinalidade[i]->setObjectName(QString("rbEcfFinalidade%1").arg(i));
        fin->addWidget(rbEcfFinalidade[i]);
    }
    // Radio buttons with the same parent exclude each other in Qt, and a click cannot clear the
    // chosen one. Checking the first at the start means there is always a selection to read.
    rbEcfFinalidade[0]->setChecked(true);
    edtUltimaGeracaoECF = novaData(gbECF, "edtUltimaGeracaoECF", d, "ULTIMA_DATA_GERACAO_ECF");
    edtUsuarioECF = novoEdit(gbECF, "edtUsuarioECF", d, "USUARIO_ECF");
    marcaFixo(edtUltimaGeracaoECF);
    marcaFixo(edtUsuarioECF);
    memJustificativa = new framework::DBMemo(gbECF);
    memJustificativa->setObjectName("memJustificativa");
    memJustificativa->setDataSource(d, "ECF_JUSTITICATIVA_DIFERENCA");
    // Caps the memo at 60 pixels, so it cannot push the rest of the group out of view.
    memJustificativa->setMaximumHeight(60);
    linha(ecf, 0, 0, "Versão", lblVersaoECF);
    ecf->addWidget(rdgFinalidadeECF, 1, 0, 1, 2);
    linha(ecf, 2, 0, "Última Data Geração", edtUltimaGeracaoECF);
    linha(ecf, 3, 0, "Usuário", edtUsuarioECF);
    ecf->addWidget(
        linhaArquivo(gbECF, "ECF", edtCaminhoECF, btnCaminhoECF, btnGerarECF, btnExportarECF), 4, 0,
        1, 2);
    linha(ecf, 5, 0, "Justificativa Diferênça ECF x ECD", memJustificativa);
    v->addWidget(gbECF);
    // Takes up the spare height, keeping both groups at the top when the window grows.
    v->addStretch(1);
}

}  // namespace computation
