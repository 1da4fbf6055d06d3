#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "sped/SpedRecord.h"
#include "sped/SpedWriter.h"
#include "sped/ecf/EcfLayout.h"

namespace sped::ecf {

class EcfBalances;

// Scratch-list key of the branches whose balances are added up (0 = head office).

// The computation header read with 0000 and used by the later blocks.
struct EcfHeader {
    bool present = false;  // 0000 produced a line
    std::optional<hostdb::Date> dataInicial, dataFinal;
    std::string formaApuracao;               // ECF_FORMA_APURACAO: "A" annual, "T" quarterly
    std::string mesBalRed;                   // ECF_MES_BAL_RED when annual, else blank
    std::string formaTribPer;                // ECF_FORMA_TRIB_PER
    std::optional<int64_t> formaTributacao;  // ECF_FORMA_TRIBUTACAO
    std::string tipEscPre;                   // ECF_TIP_ESC_PRE
    std::string justificativa;               // ECF_JUSTITICATIVA_DIFERENCA

    // ECF_FORMA_TRIBUTACAO 1-4, or 5/7/8/9 with ECF_TIP_ESC_PRE 'C'.
    bool taxFormCondition() const;
};

// One run of the generator: the open file, the layout and the header, shared
// by the writers of each block. Every block writer writes its block's lines
// including the closing xx990 (whose count is the block's lines + 1).
struct EcfContext {
    hostdb::Connection& c;
    SpedWriter& out;
    const EcfLayout& layout;
    int64_t company = 0;
    int64_t computation = 0;
    EcfHeader header;
    // The books read by blocks J, K and L, loaded once per file.
    std::shared_ptr<const EcfBalances> books;
    // What the run must tell the user beside the file: lines the layout
    // requires that the books could not give, blocks left to be completed.
    std::vector<std::string> avisos;

    // A record of this layout, cleared, ready to be filled by field name.
    SpedRecord record(std::string_view reg) const { return SpedRecord(reg, layout.fields(reg)); }
    // The closing xx990 line of a block: its lines so far + 1.
    void closeBlock(char block, std::string_view reg);
};

void writeBlock0(EcfContext& ctx);  // also fills ctx.header
void writeBlockJ(EcfContext& ctx);
void writeBlockK(EcfContext& ctx);
void writeBlockL(EcfContext& ctx);
void writeBlockM(EcfContext& ctx);  // GeraLalurLacs
void writeBlocksVWY(EcfContext& ctx);

}  // namespace sped::ecf
