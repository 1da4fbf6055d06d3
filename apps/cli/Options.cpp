/*
 * Turns a subcommand's raw arguments into a ParsedArgs checked against its option table, and
 * prints the same table as help text. parse() fills the values by option name and stops at the
 * first problem, so the results are complete only when it returns nothing. Commands then read them
 * through value() and values(), which accept names that were not given. Whether a value makes
 * sense, such as being a number, is left to the command.
 */
#include "Options.h"

#include <sstream>

namespace cli {

// Absent options and switches both give "", so only has() tells them apart.
std::string ParsedArgs::value(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() || it->second.empty() ? std::string() : it->second.back();
}

// `none` is static because a reference is returned; a local vector would be gone before the caller
// read it.
const std::vector<std::string>& ParsedArgs::values(const std::string& name) const {
    static const std::vector<std::string> none;
    auto it = values_.find(name);
    return it == values_.end() ? none : it->second;
}

// Looks at the raw words, so a help word counts even where an option's value would stand.
bool OptionParser::wantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "-h" || a == "--help" || a == "--ajuda") return true;
    return false;
}

// The pointer leads into options_ and is good only as long as the parser lives.
const OptionEntry* OptionParser::find(const std::string& name) const {
    for (const auto& o : options_)
        if (o.name == name) return &o;
    return nullptr;
}

std::optional<UsageProblem> OptionParser::parse(const std::vector<std::string>& args,
                                                ParsedArgs& out) const {
    out = ParsedArgs();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::optional<std::string> inlineValue;
        if (a.rfind("--", 0) == 0) {
            // Splits at the first "=", so "--saida=a=b.txt" gives "--saida" and "a=b.txt".
            if (auto eq = a.find('='); eq != std::string::npos) {
                inlineValue = a.substr(eq + 1);
                a = a.substr(0, eq);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here; it counts as a plain argument.
            return UsageProblem{"opção desconhecida: " + a};
        } else {
            if (out.positional_.size() >= positionals_)
                return UsageProblem{positionals_ == 0 ? "argumento inesperado: " + a
                                                      : "argumentos demais: " + a};
            out.positional_.push_back(a);
            continue;
        }
        const OptionEntry* entry = find(a);
        if (!entry) return UsageProblem{"opção desconhecida: " + a};
        if (!entry->repeatable && out.has(a)) return UsageProblem{a + " informada mais de uma vez"};
        if (entry->value.empty()) {
            if (inlineValue) return UsageProblem{a + " não leva valor"};
            // The empty entry is what makes has() true for a switch.
            out.values_[a].push_back("");
            continue;
        }
        if (!inlineValue) {
            // A value never starts like an option: "--saida --ordem 1" lacks the file.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return UsageProblem{a + " requer um valor (" + entry->value + ")"};
            // Moves past the value so that the loop does not read it again. "-5" is accepted here;
            // a value starting with "--" has to be written with "=".
            inlineValue = args[++i];
        }
        out.values_[a].push_back(*inlineValue);
    }
    // Runs last, once everything given is known. "--saida=" satisfies it with an empty value.
    for (const auto& o : options_)
        if (o.required && !out.has(o.name))
            return UsageProblem{"falta a opção " + o.name + " " + o.value};
    return std::nullopt;
}

namespace {

// Words of `text` in lines of at most `width` characters after `indent`.
void wrap(std::ostringstream& out, const std::string& text, size_t indent, size_t width) {
    std::istringstream words(text);
    std::string word;
    size_t column = 0;
    const std::string pad(indent, ' ');
    while (words >> word) {
        // Characters, not bytes: the texts are UTF-8 Portuguese.
        size_t length = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "ção" is 5 bytes but
        // counts 3.
        for (unsigned char ch : word)
            if ((ch & 0xC0) != 0x80) ++length;
        if (column == 0) {
            out << pad << word;
            // `column` leaves out the indent. At width 74 and column 70, a 4-letter word needs 70
            // + 1 + 4 = 75 and moves to the next line. A word longer than the width is not split.
            column = length;
        } else if (column + 1 + length > width) {
            out << "\n" << pad << word;
            column = length;
        } else {
            out << ' ' << word;
            column += 1 + length;
        }
    }
    out << "\n";
}

}  // namespace

std::string OptionParser::describe() const {
    std::ostringstream out;
    for (const auto& o : options_) {
        out << "  " << o.name;
        if (!o.value.empty()) out << ' ' << o.value;
        if (o.required) out << "  (obrigatória)";
        if (o.repeatable) out << "  (pode repetir)";
        out << "\n";
        wrap(out, o.help, 6, 74);
    }
    return out.str();
}

}  // namespace cli
