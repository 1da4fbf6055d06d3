/*
 * Holds one map for the whole program from upper-cased field name to label. registraRotulo fills
 * it, and the other functions look labels up or put them into message texts.
 */
#include "framework/RotulosCampos.h"

#include <QHash>
#include <QRegularExpression>

namespace framework {

namespace {
QHash<QString, QString>& rotulos() {
    static QHash<QString, QString> r;
    return r;
}
}  // namespace

void registraRotulo(const std::string& campo, const QString& rotulo) {
    QString r = rotulo;
    // Strips the accelerator mark and the final colon: "&Data Inicial : " ends as "Data Inicial".
    // The second trim removes the blank before the colon.
    r.remove('&');
    r = r.trimmed();
    if (r.endsWith(':')) r.chop(1);
    r = r.trimmed();
    if (campo.empty() || r.isEmpty()) return;
    // The first label a field gets is kept: later ones are usually repeats.
    const QString chave = QString::fromStdString(campo).toUpper();
    if (!rotulos().contains(chave)) rotulos().insert(chave, r);
}

QString rotuloDoCampo(const std::string& campo) {
    return rotulos().value(QString::fromStdString(campo).toUpper());
}

QString nomeiaCampos(const QString& texto) {
    static const QRegularExpression coluna(R"(\(([A-Z][A-Z0-9_]*)\))");
    QString saida;
    qsizetype ultimo = 0;
    for (auto it = coluna.globalMatch(texto); it.hasNext();) {
        QRegularExpressionMatch m = it.next();
        QString rotulo = rotulos().value(m.captured(1));
        // ultimo does not advance for an unknown column, so its text is copied unchanged with the
        // next piece.
        if (rotulo.isEmpty()) continue;
        saida += texto.mid(ultimo, m.capturedStart() - ultimo);
        saida += "(\"" + rotulo + "\")";
        ultimo = m.capturedEnd();
    }
    return saida + texto.mid(ultimo);
}

}  // namespace framework
