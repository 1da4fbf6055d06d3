#pragma once
#include <QString>

namespace computation {

// Asks where to write a SPED text file, proposing `nome` ("ECD.txt") in the
// user's documents folder; empty when cancelled.
QString escolheArquivoTexto(const QString& nome);

}  // namespace computation
