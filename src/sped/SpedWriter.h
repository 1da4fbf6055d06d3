#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/Value.h"
#include "sped/Decimal.h"

namespace util {
class WorkFile;
}

namespace sped {

// Writes SPED records: "|" + register + "|" + each field + "|" ... CR LF.
// Text enters as UTF-8 and leaves as Windows-1252; it is cleaned of "|" and
// of the control characters (CR, LF, TAB ...) so a stray character in a
// description cannot shift the fields of a line, and a field of blanks only
// is written empty. Counts records per register and per block (the register's first
// character) and writes through a large buffer.
class SpedWriter {
  public:
    // Truncates or creates the file; throws std::runtime_error when it cannot.
    explicit SpedWriter(const std::string& path);
    // Writes into a work file already created (see util::OutputFile); the
    // work file keeps its own descriptor and must outlive the writer.
    explicit SpedWriter(util::WorkFile& file);
    ~SpedWriter();
    SpedWriter(const SpedWriter&) = delete;
    SpedWriter& operator=(const SpedWriter&) = delete;

    void begin(std::string_view reg);
    void text(std::string_view utf8);
    // Text whose own lines belong to the record (a document carried in a
    // field): every line ends with CR LF; "|" and the other control
    // characters are cleaned.
    void multiline(std::string_view utf8);
    void empty() { text({}); }
    void integer(int64_t v);
    void number(double v);   // shortest general form
    void amount(Decimal v);  // shortest general form
    void fixed(Decimal v, int decimals);
    // By the value's type: null empty, numbers in the general form, dates as
    // DDMMYYYY, text cleaned.
    void value(const hostdb::Value& v);
    // Ends the line; it counts once for its register and block whatever the
    // physical lines it spans.
    void end();

    // One call: begin, the fields as texts, end.
    void line(std::string_view reg, std::initializer_list<std::string_view> fields);

    int64_t count(std::string_view reg) const;
    int64_t blockCount(char block) const;
    int64_t records() const { return records_; }
    const std::string& path() const { return path_; }

    // Called with the number of records written, every `every` records.
    void onProgress(std::function<void(int64_t)> fn, int64_t every = 500);

    // Flushes and closes; throws when the data could not be written.
    void close();

    // Appends the lines of another writer, already closed, as if written
    // here: its file's bytes and its counts.
    void append(const SpedWriter& other);

    // The cleaned field text as it would be written (before the code page).
    static std::string cleanText(std::string_view utf8);

  private:
    // Every field passes here: kept inline.
    void put(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= kBufferSize) flushBuffer();
    }
    void flushBuffer();

    static constexpr size_t kBufferSize = 1 << 20;

    std::string path_;
    std::FILE* file_ = nullptr;
    int sourceFd_ = -1;  // the work file's descriptor, for reading it back
    std::string buffer_;
    std::map<std::string, int64_t, std::less<>> perRegister_;
    std::map<std::string, int64_t, std::less<>>::iterator lastCount_;
    int64_t perBlock_[256] = {};
    int64_t records_ = 0;
    std::string current_;
    bool inRecord_ = false;
    std::function<void(int64_t)> progress_;
    int64_t progressEvery_ = 500;
};

}  // namespace sped
