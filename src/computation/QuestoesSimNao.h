#pragma once
#include <QString>
#include <vector>

// The yes/no questions of the detail window, as data: each is a caption of
// one or two label lines and the column its "Sim"/"Não" radio writes.
namespace computation {

struct QuestaoSimNao {
    const char* coluna;
    QString linha1;
    QString linha2;  // empty for a one-line caption
};

// Tab "Questionário", in order (35).
const std::vector<QuestaoSimNao>& questionario();
// Tab "Identificação dos Tipos de Programa", in order (17).
const std::vector<QuestaoSimNao>& tiposPrograma();

}  // namespace computation
