/*
 * Builds delimited records in a memory buffer, converts their text to Windows-1252 and writes them
 * to a file in large blocks. A record runs from begin() through the field calls to end(), which is
 * where the counts and the progress call happen. Bytes reach the stream when the buffer fills,
 * before another writer's file is appended, and at close(). Appending needs the other writer
 * closed first, since its bytes are read back from its file.
 */
#include "sped/SpedWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "sped/NumberFormat.h"
#include "util/Encoding.h"
#include "util/OutputFile.h"

namespace sped {

SpedWriter::SpedWriter(const std::string& path) : path_(path), lastCount_(perRegister_.end()) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        throw std::runtime_error("Não foi possível criar o arquivo " + path + ": " +
                                 std::strerror(errno));
    // put() checks the size only after appending, so the buffer can pass kBufferSize by one piece;
    // the extra room lets short ones fit without reallocating.
    buffer_.reserve(kBufferSize + 4096);
}

SpedWriter::SpedWriter(util::WorkFile& file)
    : path_(file.path()), sourceFd_(file.fd()), lastCount_(perRegister_.end()) {
    // The stream gets a duplicate, so closing it leaves the work file's own descriptor open for
    // append() to read from.
    int fd = ::dup(file.fd());
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file_) {
        // Saved first, because close() may overwrite errno before the message is built.
        int e = errno;
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("Não foi possível gravar o arquivo " + path_ + ": " +
                                 std::strerror(e));
    }
    buffer_.reserve(kBufferSize + 4096);
}

SpedWriter::~SpedWriter() {
    if (file_) {
        // A destructor must not throw, so a write failure here is swallowed; callers learn of one
        // only by calling close() themselves.
        try {
            flushBuffer();
        } catch (...) {
        }
        std::fclose(file_);
    }
}

