/*
 * Picks a window's texts by language and writes them into its components. attach() stores the
 * window and registers the table with the dispatcher; apply() sets the captions, while string()
 * asks the dispatcher for the current language at each call.
 */
#include "framework/TranslationTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "framework/LangDispatcher.h"

namespace framework {

namespace {
// Languages 1 to 3 become indexes 0 to 2; any other number, such as 7, falls back to Portuguese.
int slot(int language) {
    return language >= 1 && language <= 3 ? language - 1 : 0;
}

void setCaption(QObject* o, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->setText(text);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(o))
        l->setText(text);
    else if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
        w->setWindowTitle(text);
}
}  // namespace

TranslationTable::~TranslationTable() {
    LangDispatcher::instance().detach(this);
}

// An unknown id gives an empty string; a text left empty in the current language gives the
// Portuguese one.
QString TranslationTable::string(const QString& id) const {
    auto it = strings_.find(id);
    if (it == strings_.end()) return {};
    const QString& s = it->second[slot(LangDispatcher::instance().language())];
    return s.isEmpty() ? it->second[0] : s;
}

void TranslationTable::apply(int language) const {
    if (!window_) return;
    for (const auto& [component, texts] : captions_) {
        QString text = texts[slot(language)].isEmpty() ? texts[0] : texts[slot(language)];
        // findChildren() searches descendants only, so the window's own name is tested apart.
        if (window_->objectName() == component) setCaption(window_, text);
        for (QObject* o : window_->findChildren<QObject*>(component)) setCaption(o, text);
    }
}

void TranslationTable::attach(QObject* window) {
    window_ = window;
    LangDispatcher::instance().attach(this);
}

}  // namespace framework
