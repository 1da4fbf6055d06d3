#include "computation/CaminhoArquivo.h"

#include <QDir>
#include <QStandardPaths>

#include "framework/Dialogs.h"

namespace computation {

QString escolheArquivoTexto(const QString& nome) {
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Not every user has that folder; the dialog would fall back to the
    // process's working folder.
    if (pasta.isEmpty() || !QDir(pasta).exists()) pasta = QDir::homePath();
    return framework::saveFileDialog("Salvar arquivo",
                                     "Arquivo Texto (*.txt)|*.TXT|Todos (*.*)|*.*", "TXT",
                                     QDir(pasta).filePath(nome));
}

}  // namespace computation
