/*
 * Streams a finished work file into a second one and puts the real line counts where the writing
 * pass left placeholder words. Blocks of 1 MiB gather in a buffer that is cut into whole lines, so
 * a record split between two reads is still recognised. Once the last placeholder is filled, the
 * remaining bytes pass through without being searched. Failures leave as exceptions, which
 * generateEcd turns into its manual-replacement result.
 */
#include "sped/ecd/EcdFiles.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace sped::ecd {

void substituiTotalizadores(const util::WorkFile& work, util::WorkFile& stamped,
                            const EcdTotals& totals) {
    {
        // Copied in large blocks; only the lines that begin with a pending
        // placeholder's record are looked at, and none once all are filled.
        // Both files are used through their own descriptors, never by name.
        auto open = [](int fd, const char* mode, const std::string& name) {
            // fclose also closes the descriptor beneath it, so the stream gets a duplicate and the
            // WorkFile's own descriptor stays open for its later use.
            int copy = ::dup(fd);
            std::FILE* f = copy >= 0 ? ::fdopen(copy, mode) : nullptr;
            if (!f) {
                // fdopen takes over the descriptor only when it succeeds; after a failure the
                // duplicate must be closed here.
                if (copy >= 0) ::close(copy);
                throw std::runtime_error("Não foi possível abrir o arquivo " + name);
            }
            return std::unique_ptr<std::FILE, int (*)(std::FILE*)>(f, &std::fclose);
        };
        auto in = open(work.fd(), "rb", work.path());
        // A duplicate shares its file offset with the original descriptor, so reading would
        // otherwise start wherever that one was left.
        if (std::fseek(in.get(), 0, SEEK_SET) != 0)
            throw std::runtime_error("Erro ao ler o arquivo " + work.path());
        auto out = open(stamped.fd(), "wb", stamped.path());
        struct Placeholder {
            const char* prefix;
            const char* word;
            int64_t value;
            bool done;
        } ph[] = {{"|I030|", "QTD_LIN_I030", totals.totalLines, false},
                  {"|J900|", "QTD_LIN_J900", totals.totalLines, false},
                  {"|I990|", "QTD_LIN_I990", totals.blockILines, false}};
        // Must equal the number of entries in ph, since reaching zero is what ends the search.
        int pending = 3;
        const std::string writeError = "Erro ao gravar o arquivo " + stamped.path();
        auto write = [&](const char* p, size_t n) {
            if (n && std::fwrite(p, 1, n, out.get()) != n) throw std::runtime_error(writeError);
        };
        constexpr size_t kBlock = 1 << 20;
        std::string buf;  // unread bytes: whole lines and a partial last one
        std::string line;
        std::vector<char> block(kBlock);
        bool atEnd = false;
        while (!atEnd) {
            size_t n = std::fread(block.data(), 1, kBlock, in.get());
            if (n < kBlock) {
                if (std::ferror(in.get()))
                    throw std::runtime_error("Erro ao ler o arquivo " + work.path());
                atEnd = true;
            }
            // buf is empty by now, so writing the block directly keeps the bytes in order.
            if (pending == 0) {
                write(block.data(), n);
                continue;
            }
            buf.append(block.data(), n);
            size_t start = 0;
            while (start < buf.size()) {
                size_t nl = buf.find('\n', start);
                if (nl == std::string::npos && !atEnd) break;  // completed by the next block
                size_t end = nl == std::string::npos ? buf.size() : nl + 1;
                std::string_view l(buf.data() + start, end - start);
                bool replaced = false;
                for (auto& p : ph) {
                    if (p.done || l.rfind(p.prefix, 0) != 0) continue;
                    auto at = l.find(p.word);
                    // A record without its word leaves the placeholder pending, and a later record
                    // of the same kind can still fill it.
                    if (at == std::string_view::npos) continue;
                    if (!replaced) line.assign(l);
                    line.replace(line.find(p.word), std::strlen(p.word), std::to_string(p.value));
                    l = line;
                    replaced = true;
                    p.done = true;
                    --pending;
                }
                write(l.data(), l.size());
                // Advances by the original length: QTD_LIN_I030 replaced by 1500 shortens the
                // written line by 8 characters, but not the one in buf.
                start = end;
                if (pending == 0) {  // the rest as it is
                    write(buf.data() + start, buf.size() - start);
                    start = buf.size();
                }
            }
            // Keeps the unfinished line: a block ending in "|I03" is joined to the "0|" that opens
            // the next.
            buf.erase(0, start);
        }
        write(buf.data(), buf.size());
        if (std::fflush(out.get()) != 0) throw std::runtime_error(writeError);
        // Closing can report a write error too, so its result is checked; release() keeps the
        // unique_ptr from closing the stream again.
        if (std::fclose(out.release()) != 0) throw std::runtime_error(writeError);
    }
}

}  // namespace sped::ecd
