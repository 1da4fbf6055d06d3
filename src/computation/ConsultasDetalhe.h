#pragma once
#include <memory>

#include "hostdb/Dataset.h"

// The lists behind the lookups of the computation detail window: the host's
// code views, the states, the qualification rows and two fixed lists.
namespace computation {

struct ConsultasDetalhe {
    explicit ConsultasDetalhe(hostdb::Connection& db);

    // CODIGO || ' - ' || DESCRICAO; code 7 (resp. 3) shows its text of layout
    // 0007 on when the parameter VERSAO (the ECF label) is at least '0007'.
    hostdb::Dataset Q_SituacaoEspecial;
    hostdb::Dataset Q_InicioPeriodo;
    hostdb::Dataset Q_TipoEcf;
    hostdb::Dataset Q_FormaTributacao;
    hostdb::Dataset Q_FormaTribPeriodo;
    hostdb::Dataset Q_QualificacaoPJ;
    hostdb::Dataset Q_EstimativaMensal;
    hostdb::Dataset Q_Escrituracao;
    hostdb::Dataset Q_CodQualifAssinante;
    hostdb::Dataset Q_AvaliacaoEstoque;
    hostdb::Dataset Q_RecReceita;
    hostdb::Dataset Q_PlanoReferencial;
    hostdb::Dataset Q_MotivoSubstituicao;
    hostdb::Dataset Q_UF;
    // Signers' qualifications (not 910 or 920) and the term responsible's (910, 920).
    hostdb::Dataset Q_QualifAssinante;
    hostdb::Dataset Q_QualifTermo;

    void abreTodas();
    // Reopens the two lists whose texts depend on the ECF layout label.
    void reabreVersao(const std::string& versaoEcf);
};

// CODIGO of the qualification row with the given id; null when none.
hostdb::Value codigoDaQualificacao(const hostdb::Dataset& lista, const hostdb::Value& id);

// Fills each qualification row id (accountant, attorney, term responsible)
// that is empty while its code is set, so that the combo shows the code the
// closing checks and the files read.
void preencheIdsQualificacao(hostdb::Connection& db, hostdb::Dataset& apuracao);

}  // namespace computation
