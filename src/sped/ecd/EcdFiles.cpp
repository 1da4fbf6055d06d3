#include "sped/ecd/EcdFiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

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

void substituiTotalizadores(const EcdFileNames& names, const EcdTotals& totals) {
    {
        std::ifstream in(names.work, std::ios::binary);
        if (!in) throw std::runtime_error("Não foi possível abrir o arquivo " + names.work);
        std::ofstream out(names.stamped, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("Não foi possível criar o arquivo " + names.stamped);
        struct Placeholder {
            const char* prefix;
            const char* word;
            int64_t value;
            bool done;
        } ph[] = {{"|I030|", "QTD_LIN_I030", totals.totalLines, false},
                  {"|J900|", "QTD_LIN_J900", totals.totalLines, false},
                  {"|I990|", "QTD_LIN_I990", totals.blockILines, false}};
        std::string line;
        while (std::getline(in, line)) {
            for (auto& p : ph) {
                if (p.done || line.rfind(p.prefix, 0) != 0) continue;
                auto at = line.find(p.word);
                if (at != std::string::npos) {
                    line.replace(at, std::strlen(p.word), std::to_string(p.value));
                    p.done = true;
                }
            }
            out << line;
            if (!in.eof()) out << '\n';
        }
        out.flush();
        if (!out) throw std::runtime_error("Erro ao gravar o arquivo " + names.stamped);
    }
    std::error_code ec;
    std::filesystem::remove(names.final, ec);
    std::filesystem::rename(names.stamped, names.final, ec);
    if (ec) {
        std::filesystem::copy_file(names.stamped, names.final,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(names.stamped);
    }
    std::filesystem::remove(names.work, ec);
}

}  // namespace sped::ecd
