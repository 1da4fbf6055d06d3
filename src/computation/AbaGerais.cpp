/*
 * Lays out the general ECF settings of a computation in two columns of labelled fields, with the
 * signatories' tabs below. The constructor does all the work: it creates each field bound to a
 * column of the dataset it receives, then places the fields row by row in a grid. The combo lists
 * come from the shared queries in q, which are also handed on to the signatories' page together
 * with the same dataset.
 */
#include "computation/AbaGerais.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "computation/AbaAssinantes.h"
#include "computation/Controles.h"
#include "framework/DBCheckBox.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBNumberEdit.h"
#include "framework/DBRadioGroup.h"

namespace computation {

AbaGerais::AbaGerais(hostdb::Dataset* d, ConsultasDetalhe& q, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    v->addLayout(grade);
    // The left column's combos hold the long indicator texts ("0 - Normal
    // (Sem ocorrência ...)"); the right one's are short: the left gets more.
    grade->setColumnStretch(1, 3);
    // The label columns 0 and 2 keep a stretch of zero, so spare width is split 3 to 2 between the
    // field columns: of 500 extra pixels, about 300 go to the left and 200 to the right.
    grade->setColumnStretch(3, 2);

    rdgFormaApuracao = new framework::DBRadioGroup(this);
    rdgFormaApuracao->setObjectName("rdgFormaApuracao");
    // A widget can have only one layout, and Qt refuses a second while the first exists. The
    // group's own layout is therefore deleted before the horizontal one is installed, and this is
    // done before setItems adds the choices, so that they sit side by side in one row.
    delete rdgFormaApuracao->layout();
    new QHBoxLayout(rdgFormaApuracao);
    // The lists are matched by position: "Anual" stores "A" and "Trimestral" stores "T".
    rdgFormaApuracao->setItems({"Anual", "Trimestral"}, {hostdb::Value("A"), hostdb::Value("T")});
    rdgFormaApuracao->setDataSource(d, "ECF_FORMA_APURACAO");

    // Every combo on this page uses the same pair: CODIGO is matched with the bound column and
    // DESCRICAO is the text displayed. A query added for a new combo has to return both names.
    const std::string cod = "CODIGO", desc = "DESCRICAO";
    cbxSituacaoEspecial = novoCombo(this, "cbxSituacaoEspecial", d, "ECF_SIT_ESPECIAL",
                                    &q.Q_SituacaoEspecial, cod, desc);
    cbxInicioPeriodo = novoCombo(this, "cbxInicioPeriodo", d, "ECF_IND_SIT_INI_PER",
                                 &q.Q_InicioPeriodo, cod, desc);
    cbxTipoEcdEcf = novoCombo(this, "cbxTipoEcdEcf", d, "ECF_ECD_TIPO", &q.Q_TipoEcf, cod, desc);
    cbxFormaTributacao = novoCombo(this, "cbxFormaTributacao", d, "ECF_FORMA_TRIBUTACAO",
                                   &q.Q_FormaTributacao, cod, desc);
    cbxFormaTribPeriodo = novoCombo(this, "cbxFormaTribPeriodo", d, "ECF_FORMA_TRIB_PER",
                                    &q.Q_FormaTribPeriodo, cod, desc);
    cbxQualificacaoPJ = novoCombo(this, "cbxQualificacaoPJ", d, "ECF_COD_QUALIF_PJ",
                                  &q.Q_QualificacaoPJ, cod, desc);
    cbxEstimativaMensal = novoCombo(this, "cbxEstimativaMensal", d, "ECF_MES_BAL_RED",
                                    &q.Q_EstimativaMensal, cod, desc);
    cbxEscrituracao =
        novoCombo(this, "cbxEscrituracao", d, "ECF_TIP_ESC_PRE", &q.Q_Escrituracao, cod, desc);
    cbxCodQualifAssinante = novoCombo(this, "cbxCodQualifAssinante", d, "ECF_ASSINANTE_COD_QUALIF",
                                      &q.Q_CodQualifAssinante, cod, desc);
    cbxAvaliacaoEstoque = novoCombo(this, "cbxAvaliacaoEstoque", d, "ECF_IND_AVAL_ESTOQ",
                                    &q.Q_AvaliacaoEstoque, cod, desc);
    cbxCriterioReceita =
        novoCombo(this, "cbxCriterioReceita", d, "ECF_IND_REC_RECEITA", &q.Q_RecReceita, cod, desc);
    // The percentage and the SCP count further down use numeric edits, while the SCP code is a
    // plain text edit.
    edtPatrimonioRemanescente =
        novoNumero(this, "edtPatrimonioRemanescente", d, "ECF_PAT_REMAN_CIS");
    cbxPlanoReferencial = novoCombo(this, "cbxPlanoReferencial", d, "CODIGO_PLANO_REFERENCIAL",
                                    &q.Q_PlanoReferencial, cod, desc);
    // Note the prefix: this date is bound to an ECD_ column, although the special situation
    // indicator it accompanies is bound to an ECF_ one.
    edtDataSitEspecial = novaData(this, "edtDataSitEspecial", d, "ECD_DATA_SIT_ESP");
    edtCodigoScp = novoEdit(this, "edtCodigoScp", d, "ECF_ECD_COD_SCP");
    edtQtdScp = novoNumero(this, "edtQtdScp", d, "ECF_IND_QTE_SCP");
    chkMudancaPlanoContas = new framework::DBCheckBox(this);
    chkMudancaPlanoContas->setObjectName("chkMudancaPlanoContas");
    chkMudancaPlanoContas->setText("Houve Mudança Plano de Contas");
    // Stored as 1 when ticked and 0 when not.
    chkMudancaPlanoContas->setValues(1, 0);
    chkMudancaPlanoContas->setDataSource(d, "INDICADOR_MUDANCA_PLANO_CONTAS");

    // Counts grid rows, so a field can be inserted or moved without renumbering the others. The
    // left column fills rows 0 to 8; the counter then goes back to 0 for the right one.
    int l = 0;
    linha(grade, l++, 0, "Forma Apuração Exercício", rdgFormaApuracao);
    linha(grade, l++, 0, "Indicador de Situação Especial", cbxSituacaoEspecial);
    linha(grade, l++, 0, "Indicador do Início do Período", cbxInicioPeriodo);
    linha(grade, l++, 0, "Indicador do Tipo da ECD/ECF", cbxTipoEcdEcf);
    linha(grade, l++, 0, "Forma Tributação", cbxFormaTributacao);
    linha(grade, l++, 0, "Forma Tributação no Período (Detalhe)", cbxFormaTribPeriodo);
    linha(grade, l++, 0, "Qualificação da Pessoa Jurídica", cbxQualificacaoPJ);
    linha(grade, l++, 0, "Forma de Apuração da Estimativa Mensal", cbxEstimativaMensal);
    linha(grade, l++, 0, "Escrituração", cbxEscrituracao);
    l = 0;
    linha(grade, l++, 2, "Cód. Qualificação do Assinante", cbxCodQualifAssinante);
    linha(grade, l++, 2, "Método de Avaliação do Estoque Final", cbxAvaliacaoEstoque);
    linha(grade, l++, 2, "Critério Reconhecimento das Receitas (Lucro Presumido)",
          cbxCriterioReceita);
    linha(grade, l++, 2, "Patrimônio Remanescente em Caso de Cisão (%)", edtPatrimonioRemanescente);
    linha(grade, l++, 2, "Código Rastreamento Plano Contas Referencial ", cbxPlanoReferencial);
    linha(grade, l++, 2, "Data Sit. Especial", edtDataSitEspecial);
    linha(grade, l++, 2, "Código SCP", edtCodigoScp);
    linha(grade, l++, 2, "Qtd de SCP", edtQtdScp);
    // Here l is 8, after the eight right-hand rows 0 to 7, so the box lines up with
    // "Escrituração". It carries its own text, so it goes straight into field column 3 without a
    // label.
    grade->addWidget(chkMudancaPlanoContas, l, 3);

    pgcAssinantes = new QTabWidget(this);
    pgcAssinantes->setObjectName("pgcAssinantes");
    // AbaAssinantes builds its own content from the row and queries it is given. The Y600 page is
    // a plain widget with no layout yet, so one can still be set on it through tsY600.
    tsAssinantes = new AbaAssinantes(d, q, pgcAssinantes);
    tsAssinantes->setObjectName("tsAssinantes");
    tsY600 = new QWidget(pgcAssinantes);
    tsY600->setObjectName("tsY600");
    pgcAssinantes->addTab(tsAssinantes, "Identificação dos Assinantes da Escrituração");
    pgcAssinantes->addTab(tsY600,
                          "Y600 - Identificação e Remuneração de Sócios, Titulares, Dirigentes e "
                          "Conselheiros");
    // The stretch of 1 gives the extra height to the tabs, while the field grid keeps to what it
    // needs.
    v->addWidget(pgcAssinantes, 1);
}

}  // namespace computation
