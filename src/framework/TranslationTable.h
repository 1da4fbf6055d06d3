#pragma once
#include <QPointer>
#include <QString>
#include <array>
#include <map>

class QObject;

namespace framework {

// A window's texts in the three languages (1 Portuguese, 2 Spanish, 3 English):
// captions by component name and strings by id (IDS_0 ...). Attached to the
// dispatcher, it retranslates its window whenever the language changes.
class TranslationTable {
  public:
    using Texts = std::array<QString, 3>;
    explicit TranslationTable(QString name) : name_(std::move(name)) {}
    ~TranslationTable();
    TranslationTable(const TranslationTable&) = delete;
    TranslationTable& operator=(const TranslationTable&) = delete;

    const QString& name() const { return name_; }
    void addCaption(const QString& component, Texts texts) { captions_[component] = texts; }
    void addString(const QString& id, Texts texts) { strings_[id] = texts; }

    // The string in the current language (its Portuguese text when the id is unknown).
    QString string(const QString& id) const;
    // Sets the captions of the window's components in the given language.
    void apply(int language) const;
    // Links the table to its window and translates it now.
    void attach(QObject* window);
    QObject* window() const { return window_; }

  private:
    QString name_;
    std::map<QString, Texts> captions_;
    std::map<QString, Texts> strings_;
    QPointer<QObject> window_;
};

}  // namespace framework
