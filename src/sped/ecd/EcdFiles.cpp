#include "sped/ecd/EcdFiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace sped::ecd {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every "_BKP.txt", in any case, replaced.
std::string replaceBkp(const std::string& name, const std::string& with) {
    const std::string key = "_bkp.txt";
    std::string low = lower(name), out;
    size_t pos = 0;
    for (;;) {
        size_t at = low.find(key, pos);
        if (at == std::string::npos) break;
        out += name.substr(pos, at - pos) + with;
        pos = at + key.size();
    }
    return out + name.substr(pos);
}

}  // namespace

EcdFileNames ecdFileNames(const std::string& finalName, const hostdb::DateTime& now) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%04d%02d%02d", now.date().day(), now.date().month(),
                  now.date().year(), now.hour(), now.minute());
    EcdFileNames n;
    n.final = finalName;
    auto txt = finalName.find(".txt");
    if (txt != std::string::npos) {
        n.work = finalName.substr(0, txt) + "_BKP.txt" + finalName.substr(txt + 4);
        n.stamped = replaceBkp(n.work, std::string(stamp) + ".txt");
    } else {
        // Without ".txt" the suffixes are appended, so the names still differ.
        n.work = finalName + "_BKP.txt";
        n.stamped = finalName + stamp + ".txt";
    }
    if (n.stamped == n.final || n.stamped == n.work) n.stamped += ".tmp";
    if (n.work == n.final) n.work += ".bkp";
    return n;
}

void substituiTotalizadores(const EcdFileNames& names, const EcdTotals& totals,
                            const std::function<void(const std::string&)>& check) {
    {
        // Copied in large blocks; only the lines that begin with a pending
        // placeholder's record are looked at, and none once all are filled.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(names.work.c_str(), "rb"),
                                                           &std::fclose);
        if (!in) throw std::runtime_error("Não foi possível abrir o arquivo " + names.work);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(names.stamped.c_str(), "wb"),
                                                            &std::fclose);
        if (!out) throw std::runtime_error("Não foi possível criar o arquivo " + names.stamped);
        struct Placeholder {
            const char* prefix;
            const char* word;
            int64_t value;
            bool done;
        } ph[] = {{"|I030|", "QTD_LIN_I030", totals.totalLines, false},
                  {"|J900|", "QTD_LIN_J900", totals.totalLines, false},
                  {"|I990|", "QTD_LIN_I990", totals.blockILines, false}};
        int pending = 3;
        const std::string writeError = "Erro ao gravar o arquivo " + names.stamped;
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
                    throw std::runtime_error("Erro ao ler o arquivo " + names.work);
                atEnd = true;
            }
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
                    if (at == std::string_view::npos) continue;
                    if (!replaced) line.assign(l);
                    line.replace(line.find(p.word), std::strlen(p.word), std::to_string(p.value));
                    l = line;
                    replaced = true;
                    p.done = true;
                    --pending;
                }
                write(l.data(), l.size());
                start = end;
                if (pending == 0) {  // the rest as it is
                    write(buf.data() + start, buf.size() - start);
                    start = buf.size();
                }
            }
            buf.erase(0, start);
        }
        write(buf.data(), buf.size());
        if (std::fflush(out.get()) != 0) throw std::runtime_error(writeError);
        if (std::fclose(out.release()) != 0) throw std::runtime_error(writeError);
    }
    std::error_code ec;
    if (check) {
        try {
            check(names.stamped);
        } catch (...) {
            std::filesystem::remove(names.stamped, ec);
            throw;
        }
    }
    // rename replaces the previous file in one step: until it succeeds the
    // last complete file stays where it was.
    std::filesystem::rename(names.stamped, names.final, ec);
    if (ec) {
        std::filesystem::copy_file(names.stamped, names.final,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(names.stamped);
    }
    std::filesystem::remove(names.work, ec);
}

}  // namespace sped::ecd
