// The referential account of each account, read once for the whole chart,
// against the host routine that chooses it for one account.
#include <optional>

#include "EcdFixture.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "sped/ReferentialMap.h"

namespace {

using hostdb::Date;

TEST_F(EcdFixture, ReferentialMapChoosesAsTheHostRoutine) {
    // 9001 expired at the end of 2019, 9002 open from 2020, 9003 from 2020 to
    // 2030, 9004 valid only from 2025.
    exec(
        "INSERT INTO PLANO_CONTAS_REFERENCIAL (ID_PLANO_CONTAS_REFERENCIAL, CODIGO, TIPO,"
        " DATA_INICIO_VALIDADE, DATA_FIM_VALIDADE) VALUES"
        " (9001, 'R.01', 'A', :A, :B), (9002, 'R.02', 'A', :C, NULL),"
        " (9003, 'R.03', 'A', :C, :D), (9004, 'R.04', 'A', :E, NULL)",
        {{"A", Date(2014, 1, 1)},
         {"B", Date(2019, 12, 31)},
         {"C", Date(2020, 1, 1)},
         {"D", Date(2030, 12, 31)},
         {"E", Date(2025, 1, 1)}});
    exec(
        "INSERT INTO CONTA_CONTABIL_REFERENCIAL (ID_CONTA_CONTABIL_REFERENCIAL,"
        " CODIGO_CONTA_CONTABIL, ID_PLANO_CONTAS_REFERENCIAL, ANO_INICIO, ANO_FIM) VALUES"
        " (1, 3, 9001, NULL, 2019), (2, 3, 9002, 2020, NULL),"     // one mapping, then another
        " (3, 4, 9001, 2020, 2024),"                               // in force, plan expired
        " (4, 7, 9001, 2020, NULL), (5, 7, 9002, 2020, NULL),"     // the valid plan wins
        " (6, 9, 9003, 2020, 2026), (7, 9, 9002, 2020, 2026),"     // a tie: the lowest id
        " (8, 12, 9002, 2020, NULL), (9, 12, 9003, 2020, 2025),"   // the first to end wins
        " (10, 11, 9002, 2030, NULL),"                             // only from 2030
        " (11, 2, 9004, 2020, NULL), (12, 2, 9001, 2020, NULL)");  // neither valid in 2024
    // The account's own column counts only without any mapping row.
    exec(
        "UPDATE CONTA_CONTABIL SET ID_PLANO_CONTAS_REFERENCIAL = 9003"
        " WHERE CODIGO_CONTA_CONTABIL IN (11, 14)");

    const Date d2019(2019, 6, 30), d2020(2020, 1, 1), d2024(2024, 6, 30), d2025(2025, 6, 30),
        d2026(2026, 3, 1), d2031(2031, 3, 1);
    struct Case {
        int64_t conta;
        Date data;
        std::optional<int64_t> id;
    } cases[] = {
        {3, d2019, 9001},  {3, d2020, 9002},  {3, d2024, 9002},  // before, inside, after
        {4, d2019, {}},    {4, d2024, 9001},  {4, d2025, {}},    // expired plan, mapped years
        {7, d2024, 9002},                                        // valid before expired
        {9, d2024, 9002},                                        // tie
        {12, d2024, 9003}, {12, d2026, 9002},                    // open end last
        {11, d2024, {}},   {11, d2031, 9002},                    // mapped, not in force
        {2, d2024, 9001},  {2, d2025, 9004},                     // validity decides
        {14, d2024, 9003},                                       // no mapping: its own
        {13, d2024, {}},                                         // nothing at all
    };
    const sped::ReferentialMap map(*db, kCompany);
    for (const auto& k : cases) {
        const std::string where = std::to_string(k.conta) + " em " + k.data.toDmy();
        EXPECT_EQ(
            hostdb::routines::PkgContaContabil::PLANO_CONTABIL_REFERENCIAL(*db, k.conta, k.data),
            k.id)
            << where;
        EXPECT_EQ(map.at(k.conta, k.data), k.id) << where;
    }
    // The whole chart at once agrees with the routine account by account.
    for (const Date& d : {d2019, d2020, d2024, d2025, d2026, d2031}) {
        const auto all = map.all(d);
        for (int64_t conta = 1; conta <= 14; ++conta) {
            auto it = all.find(conta);
            const std::optional<int64_t> got =
                it == all.end() ? std::nullopt : std::optional<int64_t>(it->second);
            EXPECT_EQ(got,
                      hostdb::routines::PkgContaContabil::PLANO_CONTABIL_REFERENCIAL(*db, conta, d))
                << conta << " em " << d.toDmy();
        }
    }
}

}  // namespace