namespace {

// A byte no field may hold: the delimiter and the control characters
// (0x00..0x1F: line breaks, TAB ...), which the layout does not allow.
inline bool unfit(unsigned char c) {
    // The parameter is unsigned because a signed char from 0x80 up would be negative and count as
    // a control character.
    return c < 0x20 || c == '|';
}

// Only blanks: written as an empty field, which is what the layout reads as
// "no information" (a lone blank is content, and invalid in most fields).
inline bool blankOnly(std::string_view s) {
    return !s.empty() && s.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::string SpedWriter::cleanText(std::string_view utf8) {
    // Working byte by byte cannot split a character: in UTF-8 each byte of a multi-byte sequence
    // is 0x80 or above. Each unfit byte becomes one blank, so "A|B" gives "A B" at the same
    // length.
    std::string out(utf8);
    for (char& c : out)
        if (unfit(static_cast<unsigned char>(c))) c = ' ';
    return out;
}

void SpedWriter::flushBuffer() {
    if (buffer_.empty() || !file_) return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        throw std::runtime_error("Erro ao gravar o arquivo " + path_ + ": " + std::strerror(errno));
    buffer_.clear();
}

void SpedWriter::begin(std::string_view reg) {
    // Records do not nest; end() must come before the next begin().
    if (inRecord_) throw std::logic_error("Registro anterior não terminado");
    inRecord_ = true;
    current_.assign(reg);
    put("|");
    put(reg);
    put("|");
}

void SpedWriter::text(std::string_view utf8) {
    // ASCII bytes are the same in both encodings, so text made only of fit ASCII is copied without
    // conversion.
    bool plain = true;
    for (unsigned char c : utf8)
        if (c >= 0x80 || unfit(c)) {
            plain = false;
            break;
        }
    if (plain) {
        if (!blankOnly(utf8)) put(utf8);
    } else {
        // "|" and the control characters are single bytes in both
        // encodings: cleaned after the conversion.
        const size_t at = buffer_.size();
        // Appended directly rather than through put(), which could flush and empty the buffer,
        // leaving `at` pointing at the wrong place. The put() of the delimiter below makes the
        // size check afterwards.
        util::appendWindows1252(buffer_, utf8);
        for (size_t i = at; i < buffer_.size(); ++i)
            if (unfit(static_cast<unsigned char>(buffer_[i]))) buffer_[i] = ' ';
        if (blankOnly(std::string_view(buffer_).substr(at))) buffer_.resize(at);
    }
    put("|");
}

void SpedWriter::multiline(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 16);
    size_t start = 0;
    // "a\nb" and "a\r\nb\n" both give "a", CR LF, "b", CR LF: a final line break adds no empty
    // line, and a last line without one still gets it. Empty text gives an empty field.
    while (start < utf8.size()) {
        size_t nl = utf8.find('\n', start);
        std::string_view line = utf8.substr(start, nl == std::string_view::npos ? nl : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (char c : line) out += unfit(static_cast<unsigned char>(c)) ? ' ' : c;
        out += "\r\n";
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    put(util::toWindows1252(out));
    put("|");
}

void SpedWriter::integer(int64_t v) {
    put(std::to_string(v));
    put("|");
}

void SpedWriter::number(double v) {
    put(formatGeneral(v));
    put("|");
}

void SpedWriter::amount(Decimal v) {
    put(formatGeneral(v));
    put("|");
}

void SpedWriter::fixed(Decimal v, int decimals) {
    put(formatFixed(v, decimals));
    put("|");
}

void SpedWriter::value(const hostdb::Value& v) {
    switch (v.type()) {
        case hostdb::Value::Type::Null:
            empty();
            break;
        case hostdb::Value::Type::Integer:
            integer(v.asInt());
            break;
        case hostdb::Value::Type::Floating:
            number(v.asDouble());
            break;
        case hostdb::Value::Type::Date:
            text(v.asDate().toDDMMYYYY());
            break;
        case hostdb::Value::Type::DateTime:
            // The time of day is dropped.
            text(v.asDateTime().date().toDDMMYYYY());
            break;
        default:
            text(v.asString());
    }
}

void SpedWriter::end() {
    if (!inRecord_) throw std::logic_error("Nenhum registro iniciado");
    put("\r\n");
    inRecord_ = false;
    ++records_;
    // Lines of one register come in runs: the last counter found is kept.
    if (lastCount_ == perRegister_.end() || lastCount_->first != current_) {
        // Looked up only when the register changes; map iterators stay valid as other registers
        // are inserted.
        lastCount_ = perRegister_.find(current_);
        if (lastCount_ == perRegister_.end()) lastCount_ = perRegister_.emplace(current_, 0).first;
    }
    ++lastCount_->second;
    // The cast keeps the index within 0..255 where char is signed.
    if (!current_.empty()) ++perBlock_[static_cast<unsigned char>(current_[0])];
    if (progress_ && records_ % progressEvery_ == 0) progress_(records_);
}

void SpedWriter::line(std::string_view reg, std::initializer_list<std::string_view> fields) {
    begin(reg);
    for (auto f : fields) text(f);
    end();
}

int64_t SpedWriter::count(std::string_view reg) const {
    auto it = perRegister_.find(reg);
    return it == perRegister_.end() ? 0 : it->second;
}

int64_t SpedWriter::blockCount(char block) const {
    return perBlock_[static_cast<unsigned char>(block)];
}

void SpedWriter::onProgress(std::function<void(int64_t)> fn, int64_t every) {
    progress_ = std::move(fn);
    // At least 1, since end() divides by it.
    progressEvery_ = every > 0 ? every : 1;
}

void SpedWriter::append(const SpedWriter& other) {
    if (inRecord_ || other.file_) throw std::logic_error("Registro ou arquivo não terminado");
    // The buffered lines must reach the file first, because the copy below writes to the stream
    // directly and would otherwise land ahead of them.
    flushBuffer();
    // A work file is read back through its own descriptor, never by its
    // name, which someone else could have replaced.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(nullptr, &std::fclose);
    if (other.sourceFd_ < 0) {
        in.reset(std::fopen(other.path_.c_str(), "rb"));
        if (!in) throw std::runtime_error("Não foi possível abrir o arquivo " + other.path_);
    }
    std::vector<char> block(kBufferSize);
    off_t offset = 0;
    for (;;) {
        size_t n = 0;
        if (in) {
            n = std::fread(block.data(), 1, block.size(), in.get());
            if (n < block.size() && std::ferror(in.get()))
                throw std::runtime_error("Erro ao ler o arquivo " + other.path_);
        } else {
            // The duplicate shares its file position with this descriptor and stands where writing
            // stopped; pread takes its own offset and so starts at 0 without moving it.
            ssize_t got = ::pread(other.sourceFd_, block.data(), block.size(), offset);
            if (got < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error("Erro ao ler o arquivo " + other.path_ + ": " +
                                         std::strerror(errno));
            }
            n = static_cast<size_t>(got);
            offset += got;
        }
        if (n && std::fwrite(block.data(), 1, n, file_) != n)
            throw std::runtime_error("Erro ao gravar o arquivo " + path_ + ": " +
                                     std::strerror(errno));
        // A short fread means the end of the file, but a short pread may not, so that path goes on
        // until it reads 0 bytes.
        if (n == 0 || (in && n < block.size())) break;
    }
    for (const auto& [reg, n] : other.perRegister_) perRegister_[reg] += n;
    lastCount_ = perRegister_.end();
    for (size_t i = 0; i < 256; ++i) perBlock_[i] += other.perBlock_[i];
    records_ += other.records_;
    // Called once for the whole appended block, whatever the interval.
    if (progress_) progress_(records_);
}

void SpedWriter::close() {
    if (!file_) return;
    flushBuffer();
    int rc = std::fclose(file_);
    // Cleared before the check so that the destructor does not close the stream a second time when
    // this throws.
    file_ = nullptr;
    if (rc != 0)
        throw std::runtime_error("Erro ao gravar o arquivo " + path_ + ": " + std::strerror(errno));
}

}  // namespace sped
