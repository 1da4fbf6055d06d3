#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sped/Decimal.h"
#include "sped/SpedWriter.h"

namespace sped {

// One line of a register whose fields are set by name from a layout's field
// list. Setting a field the layout lacks does nothing, so the same record code
// serves layouts with fewer fields. Unset fields are written empty.
class SpedRecord {
  public:
    SpedRecord(std::string_view reg, const std::vector<std::string_view>& fields)
        : reg_(reg), names_(&fields), values_(fields.size()), multi_(fields.size(), false) {}

    bool enabled() const { return !names_->empty(); }
    const std::string& reg() const { return reg_; }

    SpedRecord& set(std::string_view name, std::string text) {
        int i = index(name);
        if (i >= 0) values_[i] = std::move(text);
        return *this;
    }
    SpedRecord& set(std::string_view name, const char* text) {
        return set(name, std::string(text));
    }
    SpedRecord& set(std::string_view name, int64_t v) { return set(name, std::to_string(v)); }
    SpedRecord& set(std::string_view name, int v) { return set(name, std::to_string(v)); }
    SpedRecord& setAmount(std::string_view name, Decimal v);
    SpedRecord& setFixed(std::string_view name, Decimal v, int decimals);
    // The signed balance as its absolute value and its "D"/"C" indicator.
    SpedRecord& setBalance(std::string_view value, std::string_view indicator, Decimal v);
    SpedRecord& setMultiline(std::string_view name, std::string text) {
        int i = index(name);
        if (i >= 0) {
            values_[i] = std::move(text);
            multi_[i] = true;
        }
        return *this;
    }

    // Position of a field in the layout's list (-1 when the layout lacks it),
    // for loops that set the same fields line after line.
    int indexOf(std::string_view name) const { return index(name); }
    SpedRecord& setAt(int i, std::string_view text) {
        if (i >= 0) values_[i].assign(text.data(), text.size());
        return *this;
    }

    // Writes the line and clears the values for the next one.
    void write(SpedWriter& out);

  private:
    int index(std::string_view name) const {
        for (size_t i = 0; i < names_->size(); ++i)
            if ((*names_)[i] == name) return static_cast<int>(i);
        return -1;
    }

    std::string reg_;
    const std::vector<std::string_view>* names_;
    std::vector<std::string> values_;
    std::vector<bool> multi_;
};

inline const char* indicatorOf(Decimal v) {
    return v.isNegative() ? "C" : "D";
}

}  // namespace sped
