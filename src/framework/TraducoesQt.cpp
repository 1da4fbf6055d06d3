/*
 * Keeps at most one Qt translator installed and swaps it when the module's language changes,
 * loading the new one from Qt's own translations folder.
 */
#include "framework/TraducoesQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace framework {

QString pastaTraducoesQt() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool instalaTraducoesQt(int language) {
    static std::unique_ptr<QTranslator> atual;
    static int idiomaAtual = 0;
    if (!QCoreApplication::instance()) return false;
    if (language == idiomaAtual && (atual || language == 3)) return true;
    if (atual) {
        QCoreApplication::removeTranslator(atual.get());
        atual.reset();
    }
    // Recorded before loading: after a failed load atual stays empty, so asking for the same
    // language again retries it.
    idiomaAtual = language;
    if (language == 3) return true;
    auto t = std::make_unique<QTranslator>();
    if (!t->load(language == 2 ? "qtbase_es" : "qtbase_pt_BR", pastaTraducoesQt())) return false;
    QCoreApplication::installTranslator(t.get());
    atual = std::move(t);
    return true;
}

}  // namespace framework
