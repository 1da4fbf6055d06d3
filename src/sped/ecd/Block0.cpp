/*
 * Writes block 0 of the ECD: the 0000 from the computation and its company, the 0001, one 0007 for
 * each distinct pair of UF and registration, and the closing 0990. The records are put in the
 * order that checkSpedStructure demands, with 0000 first, 0001 second and 0990 last. Along the way
 * ctx.indEscCons is set, and the closing count is taken from the output.
 */
#include "sped/ecd/EcdContext.h"

#include <set>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"
#include "hostdb/routines/Formatacao.h"
#include "sped/ecd/EcdText.h"
#include "util/Encoding.h"
#include "util/Text.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

void writeBlock0(EcdContext& ctx) {
    // 0000 from the computation, its company and the company's city; a
    // postal code without a city row gives no line.
    Query q(ctx.c,
            "SELECT A.DATA_INICIAL, A.DATA_FINAL, A.ECF_SIT_ESPECIAL, A.ECD_DATA_SIT_ESP,"
            " A.ECF_IND_SIT_INI_PER, A.ECD_FINALIDADE_ESCRITURACAO,"
            " A.ECD_HASH_ESCRITU_SUBSTITUIDA, A.ECF_ECD_TIPO, A.ECF_ECD_COD_SCP,"
            " A.ESCRITURACAO_CONSOLIDADA, A.INDICADOR_MUDANCA_PLANO_CONTAS,"
            " A.CODIGO_PLANO_REFERENCIAL, E.RAZAO_SOCIAL, E.CGC, E.UF, E.INSCRICAO_ESTADUAL,"
            " E.INSCRICAO_MUNICIPAL, E.NUMERO_REGISTRO, E.EMPRESA_GRANDE_PORTE,"
            " CI.CODIGO_MUNICIPIO_IBGE"
            " FROM APURACAO_CONTABIL A"
            " JOIN EMPRESA E ON E.CODIGO_EMPRESA = A.CODIGO_EMPRESA"
            " JOIN CEP P ON P.CEP = E.CEP"
            " JOIN CIDADE CI ON CI.ID_CIDADE = P.CODIGO_CIDADE"
            " WHERE A.ID_APURACAO_CONTABIL = :ID");
    q.bind("ID", ctx.o.computationId);
    for (q.open(); !q.eof(); q.next()) {
        EcdContext::Row r = rowOf(q);
        int64_t sit = field(r, "ECF_SIT_ESPECIAL").asInt();  // null read as 0
        // Situations 5 and 6 give "1", 2 gives "2", 3 and 4 give "3", and 1 gives "4"; 0 or any
        // other value leaves the field empty.
        std::string indSit;
        if (sit == 5 || sit == 6) indSit = "1";
        if (sit == 2) indSit = "2";
        if (sit == 3 || sit == 4) indSit = "3";
        if (sit == 1) indSit = "4";
        // With situation 2, say, DT_FIN comes from ECD_DATA_SIT_ESP; with 0 or null it is
        // DATA_FINAL. A null date is written as empty text.
        const Value& dtFin = sit != 0 ? field(r, "ECD_DATA_SIT_ESP") : field(r, "DATA_FINAL");
        // Trimmed so that padding cannot defeat the comparison with "1" that decides on
        // COD_HASH_SUB.
        std::string finalidade = util::trim(ctx.text(r, "ECD_FINALIDADE_ESCRITURACAO"));
        // Kept in ctx, so the value outlives this function. Anything but "1" counts as N.
        ctx.indEscCons = ctx.text(r, "ESCRITURACAO_CONSOLIDADA") == "1" ? "S" : "N";
        auto& l = ctx.rec("0000");
        l.set("LECD", "LECD");
        l.set("DT_INI", field(r, "DATA_INICIAL").isNull()
                            ? std::string()
                            : ctx.dateText(field(r, "DATA_INICIAL").asDate()));
        l.set("DT_FIN", dtFin.isNull() ? std::string() : ctx.dateText(dtFin.asDate()));
        l.set("NOME", util::utf8Left(ctx.text(r, "RAZAO_SOCIAL"), 100));
        l.set("CNPJ", identCode(ctx.text(r, "CGC")));
        l.set("UF", ctx.text(r, "UF"));
        l.set("IE", identCode(ctx.text(r, "INSCRICAO_ESTADUAL")));
        const Value& ibge = field(r, "CODIGO_MUNICIPIO_IBGE");
        // Padded on the left to seven places: 12345 becomes 0012345.
        l.set("COD_MUN", ibge.isNull() ? std::string() : leftPad(ibge.asString(), 7, '0'));
        l.set("IM", identCode(ctx.text(r, "INSCRICAO_MUNICIPAL")));
        l.set("IND_SIT_ESP", indSit);
        l.set("IND_SIT_INI_PER", ctx.text(r, "ECF_IND_SIT_INI_PER"));
        l.set("IND_NIRE", field(r, "NUMERO_REGISTRO").isNull() ? "0" : "1");
        l.set("IND_FIN_ESC", finalidade);
        l.set("COD_HASH_SUB", finalidade == "1"
                                  ? upper(util::trim(ctx.text(r, "ECD_HASH_ESCRITU_SUBSTITUIDA")))
                                  : "");
        l.set("IND_GRANDE_PORTE", ctx.text(r, "EMPRESA_GRANDE_PORTE"));
        l.set("TIP_ECD", ctx.text(r, "ECF_ECD_TIPO"));
        l.set("COD_SCP", ctx.text(r, "ECF_ECD_COD_SCP"));
        l.set("IDENT_MF", "N");
        l.set("IND_ESC_CONS", ctx.indEscCons);
        l.set("IND_CENTRALIZADA", "0");
        l.set("IND_MUDANC_PC", ctx.text(r, "INDICADOR_MUDANCA_PLANO_CONTAS"));
        l.set("COD_PLAN_REF", ctx.text(r, "CODIGO_PLANO_REFERENCIAL"));
        ctx.put(l);
    }

    ctx.put(ctx.rec("0001").set("IND_DAD", "0"));

    // 0007: the company and the companies registered as its selected branches.
    Query r7(ctx.c,
             "SELECT 0 AS ORDEM, E.UF, E.INSCRICAO_ESTADUAL FROM EMPRESA E"
             " WHERE E.CODIGO_EMPRESA = :E"
             " UNION ALL"
             " SELECT 1, E2.UF, E2.INSCRICAO_ESTADUAL FROM FILIAL F"
             " JOIN EMPRESA EF ON EF.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL"
             " JOIN EMPRESA E2 ON TRIM(E2.CGC) = TRIM(EF.CGC)"
             "  AND TRIM(E2.INSCRICAO_ESTADUAL) = TRIM(EF.INSCRICAO_ESTADUAL)"
             " WHERE F.CODIGO_EMPRESA = :E AND F.ATIVO = 1 AND F.COLIGADA = 0"
             " AND " +
                 hostdb::scratch::inList("F.ID_FILIAL", hostdb::scratch::kBranches));
    r7.bind("E", ctx.company);
    // Holds the pairs as they are written, after SO_NUMERO, so raw texts that reduce to the same
    // result give one 0007. Repeats can arise because the join on CGC and INSCRICAO_ESTADUAL may
    // match several EMPRESA rows.
    std::set<std::pair<std::string, std::string>> seen;
    for (r7.open(); !r7.eof(); r7.next()) {
        std::string uf = r7.field(1).asString();
        std::string ie = r7.field(2).asString();
        // ORDEM 0 marks the company's own row. Only there does ISENTO stay as text; a branch's
        // registration goes through SO_NUMERO whatever it holds.
        std::string inscr = (r7.field(0).asInt() == 0 && util::trim(ie) == "ISENTO")
                                ? ie
                                : hostdb::routines::SO_NUMERO(ie);
        if (!seen.insert({uf, inscr}).second) continue;
        ctx.put(ctx.rec("0007").set("COD_ENT_REF", uf).set("COD_INSCR", inscr));
    }

    // The 1 added is the 0990 itself, not yet written when the count is taken. After 0000, 0001
    // and two 0007 records the field holds 4 + 1 = 5, the same figure Checker::finish expects.
    ctx.put(ctx.rec("0990").set("QTD_LIN_0", ctx.out.blockCount('0') + 1));
}

}  // namespace sped::ecd
