#pragma once
#include <QString>

namespace framework {

// Qt's own texts (standard buttons, file dialogs, key names) in the module's
// language, from the Qt translation files installed with the system: 1
// Portuguese (pt_BR), 2 Spanish, 3 English (Qt's own). Returns false when the
// file for the language is missing; the texts then stay in English.
bool instalaTraducoesQt(int language);

// The folder the translation files are read from.
QString pastaTraducoesQt();

}  // namespace framework
