/*
 * Supplies the lookup lists of a computation as datasets and translates between qualification row
 * ids and their codes. The constructor gives each dataset its statement, abreTodas opens them, and
 * reabreVersao runs the two version-dependent ones again with a new layout label. Most lists show
 * the code in front of the description, and the fixed ones are written as SELECTs so that they
 * behave like the rest. The qualifications are split by codes 910 and 920, and the same split is
 * used when a missing id is looked up from its code.
 */
#include "computation/ConsultasDetalhe.h"

#include <utility>
#include <vector>

namespace computation {

namespace {

// The code leads the text, so the screen shows the value that is stored.
std::string codigoDescricao(const std::string& view) {
    return "SELECT CODIGO, CAST(CODIGO AS VARCHAR(10)) || ' - ' || DESCRICAO AS DESCRICAO FROM " +
           view + " ORDER BY CODIGO";
}

// The label is compared as text, which orders correctly because labels are padded to four digits:
// '0010' is above '0007', whereas '10' would be too but '6' would wrongly be. A null VERSAO makes
// the comparison unknown, so the row falls to the ELSE text. The newer description is shown as
// stored, without a code put in front.
std::string comVersao(const std::string& view, int codigoVersao) {
    std::string c = std::to_string(codigoVersao);
    return "SELECT CODIGO, CASE WHEN CODIGO = " + c +
           " AND CAST(:VERSAO AS VARCHAR(4)) >= '0007' AND DESCRICAO_VERSAO_0007 IS NOT NULL"
           " THEN DESCRICAO_VERSAO_0007 ELSE CAST(CODIGO AS VARCHAR(10)) || ' - ' || DESCRICAO "
           "END AS DESCRICAO FROM " +
           view + " ORDER BY CODIGO";
}

// A fixed list as a statement, so the lookup works like any other.
std::string listaFixa(const std::vector<std::pair<const char*, const char*>>& itens) {
    // Two entries become two SELECTs joined by UNION ALL, each naming both columns. Texts go
    // between quotes unchanged, so an entry must not contain an apostrophe.
    std::string sql;
    for (const auto& [codigo, texto] : itens) {
        if (!sql.empty()) sql += "\nUNION ALL ";
        sql += std::string("SELECT '") + codigo + "' AS CODIGO, '" + texto + "' AS DESCRICAO";
    }
    return sql;
}

// The row id is selected along with the code because codigoDaQualificacao searches by it. The
// trailing space lets a WHERE be appended directly.
const char* kQualificacao =
    "SELECT ID_ECF_COD_QUALIFICACAO, CODIGO, CAST(CODIGO AS VARCHAR(10)) || ' - ' || DESCRICAO "
    "AS DESCRICAO FROM V_ECF_COD_QUALIFICACAO ";

}  // namespace

ConsultasDetalhe::ConsultasDetalhe(hostdb::Connection& db)
    : Q_SituacaoEspecial(db, comVersao("V_ECF_IND_SITUACAO_ESPECIAL", 7)),
      Q_InicioPeriodo(db, comVersao("V_ECF_IND_INICIO_PERIODO", 3)),
      Q_TipoEcf(db, codigoDescricao("V_ECF_IND_TIPO_ECF")),
      Q_FormaTributacao(db, codigoDescricao("V_ECF_FORMA_TRIBUTACAO")),
      Q_FormaTribPeriodo(db, codigoDescricao("V_ECF_FORMA_TRIBUTACAO_PERIODO")),
      Q_QualificacaoPJ(db, codigoDescricao("V_ECF_QUALIFICACAO_PJ")),
      Q_EstimativaMensal(db, codigoDescricao("V_ECF_FORMA_APUR_ESTIMA_MENSAL")),
      Q_Escrituracao(db, codigoDescricao("V_ECF_ESCRITURACAO")),
      Q_CodQualifAssinante(db, codigoDescricao("V_ECF_COD_QUALIFICACAO")),
      Q_AvaliacaoEstoque(db, codigoDescricao("V_ECF_AVALIACAO_ESTOQUE")),
      Q_RecReceita(db, codigoDescricao("V_ECF_IND_REC_RECEITA")),
      Q_PlanoReferencial(db, listaFixa({{"", ""},
                                        {"1", "PJ em Geral - Lucro Real"},
                                        {"2", "PJ em Geral - Lucro Presumido"},
                                        {"3", "Financeiras - Lucro Real"},
                                        {"4", "Seguradoras - Lucro Real"},
                                        {"5", "Imunes e Isentas em Geral"},
                                        {"6", "Imunes e Isentas - Financeiras"},
                                        {"7", "Imunes e Isentas - Seguradoras"},
                                        {"8", "Entidades Fechadas de Previdência Complementar"},
                                        {"9", "Partidos Políticos"},
                                        {"10", "Financeiras - Lucro Presumido"}})),
      Q_MotivoSubstituicao(db,
                           listaFixa({{"001", "001 Mudanças de saldos das contas"},
                                      {"002", "002 Alteração de assinatura"},
                                      {"003", "003 Alteração de demonstrações contábeis"},
                                      {"004", "004 Alteração da forma de escrituração contábil"},
                                      {"005", "005 Alteração do número do livro"},
                                      {"099", "099 Outros"}})),
      Q_UF(db, "SELECT UF FROM ESTADO WHERE UF <> 'EX' ORDER BY UF"),
      Q_QualifAssinante(
          db, std::string(kQualificacao) + "WHERE CODIGO NOT IN (910, 920) ORDER BY CODIGO"),
      Q_QualifTermo(db, std::string(kQualificacao) + "WHERE CODIGO IN (910, 920) ORDER BY CODIGO") {
}

// A dataset added to the struct must be added here too, or this call leaves it closed. VERSAO is
// not set here; that is the work of reabreVersao.
void ConsultasDetalhe::abreTodas() {
    for (hostdb::Dataset* d :
         {&Q_SituacaoEspecial, &Q_InicioPeriodo, &Q_TipoEcf, &Q_FormaTributacao,
          &Q_FormaTribPeriodo, &Q_QualificacaoPJ, &Q_EstimativaMensal, &Q_Escrituracao,
          &Q_CodQualifAssinante, &Q_AvaliacaoEstoque, &Q_RecReceita, &Q_PlanoReferencial,
          &Q_MotivoSubstituicao, &Q_UF, &Q_QualifAssinante, &Q_QualifTermo})
        d->open();
}

void ConsultasDetalhe::reabreVersao(const std::string& versaoEcf) {
    for (hostdb::Dataset* d : {&Q_SituacaoEspecial, &Q_InicioPeriodo}) {
        d->close();
        // An empty label is passed as null, which brings back the ordinary texts. The list is
        // closed first so that opening it runs the query with the new value.
        d->setParam("VERSAO", versaoEcf.empty() ? hostdb::Value() : hostdb::Value(versaoEcf));
        d->open();
    }
}

hostdb::Value codigoDaQualificacao(const hostdb::Dataset& lista, const hostdb::Value& id) {
    // A null id or a closed list gives null, the same answer as an id that is not found, so
    // callers cannot tell these cases apart.
    if (id.isNull() || !lista.isOpen()) return {};
    int fId = lista.fieldIndex("ID_ECF_COD_QUALIFICACAO"), fCod = lista.fieldIndex("CODIGO");
    for (int r = 0; r < lista.recordCount(); ++r)
        if (lista.valueAt(r, fId).sameAs(id)) return lista.valueAt(r, fCod);
    return {};
}

void preencheIdsQualificacao(hostdb::Connection& db, hostdb::Dataset& t) {
    struct Par {
        const char* id;
        const char* codigo;
        const char* filtro;
    };
    static const Par pares[] = {
        {"ID_ECF_COD_QUALIFICACAO", "ECF_CONTADOR_COD_QUALIF", "NOT IN (910, 920)"},
        {"ID_ECF_PROC_COD_QUALIFICACAO", "ECF_PROCURADOR_COD_QUALIF", "NOT IN (910, 920)"},
        {"ID_ECD_RESP_TERMO_COD_QUALIF", "ECD_RESP_TERMO_COD_QUALIF", "IN (910, 920)"},
    };
    for (const Par& p : pares) {
        const hostdb::Value& codigo = t.value(p.codigo);
        // An id already present is kept even if its code differs; only a gap with a known code is
        // filled.
        if (!t.value(p.id).isNull() || codigo.isNull()) continue;
        // MIN reduces several rows with the same code to one id, and gives null when there is
        // none. The filter matches the list behind the combo: an accountant code of 910 finds
        // nothing, since that list would not offer it.
        hostdb::Value id = db.scalar(std::string("SELECT MIN(ID_ECF_COD_QUALIFICACAO) FROM "
                                                 "V_ECF_COD_QUALIFICACAO WHERE CODIGO = :c AND "
                                                 "CODIGO ") +
                                         p.filtro,
                                     {{"c", codigo.asInt()}});
        // The value goes into the current record only; posting it is left to the caller.
        if (!id.isNull()) t.setValue(p.id, id);
    }
}

}  // namespace computation
