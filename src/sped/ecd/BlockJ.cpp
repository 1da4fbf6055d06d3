/*
 * Writes the statements block: the balance sheet and income statement through writeStatements, the
 * verification term of a substitute book, the closing term and the signatories. Nearly all its
 * data comes from two rows loaded in the context, ctx.apuracao and ctx.empresa, with columns
 * picked by name prefix. Signatories are gathered in a list first and written afterwards, so that
 * repeated ones can be dropped. J990 comes last because it counts the lines before it.
 */
#include "sped/ecd/EcdContext.h"

#include <algorithm>

#include "hostdb/Query.h"
#include "hostdb/StoredFile.h"
#include "sped/ecd/EcdText.h"
#include "util/Encoding.h"
#include "util/Text.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

void writeBlockJ(EcdContext& ctx) {
    ctx.put(ctx.rec("J001").set("IND_DAD", "0"));

    writeStatements(ctx);

    // Finality 1 marks a substitute book; J801, the term's signatory and J932 all hang on it.
    const bool substitute =
        util::trim(ctx.text(ctx.apuracao, "ECD_FINALIDADE_ESCRITURACAO")) == "1";
    if (substitute && ctx.layout.writes("J801")) {
        // The stored file arrives in pieces, so they are joined first and converted from
        // Windows-1252 as one text.
        std::string bytes;
        hostdb::readStoredFile(ctx.c, ctx.o.computationId, hostdb::StoredFileKind::Termo,
                               [&](const unsigned char* data, size_t size) {
                                   bytes.append(reinterpret_cast<const char*>(data), size);
                               });
        const std::string rtf = util::fromWindows1252(bytes);
        std::string name = ctx.text(ctx.apuracao, "ECD_NOME_ARQUIVO_RTF");
        // Keeps only the file name, whichever slash the path uses: docs/termo.rtf becomes
        // termo.rtf. A name without a slash stays as it is.
        auto slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name = name.substr(slash + 1);
        auto& l = ctx.rec("J801");
        l.set("TIPO_DOC", "001").set("DESC_RTF", name);
        l.set("COD_MOT_SUBS", ctx.text(ctx.apuracao, "CODIGO_MOTIVO_SUBSTITUICAO"));
        // The RTF may span several lines, so J801FIM in the next field shows where it ends.
        l.setMultiline("ARQ_RTF", rtf).set("IND_FIM_RTF", "J801FIM");
        ctx.put(l);
    }

    auto& j900 = ctx.rec("J900");
    j900.set("DNRC_ENCER", "TERMO DE ENCERRAMENTO");
    j900.set("NUM_ORD", ctx.numOrd());
    j900.set("NAT_LIVR", ctx.natLivr()).set("NOME", ctx.text(ctx.empresa, "RAZAO_SOCIAL"));
    // A marker text, as in I030: block 9 is still to be written, so the total is not known.
    j900.set("QTD_LIN", "QTD_LIN_J900");
    j900.set("DT_INI_ESCR", ctx.dateText(ctx.s)).set("DT_FIN_ESCR", ctx.dateText(ctx.e));
    ctx.put(j900);

    // J930 signatories: accountant and attorney (without duplicates), then the
    // person responsible for the verification term of a substitute book.
    Query qualif(ctx.c,
                 "SELECT DESCRICAO FROM V_ECF_COD_QUALIFICACAO"
                 " WHERE ID_ECF_COD_QUALIFICACAO = :ID");
    // Turns the id in the given column into its description. A null id and an id without a row
    // both give nullopt, which makes the callers leave the signatory out. The query is shared by
    // all calls, so it is closed before returning.
    auto qualification = [&](const std::string& idColumn) -> std::optional<std::string> {
        const Value& id = field(ctx.apuracao, idColumn);
        if (id.isNull()) return std::nullopt;
        qualif.bind("ID", id).open();
        std::optional<std::string> r;
        if (!qualif.eof()) r = qualif.field(0).asString();
        qualif.close();
        return r;
    };
    auto dateOf = [&](const std::string& column) {
        const Value& v = field(ctx.apuracao, column);
        return v.isNull() ? std::string() : ctx.dateText(v.asDate());
    };
    auto yearOf = [&](const std::string& column) {
        const Value& v = field(ctx.apuracao, column);
        return v.isNull() ? std::string() : std::to_string(v.asDate().year());
    };
    std::vector<std::vector<std::string>> signers;
    // Reads one signatory from the columns that start with p and adds it to the list. One without
    // a name or a known qualification is skipped. With contador false the duplicate test is left
    // out and IND_RESP_LEGAL is fixed at N.
    auto signer = [&](const std::string& p, const std::string& idColumn, bool contador) {
        if (field(ctx.apuracao, p + "NOME").isNull()) return;
        auto q = qualification(idColumn);
        if (!q) return;
        std::string cod = ctx.text(ctx.apuracao, p + "COD_QUALIF");
        // Only codes 900 and 910 get a certificate sequence, made of state, year and number: SP,
        // 2020 and 12345 give SP/2020/12345.
        std::string seq = (cod == "900" || cod == "910")
                              ? ctx.text(ctx.apuracao, p + "CRC_UF") + "/" +
                                    yearOf(p + "CRC_DATA") + "/" + ctx.text(ctx.apuracao, p + "CRC")
                              : "";
        // The window may keep the number with its edit mask: without it.
        std::vector<std::string> f = {ctx.text(ctx.apuracao, p + "NOME"),
                                      identCode(ctx.text(ctx.apuracao, p + "CNPJ_CPF")),
                                      *q,
                                      cod,
                                      ctx.text(ctx.apuracao, p + "CRC"),
                                      ctx.text(ctx.apuracao, p + "EMAIL"),
                                      ctx.text(ctx.apuracao, p + "FONE"),
                                      ctx.text(ctx.apuracao, p + "CRC_UF"),
                                      seq,
                                      dateOf(p + "CRC_DATA"),
                                      contador ? ctx.text(ctx.apuracao, p + "RESP_LEGAL") : "N"};
        // Two signatories are duplicates only when all their fields match. The same person with
        // another qualification or e-mail still gets a second line.
        if (!contador || std::find(signers.begin(), signers.end(), f) == signers.end())
            signers.push_back(f);
    };
    signer("ECF_CONTADOR_", "ID_ECF_COD_QUALIFICACAO", true);
    signer("ECF_PROCURADOR_", "ID_ECF_PROC_COD_QUALIFICACAO", true);
    // The term's signatory follows even when equal to one above; one who signs
    // as the term's accountant or auditor (910, 920) signs the term only
    // (J932): J930 has no such qualification.
    const std::string termCode = util::trim(ctx.text(ctx.apuracao, "ECD_RESP_TERMO_COD_QUALIF"));
    if (substitute && termCode != "910" && termCode != "920")
        signer("ECD_RESP_TERMO_", "ID_ECD_RESP_TERMO_COD_QUALIF", false);
    // These names pair by position with the values that signer puts in f: a field added or moved
    // in one must be added or moved in the other.
    static const char* const kJ930[] = {
        "IDENT_NOM", "IDENT_CPF_CNPJ", "IDENT_QUALIF", "COD_ASSIN", "IND_CRC",       "EMAIL",
        "FONE",      "UF_CRC",         "NUM_SEQ_CRC",  "DT_CRC",    "IND_RESP_LEGAL"};
    for (const auto& f : signers) {
        auto& l = ctx.rec("J930");
        for (size_t k = 0; k < f.size(); ++k) l.set(kJ930[k], f[k]);
        ctx.put(l);
    }

    // Written for whatever code the term's signatory has, so one who is not 910 or 920 appears
    // both in J930 and here. Without a known qualification there is no J932.
    if (substitute && ctx.layout.writes("J932")) {
        if (auto q = qualification("ID_ECD_RESP_TERMO_COD_QUALIF")) {
            const std::string p = "ECD_RESP_TERMO_";
            auto& l = ctx.rec("J932");
            l.set("IDENT_NOM_T", ctx.text(ctx.apuracao, p + "NOME"));
            l.set("IDENT_CPF_CNPJ_T", identCode(ctx.text(ctx.apuracao, p + "CNPJ_CPF")));
            l.set("IDENT_QUALIF_T", *q)
                .set("COD_ASSIN_T", ctx.text(ctx.apuracao, p + "COD_QUALIF"));
            l.set("IND_CRC_T", ctx.text(ctx.apuracao, p + "CRC"));
            l.set("EMAIL_T", ctx.text(ctx.apuracao, p + "EMAIL"))
                .set("FONE_T", ctx.text(ctx.apuracao, p + "FONE"));
            l.set("UF_CRC_T", ctx.text(ctx.apuracao, p + "CRC_UF"));
            l.set("NUM_SEQ_CRC_T", ctx.text(ctx.apuracao, p + "CRC_UF") + yearOf(p + "CRC_DATA") +
                                       ctx.text(ctx.apuracao, p + "CRC"));
            l.set("DT_CRC_T", dateOf(p + "CRC_DATA"));
            ctx.put(l);
        }
    }

    // The added one is J990 itself.
    ctx.put(ctx.rec("J990").set("QTD_LIN_J", ctx.out.blockCount('J') + 1));
}

}  // namespace sped::ecd
