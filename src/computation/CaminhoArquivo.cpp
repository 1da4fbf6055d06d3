#include "computation/CaminhoArquivo.h"

#include "framework/Dialogs.h"

namespace computation {

QString escolheArquivoTexto(const QString& nome) {
    // The seam puts the name in the folder used last.
    return framework::saveFileDialog("Salvar arquivo",
                                     "Arquivo Texto (*.txt)|*.TXT|Todos (*.*)|*.*", "TXT", nome);
}

}  // namespace computation
