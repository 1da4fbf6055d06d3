/*
 * Checks a written SPED file in one pass and throws at the first fault it meets.
 * checkSpedStructure cuts the bytes into physical lines, joins those of a spanning record and
 * hands each whole record to Checker::record, which tests its form, field count and place in its
 * block at once. The counts the file states about itself are only stored there, since lines they
 * cover may still follow; finish compares them with the tallies. So the records must arrive in
 * file order, and finish must come last.
 */
#include "sped/StructureCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>

namespace sped {

SpedStructureError::SpedStructureError(int64_t line, const std::string& text)
    : std::runtime_error("Estrutura inválida do arquivo na linha " + std::to_string(line) + ": " +
                         text),
      line_(line) {}

namespace {

// The n-th field (1 = the register code) of a record's text, which starts
// with "|"; empty when the record has fewer.
std::string_view fieldOf(std::string_view rec, int n) {
    // Skips n - 1 bars, then cuts up to the next one. For "|0990|25|" and n = 2, at moves from 1
    // to 6, the next bar is at 8 and the result is "25". The view points into rec and is valid
    // only as long as its text.
    size_t at = 1;
    for (int i = 1; i < n; ++i) {
        size_t p = rec.find('|', at);
        if (p == std::string_view::npos) return {};
        at = p + 1;
    }
    size_t end = rec.find('|', at);
    if (end == std::string_view::npos) return {};
    return rec.substr(at, end - at);
}

bool toCount(std::string_view s, int64_t& v) {
    // With at most 18 digits v cannot overflow an int64_t. An empty field, a sign or a space is
    // refused.
    if (s.empty() || s.size() > 18) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

class Checker {
  public:
    explicit Checker(const StructureRules& rules) : rules_(rules) {}

    // One whole record (its physical lines joined, CR LF included), starting
    // at physical line `line`.
    void record(std::string_view rec, int64_t line) {
        // The size test comes first to keep the accesses after it in range. Once this passes, a
        // second bar surely exists, at the latest the closing one, so the find below cannot return
        // npos.
        if (rec.size() < 4 || rec[0] != '|' || rec.substr(rec.size() - 3) != "|\r\n")
            fail(line, "a linha deve começar com \"|\" e terminar com \"|\" seguido de CR LF");
        const size_t second = rec.find('|', 1);
        const std::string_view reg = rec.substr(1, second - 1);
        if (ended_) fail(line, "registro " + std::string(reg) + " depois do registro 9999");
        if (reg.size() != 4) fail(line, "código de registro inválido \"" + std::string(reg) + "\"");

        // One bar opens the record and one ends each field: "|0990|25|" has three bars and two
        // fields, the code included.
        const int fields = static_cast<int>(std::count(rec.begin(), rec.end(), '|')) - 1;
        const int expected = expectedFields(reg, line);
        if (fields != expected)
            fail(line, "o registro " + std::string(reg) + " tem " + std::to_string(fields) +
                           " campos; o leiaute pede " + std::to_string(expected));

        // block reads records_ as the number of records before this one, so it must run before the
        // increment. It also runs before closed_ is updated below, which lets the closing line
        // itself pass.
        block(reg, line);
        ++records_;
        countRegister(reg);

        if (reg.substr(1) == "990") {
            int64_t v;
            if (!toCount(fieldOf(rec, 2), v))
                fail(line, "quantidade de linhas inválida no registro " + std::string(reg));
            // Compared only in finish: the 9990 also counts the 9999 that follows it, so the
            // block's total is not known yet.
            closing_.push_back({reg[0], v, line});
            closed_.insert(reg[0]);
        } else if (reg == "9900") {
            int64_t v;
            std::string_view of = fieldOf(rec, 2);
            if (!toCount(fieldOf(rec, 3), v))
                fail(line, "quantidade inválida no registro 9900 de " + std::string(of));
            // emplace returns false when the register was already listed. The line is kept so that
            // finish can point at the 9900 with the wrong count.
            if (!listed_.emplace(std::string(of), std::make_pair(v, line)).second)
                fail(line, "o registro " + std::string(of) + " aparece em mais de um 9900");
        } else if (reg == "9999") {
            if (!toCount(fieldOf(rec, 2), total_))
                fail(line, "quantidade de linhas inválida no registro 9999");
            ended_ = true;
            totalLine_ = line;
        }
        for (const auto& [r, n] : rules_.totalLineFields)
            if (r == reg) {
                int64_t v;
                if (!toCount(fieldOf(rec, n), v))
                    fail(line, "o campo " + std::to_string(n) + " do registro " + r +
                                   " deve trazer a quantidade de linhas do arquivo");
                totals_.push_back({r, v, line});
            }
    }

    StructureSummary finish(int64_t lastLine) {
        if (records_ == 0) fail(1, "arquivo vazio");
        if (!ended_) fail(lastLine, "o arquivo não termina com o registro 9999");
        // These are records, not physical lines: a record spanning five lines adds one. The stated
        // value includes the 9999 itself.
        if (total_ != records_)
            fail(totalLine_, "o registro 9999 informa " + std::to_string(total_) +
                                 " linhas; o arquivo tem " + std::to_string(records_));
        for (const auto& t : totals_)
            if (t.value != records_)
                fail(t.line, "o registro " + t.reg + " informa " + std::to_string(t.value) +
                                 " linhas; o arquivo tem " + std::to_string(records_));
        for (const auto& c : closing_) {
            const int64_t n = blockLines_[static_cast<unsigned char>(c.block)];
            if (c.value != n)
                fail(c.line, std::string("o registro ") + c.block + "990 informa " +
                                 std::to_string(c.value) + " linhas; o bloco " + c.block + " tem " +
                                 std::to_string(n));
        }
        // perRegister_ counts every record, so 9900, 9990 and 9999 need a 9900 line too. This loop
        // finds missing and wrong entries, the next one entries for registers the file lacks.
        for (const auto& [reg, n] : perRegister_) {
            auto it = listed_.find(reg);
            if (it == listed_.end())
                fail(totalLine_, "o registro " + reg + " não consta dos registros 9900");
            if (it->second.first != n)
                fail(it->second.second, "o registro 9900 de " + reg + " informa " +
                                            std::to_string(it->second.first) + "; o arquivo tem " +
                                            std::to_string(n));
        }
        for (const auto& [reg, v] : listed_)
            if (!perRegister_.count(reg))
                fail(v.second, "o registro 9900 lista " + reg + ", ausente do arquivo");
        StructureSummary s;
        s.records = records_;
        s.perRegister = perRegister_;
        return s;
    }

    [[noreturn]] static void fail(int64_t line, const std::string& text) {
        throw SpedStructureError(line, text);
    }

  private:
    int expectedFields(std::string_view reg, int64_t line) {
        // This lookup wins over fieldCounts when both name the register. Ten I510 lines before an
        // I550 give 10 + 1 = 11 fields. Only earlier records are in perRegister_, as record calls
        // countRegister after this.
        if (auto d = rules_.fieldsDeclaredBy.find(reg); d != rules_.fieldsDeclaredBy.end()) {
            auto it = perRegister_.find(d->second);
            const int64_t declared = it == perRegister_.end() ? 0 : it->second;
            if (declared == 0)
                fail(line, "o registro " + std::string(reg) + " vem antes dos registros " +
                               d->second + " que declaram seus campos");
            return static_cast<int>(declared) + 1;
        }
        auto it = rules_.fieldCounts.find(reg);
        if (it == rules_.fieldCounts.end())
            fail(line, "registro " + std::string(reg) + " fora do leiaute");
        return it->second;
    }

    // Keeps each block one unbroken run. The block may change only if the new one was not seen
    // before, the current one has had its 990 and the new one opens with its 001. After a block's
    // 990 nothing more of it may follow, except the 9999 after the 9990.
    void block(std::string_view reg, int64_t line) {
        const char b = reg[0];
        if (records_ == 0) {
            if (reg != "0000") fail(line, "o arquivo deve começar com o registro 0000");
            current_ = b;
        } else if (b != current_) {
            if (seen_.count(b))
                fail(line, std::string("o bloco ") + b + " reaparece fora de ordem");
            if (!closed_.count(current_))
                fail(line, std::string("o bloco ") + current_ + " não foi encerrado (" + current_ +
                               "990)");
            if (reg.substr(1) != "001")
                fail(line,
                     std::string("o bloco ") + b + " deve começar com o registro " + b + "001");
            current_ = b;
        } else if (closed_.count(b) && !(b == '9' && reg == "9999")) {
            fail(line, "registro " + std::string(reg) + " depois do encerramento do bloco");
        } else if (records_ == 1 && reg != "0001") {
            fail(line, "o registro 0000 deve ser seguido do 0001");
        }
        seen_.insert(b);
        ++blockLines_[static_cast<unsigned char>(b)];
    }

    void countRegister(std::string_view reg) {
        // Lines of one register come in runs: the last counter found is kept.
        if (!last_ || last_->first != reg) {
            auto it = perRegister_.find(reg);
            if (it == perRegister_.end()) it = perRegister_.emplace(std::string(reg), 0).first;
            last_ = &*it;
        }
        ++last_->second;
    }

    struct Closing {
        char block;
        int64_t value, line;
    };
    struct Total {
        std::string reg;
        int64_t value, line;
    };

    // Held by reference, so the rules must outlive the checker.
    const StructureRules& rules_;
    std::map<std::string, int64_t, std::less<>> perRegister_;
    // Points into perRegister_. A std::map does not move its nodes on insertion, so the pointer
    // stays valid as registers are added.
    std::pair<const std::string, int64_t>* last_ = nullptr;
    std::map<std::string, std::pair<int64_t, int64_t>, std::less<>> listed_;  // 9900: count, line
    std::vector<Closing> closing_;
    std::vector<Total> totals_;
    std::set<char> seen_, closed_;
    int64_t blockLines_[256] = {};
    char current_ = 0;
    int64_t records_ = 0, total_ = -1, totalLine_ = 0;
    bool ended_ = false;
};

}  // namespace

StructureSummary checkSpedStructure(const std::string& path, const StructureRules& rules) {
    // Binary mode leaves the CR LF bytes untouched for the test in record.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
    if (!in)
        throw std::runtime_error("Não foi possível abrir o arquivo " + path + ": " +
                                 std::strerror(errno));
    Checker check(rules);
    constexpr size_t kBlock = 1 << 20;
    std::vector<char> block(kBlock);
    std::string carry;    // a line begun in the previous block
    std::string pending;  // the lines so far of a record that spans lines
    // Views a value inside rules.spanningEnd; while it is not empty, a spanning record is open.
    std::string_view spanEnd;
    int64_t line = 0, recordLine = 0;

    auto physical = [&](std::string_view l) {
        ++line;
        if (pending.empty()) {
            recordLine = line;
            // Only the first line of a record is looked up, so a text line inside a spanning
            // record that resembles another register starts nothing.
            if (l.size() > 6 && l[0] == '|' && l[5] == '|') {
                auto it = rules.spanningEnd.find(l.substr(1, 4));
                if (it != rules.spanningEnd.end()) spanEnd = it->second;
            }
        }
        if (spanEnd.empty()) {
            check.record(l, recordLine);
            return;
        }
        pending.append(l);
        // The record ends with its closing value as the last field.
        const std::string_view p = pending;
        // For the end value "J801FIM" the text must end with "|J801FIM|" CR LF, 7 + 4 = 11 bytes.
        // The bar in front keeps a longer field with the same ending from closing the record. The
        // first line is tested too, so a record on a single line closes at once.
        if (p.size() >= spanEnd.size() + 4 && p.substr(p.size() - 3) == "|\r\n" &&
            p.substr(p.size() - 3 - spanEnd.size(), spanEnd.size()) == spanEnd &&
            p[p.size() - 4 - spanEnd.size()] == '|') {
            check.record(p, recordLine);
            pending.clear();
            spanEnd = {};
        }
    };

    for (;;) {
        const size_t n = std::fread(block.data(), 1, kBlock, in.get());
        // fread returns less than asked only at the end of the file or on an error, so a short
        // block without error is the last one, even with n = 0.
        if (n < kBlock && std::ferror(in.get()))
            throw std::runtime_error("Erro ao ler o arquivo " + path);
        std::string_view data(block.data(), n);
        size_t start = 0;
        // The line begun earlier must be completed first to keep the lines in order. One longer
        // than a block goes on growing in carry over several reads.
        if (!carry.empty()) {
            const size_t nl = data.find('\n');
            if (nl == std::string_view::npos) {
                carry.append(data);
                if (n < kBlock) break;
                continue;
            }
            carry.append(data.substr(0, nl + 1));
            physical(carry);
            carry.clear();
            start = nl + 1;
        }
        for (;;) {
            const void* hit = std::memchr(data.data() + start, '\n', data.size() - start);
            if (!hit) break;
            const size_t nl = static_cast<const char*>(hit) - data.data();
            physical(data.substr(start, nl + 1 - start));
            start = nl + 1;
        }
        carry.append(data.substr(start));
        if (n < kBlock) break;
    }
    if (!carry.empty()) physical(carry);  // a last line without line break
    // The lines of an open record never reached record, so finish would know nothing of them.
    if (!pending.empty())
        Checker::fail(recordLine, "o registro que começa nesta linha não termina no arquivo");
    return check.finish(line);
}

}  // namespace sped
