#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EcdFixture.h"
#include "hostdb/ScratchKeys.h"
#include "sped/SpedWriter.h"
#include "sped/ecf/EcfContext.h"
#include "sped/ecf/EcfGenerator.h"
#include "sped/ecf/EcfLayout.h"
#include "util/Rotinas.h"

// The small company of the ECD fixture (same chart, branch, balances and
// entries in 2024) with the computation's tax-book settings: annual, real
// profit, quarterly 'R' taxation, monthly reduction balances 'B'.
class EcfFixture : public EcdFixture {
  protected:
    void SetUp() override {
        EcdFixture::SetUp();
        exec(
            "UPDATE APURACAO_CONTABIL SET ECF_FORMA_TRIBUTACAO = 1, ECF_FORMA_APURACAO = 'A',"
            " ECF_FORMA_TRIB_PER = 'R', ECF_MES_BAL_RED = 'B', ECF_TIP_ESC_PRE = 'C',"
            " ECF_COD_QUALIF_PJ = '01', ECF_OPT_REFIS = 'N', ECF_IND_SIT_INI_PER = 0,"
            " ECF_SIT_ESPECIAL = 0, ECF_RETIFICADORA = 'N', ECF_ECD_TIPO = 0,"
            " ECF_IND_AVAL_ESTOQ = 1, ECF_IND_PJ_HAB = 'N'"
            " WHERE ID_APURACAO_CONTABIL = 1");
    }

    // The header as block 0 reads it from the computation above.
    static sped::ecf::EcfHeader header() {
        sped::ecf::EcfHeader h;
        h.present = true;
        h.dataInicial = hostdb::Date(2024, 1, 1);
        h.dataFinal = hostdb::Date(2024, 12, 31);
        h.formaApuracao = "A";
        h.mesBalRed = "B";
        h.formaTribPer = "R";
        h.formaTributacao = 1;
        h.tipEscPre = "C";
        return h;
    }

    // Runs block writers alone on a fresh file with the branch list of the
    // whole company (head office and branch 10) and returns the records.
    std::vector<Record> runBlocks(const std::function<void(sped::ecf::EcfContext&)>& blocks,
                                  const sped::ecf::EcfHeader& h = header()) {
        util::LimpaClausulaIn(*db, hostdb::scratch::kBranches);
        for (int64_t f : {int64_t{10}, int64_t{0}})
            util::GravaClausulaIn(*db, hostdb::scratch::kBranches, f);
        const std::string path = dir.file("blocks.txt");
        {
            sped::SpedWriter out(path);
            sped::ecf::EcfContext ctx{*db, out, sped::ecf::layout0010(), kCompany, kComputation, h,
                                      {},  {}};
            blocks(ctx);
            out.close();
        }
        return records(readFile(path));
    }

    // The whole file through the front door of layout 0010. `result`, when
    // given, receives the run's result and `stored` the bytes handed over to
    // be stored. A failure is raised as the run raised it.
    std::vector<Record> generateEcf(sped::ecf::EcfResult* result = nullptr,
                                    std::string* stored = nullptr) {
        const std::string path = dir.file("ECF.txt");
        sped::ecf::EcfStore store;
        if (stored) store = [stored](const std::string& f) { *stored = readFile(f); };
        try {
            sped::ecf::EcfResult r =
                sped::ecf::generateEcf(*db, {kCompany, kComputation, path, "0010"}, {}, store);
            if (result) *result = std::move(r);
        } catch (const sped::ecf::EcfError& e) {
            e.rethrowCause();
        }
        return records(readFile(path));
    }

    // Field counts of the layout, every xx990 against its block, 9900 against
    // the registers present, 9990 and 9999.
    static void checkWholeEcf(const std::vector<Record>& recs) {
        std::map<std::string, int64_t> perReg;
        std::map<char, int64_t> perBlock;
        countLines(recs, sped::ecf::layout0010(), perReg, perBlock);
        for (const auto& r : recs) {
            const std::string& reg = r[0];
            if (reg.size() == 4 && reg.compare(1, 3, "990") == 0) {
                EXPECT_EQ(r[1], std::to_string(perBlock[reg[0]])) << reg;
            }
        }
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(recs.back()[0], "9999");
        EXPECT_EQ(recs.back()[1], std::to_string(recs.size()));
        std::map<std::string, int64_t> listed;
        int64_t sum = 0;
        for (const auto& r : only(recs, "9900")) {
            listed[r[1]] = std::stoll(r[2]);
            sum += std::stoll(r[2]);
        }
        EXPECT_EQ(listed, perReg);
        EXPECT_EQ(sum, static_cast<int64_t>(recs.size()));
    }
};
