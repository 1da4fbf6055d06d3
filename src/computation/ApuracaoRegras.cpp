/*
 * Works out the end date of a period, picks the CSLL rate options for a year and checks whether a
 * computation may be closed. The functions take plain values or a read-only dataset and return a
 * result; showing messages, moving the focus and storing values are left to the caller. The
 * closing checks run in a fixed order and stop at the first failure, and later ones rely on what
 * earlier ones have ruled out.
 */
#include "computation/ApuracaoRegras.h"

namespace computation {

// A const at namespace scope is local to its unit by default. The extern declarations in the
// included header are what let other units link to these two texts.
const char* const kMsgApuracaoAnteriorAberta =
    "Operação não permitida! Existem períodos de apuração anterior ao atual em aberto.";
const char* const kMsgApuracaoPosteriorFechada =
    "Operação não permitida! Existem períodos de apuração posterior ao atual já fechados.";

DataFinalCalculada calculaDataFinal(const hostdb::Date& dataInicial, int64_t situacaoEspecial,
                                    const std::optional<hostdb::Date>& dataSituacao) {
    DataFinalCalculada r{hostdb::Date(dataInicial.year(), 12, 31)};
    if (situacaoEspecial > 0) {
        // With a start of 10 May and a special date of 20 August, situation 9 ends the period on
        // 19 August and any other positive situation on 20 August. A date equal to the start is
        // accepted.
        if (dataSituacao && *dataSituacao >= dataInicial)
            r.dataFinal = situacaoEspecial == 9 ? dataSituacao->addDays(-1) : *dataSituacao;
        else
            r.dataSitInvalida = true;
    }
    return r;
}

namespace {

OpcoesAliquotaCsll antes2015() {
    return {"PJ Sujeita à Alíquota da CSLL de 15%", {"Sim", "Não"}, {"S", "N"}, 2, 114, "N"};
}
OpcoesAliquotaCsll de9a20com17() {
    return {"PJ Sujeita à Alíquota da CSLL de 9% ou 17% ou 20%",
            {"9%", "17%", "20%"},
            {"1", "2", "3"},
            3,
            159,
            "2"};
}
// Items and stored codes pair by position. 15% is stored as "4" while 20% keeps the "3" it has in
// the 17% set, so the codes do not rise with the rates and must not be sorted.
OpcoesAliquotaCsll de9a20com15() {
    return {"PJ Sujeita à Alíquota da CSLL de 9% ou 15% ou 20%",
            {"9%", "15%", "20%"},
            {"1", "4", "3"},
            3,
            159,
            "1"};
}

}  // namespace

OpcoesAliquotaCsll aliquotaCsllAoAbrir(int ano) {
    if (ano < 2015) return antes2015();
    return ano <= 2018 ? de9a20com17() : de9a20com15();
}

// Differs from aliquotaCsllAoAbrir only for 2019: here that year gives the 17% set with default
// "2", there the 15% set with default "1".
OpcoesAliquotaCsll aliquotaCsllAoMudarData(int ano) {
    if (ano < 2015) return antes2015();
    return ano <= 2019 ? de9a20com17() : de9a20com15();
}

namespace {

QString texto(const hostdb::Dataset& d, const char* campo) {
    return QString::fromStdString(d.value(campo).asString());
}
bool nulo(const hostdb::Dataset& d, const char* campo) {
    return d.value(campo).isNull();
}
bool algumNulo(const hostdb::Dataset& d, std::initializer_list<const char*> campos) {
    for (const char* c : campos)
        if (nulo(d, c)) return true;
    return false;
}
// Null is tested first, so an empty field matches no code, not even 0, and is never converted to a
// number.
bool ehCodigo(const hostdb::Dataset& d, const char* campo, int codigo) {
    return !nulo(d, campo) && d.value(campo).asInt() == codigo;
}

}  // namespace

std::optional<FalhaFechamento> verificaFechamento(const hostdb::Dataset& d) {
    const QString forma = texto(d, "ECF_FORMA_APURACAO");
    const QString trib = texto(d, "ECF_FORMA_TRIB_PER");
    const QString estimativa = texto(d, "ECF_MES_BAL_RED");
    // Null is kept apart from the text because the first two checks ask whether an estimate
    // exists, and the next two ask which one it is.
    const bool semEstimativa = nulo(d, "ECF_MES_BAL_RED");
    const bool real = trib == "R" || trib == "E";
    const QString anual = "Se Forma de Apuração igual \"Anual\"";

    if (forma == "A" && semEstimativa)
        return FalhaFechamento{
            "Se Forma de Apuração igual \"Anual\" a forma de apuração da "
            "estivativa mensal deve ser informada!",
            true};
    if (forma == "T" && !semEstimativa)
        return FalhaFechamento{
            "Se Forma de Apuração igual \"Trimestral\" a Forma de Apuração da "
            "Estivativa Mensal não deve ser informada!",
            true};
    // An annual computation with a null estimate has already returned above, so a stored value is
    // compared here. Outside "R" and "E" only "0" passes; with them "0", "E" and "B" do.
    if (forma == "A" && !real && estimativa != "0")
        return FalhaFechamento{
            anual + "\r" +
                "Forma de Tributação no Período diferente \"Real\" ou \"Real Estimativa\"" + "\r" +
                "Forma de Apuração da Estimativa Mensal deve ser \"Fora do Período\"!",
            true};
    if (forma == "A" && real && estimativa != "0" && estimativa != "E" && estimativa != "B")
        return FalhaFechamento{
            anual + "\r" + "Forma de Tributação no Período igual \"Real\" ou \"Real Estimativa\"" +
                "\r" +
                "Forma de Apuração da Estimativa Mensal deve ser \"Fora do Período\" ou \"Receita "
                "Bruta\" ou \"Balanço ou Balancete\"!",
            true};
    // Fails only when both fields hold "N"; any other content in either one lets the check pass.
    if (texto(d, "ECF_CONTADOR_RESP_LEGAL") == "N" && texto(d, "ECF_PROCURADOR_RESP_LEGAL") == "N")
        return FalhaFechamento{"Um dos assinantes deve ser o Responsável Legal pela Apuração"};
    // Each signer is judged alone: code 900 makes that signer's own three CRC fields mandatory,
    // and other codes leave them optional.
    if ((ehCodigo(d, "ECF_PROCURADOR_COD_QUALIF", 900) &&
         algumNulo(d,
                   {"ECF_PROCURADOR_CRC", "ECF_PROCURADOR_CRC_UF", "ECF_PROCURADOR_CRC_DATA"})) ||
        (ehCodigo(d, "ECF_CONTADOR_COD_QUALIF", 900) &&
         algumNulo(d, {"ECF_CONTADOR_CRC", "ECF_CONTADOR_CRC_UF", "ECF_CONTADOR_CRC_DATA"})))
        return FalhaFechamento{
            "O assinante da escrituração que estiver qualificado como Contador "
            "deverá ter os dados do CRC preenchidos."};
    // The term responsible matters only for purpose "1"; a new row starts with "0" and skips this
    // block. Of the two codes offered for the term, 910 requires the CRC fields and 920 does not.
    if (texto(d, "ECD_FINALIDADE_ESCRITURACAO") == "1") {
        if (nulo(d, "ECD_RESP_TERMO_COD_QUALIF"))
            return FalhaFechamento{
                "A qualificação do responsável pelo termo de verificação para "
                "fins de substituição da ECD não foi informado."};
        if (ehCodigo(d, "ECD_RESP_TERMO_COD_QUALIF", 910) &&
            algumNulo(d,
                      {"ECD_RESP_TERMO_CRC", "ECD_RESP_TERMO_CRC_UF", "ECD_RESP_TERMO_CRC_DATA"}))
            return FalhaFechamento{
                "O responsável pelo termo de verificação para fins de "
                "substituição da ECD deverá ter os dados do CRC preenchidos."};
    }
    return std::nullopt;
}

}  // namespace computation
