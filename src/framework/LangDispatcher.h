#pragma once
#include <vector>

namespace framework {

class TranslationTable;

// The module's one translation dispatcher: holds the language (1 Portuguese,
// 2 Spanish, 3 English) and retranslates every live window when it changes.
class LangDispatcher {
  public:
    static LangDispatcher& instance();

    int language() const { return language_; }
    // Anything but 2 or 3 means Portuguese.
    void setLanguage(int language);

    void attach(TranslationTable* table);  // translates it now
    void detach(TranslationTable* table);

  private:
    LangDispatcher() = default;
    int language_ = 1;
    std::vector<TranslationTable*> tables_;
};

}  // namespace framework
