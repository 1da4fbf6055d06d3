#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "hostdb/Dataset.h"
#include "hostdb/Date.h"

// The rules of a computation that need no window.
namespace computation {

// End of an open computation's period: 31 December of the start year, or the
// special-situation date (one day earlier for situation 9) when there is a
// special situation dated on or after the start. dataSitInvalida tells that a
// special date was given before the start and was ignored.
struct DataFinalCalculada {
    hostdb::Date dataFinal;
    bool dataSitInvalida = false;
};
DataFinalCalculada calculaDataFinal(const hostdb::Date& dataInicial, int64_t situacaoEspecial,
                                    const std::optional<hostdb::Date>& dataSituacao);

// How the CSLL-rate question looks for a start year.
struct OpcoesAliquotaCsll {
    QString caption;
    QStringList itens;
    QStringList valores;
    int colunas;
    int largura;
    QString valorPadrao;  // set when the start date changes
};
// Opening an existing computation (15% options from 2019).
OpcoesAliquotaCsll aliquotaCsllAoAbrir(int ano);
// Changing the start date (15% options from 2020).
OpcoesAliquotaCsll aliquotaCsllAoMudarData(int ano);

// The first closing check that fails for the record, in their order; empty
// when all pass. focoEstimativa: the monthly-estimate field is the one to fix.
struct FalhaFechamento {
    QString mensagem;
    bool focoEstimativa = false;
};
std::optional<FalhaFechamento> verificaFechamento(const hostdb::Dataset& apuracao);

// Texts of the closing and reopening refusals.
extern const char* const kMsgApuracaoAnteriorAberta;
extern const char* const kMsgApuracaoPosteriorFechada;

}  // namespace computation
