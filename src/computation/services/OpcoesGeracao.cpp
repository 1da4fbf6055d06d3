/*
 * Fills the starting options of an ECD or ECF run from the stored computation. Both functions read
 * its row, throw when there is none, and choose the layout from the start date.
 */
#include "computation/services/OpcoesGeracao.h"

#include <stdexcept>
#include <string>

#include "computation/services/FiliaisPadrao.h"
#include "hostdb/Query.h"
#include "hostdb/routines/PkgApuracaoContabil.h"

namespace computation::services {

namespace {

namespace PkgApuracaoContabil = hostdb::routines::PkgApuracaoContabil;

std::runtime_error naoEncontrada(int64_t apuracao) {
    return std::runtime_error("Apuração " + std::to_string(apuracao) + " não encontrada.");
}

}  // namespace

sped::ecd::EcdOptions opcoesEcd(hostdb::Connection& c, int64_t apuracao,
                                std::optional<int64_t> empresa) {
    hostdb::Query a(c,
                    "SELECT CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL FROM APURACAO_CONTABIL"
                    " WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", apuracao).open();
    if (a.eof()) throw naoEncontrada(apuracao);
    sped::ecd::EcdOptions o;
    // A company passed by the caller wins over the one stored in the computation. It must be set
    // before the branch lines, which are read for o.company.
    o.company = empresa.value_or(a.field(0).asInt());
    if (!a.field(1).isNull()) o.start = a.field(1).asDate();
    if (!a.field(2).isNull()) o.end = a.field(2).asDate();
    a.close();
    o.branchLines = filiaisPadrao(c, o.company).linhas();
    o.computationId = apuracao;
    // A missing start date and a date with no known version both end as an empty layout, so
    // callers must expect one.
    o.layout = o.start ? PkgApuracaoContabil::BuscaVersaoECD(c, *o.start).value_or("") : "";
    return o;
}

sped::ecf::EcfOptions opcoesEcf(hostdb::Connection& c, int64_t apuracao) {
    hostdb::Query a(c,
                    "SELECT CODIGO_EMPRESA, DATA_INICIAL, ECF_SIT_ESPECIAL FROM APURACAO_CONTABIL"
                    " WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", apuracao).open();
    if (a.eof()) throw naoEncontrada(apuracao);
    sped::ecf::EcfOptions o;
    o.company = a.field(0).asInt();
    o.computationId = apuracao;
    if (!a.field(1).isNull()) {
        // Stays without a value when the column is null, so the version lookup can tell "no
        // special situation" from a stored 0.
        std::optional<int64_t> situacao;
        if (!a.field(2).isNull()) situacao = a.field(2).asInt();
        o.layout =
            PkgApuracaoContabil::BuscaVersaoECF(c, a.field(1).asDate(), situacao).value_or("");
    }
    return o;
}

}  // namespace computation::services
