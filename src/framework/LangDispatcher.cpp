/*
 * Keeps the current language and pushes it to the attached translation tables, both when it
 * changes and when a table joins late. Tables are held as plain pointers, so each must be detached
 * before it is destroyed.
 */
#include "framework/LangDispatcher.h"

#include <algorithm>

#include "framework/TraducoesQt.h"
#include "framework/TranslationTable.h"

namespace framework {

LangDispatcher& LangDispatcher::instance() {
    static LangDispatcher d;
    return d;
}

void LangDispatcher::setLanguage(int language) {
    language_ = language == 2 || language == 3 ? language : 1;
    instalaTraducoesQt(language_);
    for (auto* t : tables_) t->apply(language_);
}

void LangDispatcher::attach(TranslationTable* table) {
    // Attaching a table twice keeps one entry but translates it again.
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end()) tables_.push_back(table);
    table->apply(language_);
}

void LangDispatcher::detach(TranslationTable* table) {
    tables_.erase(std::remove(tables_.begin(), tables_.end(), table), tables_.end());
}

}  // namespace framework
