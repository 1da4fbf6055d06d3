#include "hostdb/routines/SqlFunctions.h"

#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "hostdb/routines/PkgErro.h"

namespace hostdb::routines {

void registerSqlFunctions(Connection& c) {
    using Args = std::vector<Value>;
    c.registerFunction("SO_NUMERO", 1, [](const Args& a) { return soNumeroValue(a[0]); });
    c.registerFunction("FORMATA_CNPJ", 1, [](const Args& a) { return formataCnpjValue(a[0]); });
    c.registerFunction("FORMATA_CPF", 1, [](const Args& a) { return formataCpfValue(a[0]); });
    c.registerFunction("FORMATA_RG_INSCRICAO", 3,
                       [](const Args& a) { return formataRgInscricaoValue(a[0], a[1], a[2]); });
    c.registerFunction("SAFE_TO_NUMBER", 1, [](const Args& a) { return safeToNumberValue(a[0]); });
    c.registerFunction("NIVEL", 1, [](const Args& a) {
        if (a[0].isNull()) return Value();
        auto n = PkgContaContabil::NIVEL(a[0].asString());
        return n ? Value(*n) : Value();
    });
    c.registerFunction("MENSAGEM_ERRO", 1, [](const Args& a) {
        return a[0].isNull() ? Value() : Value(PkgErro::MENSAGEM_ERRO(a[0].asString()));
    });
}

}  // namespace hostdb::routines
