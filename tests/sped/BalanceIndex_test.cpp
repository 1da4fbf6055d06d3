#include <gtest/gtest.h>

#include "EcdFixture.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "sped/BalanceIndex.h"

using sped::BalanceIndex;
using sped::Decimal;

// The index answers what the balance routine answers account by account:
// the aggregated opening over branch and head office, debits and credits.
TEST_F(EcdFixture, BalanceIndexAgreesWithTheBalanceRoutine) {
    namespace pkg = hostdb::routines::PkgContaContabil;
    struct ListCase {
        std::vector<int64_t> branches;
    } lists[] = {{{0}}, {{10}}, {{0, 10}}, {{}}};
    hostdb::Date s(2024, 2, 1), e(2024, 12, 31);
    for (const auto& l : lists) {
        exec("DELETE FROM CLAUSULA_IN WHERE CHAVE = 3");
        for (int64_t b : l.branches)
            exec("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, :N)", {{"N", b}});
        BalanceIndex idx(*db, {kCompany}, s, e, 3);
        for (int64_t acc : {1, 2, 3, 9, 10, 14}) {
            // Sub-accounts by classification prefix, summed routine by routine.
            hostdb::Query sub(
                *db,
                "SELECT F.CODIGO_CONTA_CONTABIL FROM CONTA_CONTABIL F, CONTA_CONTABIL C"
                " WHERE C.CODIGO_CONTA_CONTABIL = :A AND SUBSTR(F.CLASSIFICACAO, 1,"
                " LENGTH(C.CLASSIFICACAO)) = C.CLASSIFICACAO");
            double branch = 0, head = 0;
            for (sub.bind("A", acc).open(); !sub.eof(); sub.next()) {
                int64_t f = sub.field(0).asInt();
                for (int64_t b : l.branches) {
                    if (b == 0)
                        head += pkg::SALDO_ANTERIOR(*db, f, s, int64_t{1});
                    else
                        branch += pkg::SALDO_ANTERIOR(*db, f, s, b + 1);
                }
            }
            auto bal = idx.aggregated(acc);
            EXPECT_EQ(bal.headOpening, Decimal::fromDouble(head)) << acc;
            EXPECT_EQ(bal.branchOpening, Decimal::fromDouble(branch)) << acc;
        }
    }
    // Period figures of the cash (account 3) over both lists: 200 credited
    // at the branch in February; the January sale is before the start.
    exec("DELETE FROM CLAUSULA_IN WHERE CHAVE = 3");
    exec("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 0), (3, 10)");
    BalanceIndex idx(*db, {kCompany}, s, e, 3);
    auto cash = idx.aggregated(3);
    EXPECT_EQ(cash.opening(), Decimal::fromInt(1500));
    EXPECT_EQ(cash.credits, Decimal::fromInt(200));
    EXPECT_EQ(cash.closing(), Decimal::fromInt(1300));
    EXPECT_TRUE(cash.hasActivity());
    // "1" gathers 1.1, 1.1.01 and 1.1.02 but not "10"-like neighbours of other groups.
    EXPECT_EQ(idx.aggregated(1).closing(), Decimal::fromInt(1300));
    EXPECT_EQ(idx.aggregated(4).closing(), Decimal());  // closed into equity on 31/12
    EXPECT_FALSE(idx.aggregated(7).hasActivity());
    // End before start: only the balance at the end of the day before the start.
    BalanceIndex atEnd(*db, {kCompany}, e.addDays(1), e, 3);
    EXPECT_EQ(atEnd.own(9).opening(), Decimal::fromInt(-1300));
    EXPECT_EQ(atEnd.own(9).debits, Decimal());
}

// Consecutive periods read at once equal one index per period, for every
// account of the chart and both the head office and a branch listed.
TEST_F(EcdFixture, ConsecutivePeriodsEqualOneIndexPerPeriod) {
    exec("DELETE FROM CLAUSULA_IN WHERE CHAVE = 3");
    exec("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 0), (3, 10)");
    std::vector<BalanceIndex::Period> periods = {
        {hostdb::Date(2024, 1, 10), hostdb::Date(2024, 1, 31)},
        {hostdb::Date(2024, 2, 1), hostdb::Date(2024, 2, 29)},
        {hostdb::Date(2024, 3, 1), hostdb::Date(2024, 12, 31)}};
    auto all = BalanceIndex::consecutive(*db, {kCompany}, periods, 3);
    ASSERT_EQ(all.size(), periods.size());
    hostdb::Query accounts(*db, "SELECT CODIGO_CONTA_CONTABIL FROM CONTA_CONTABIL");
    int active = 0;
    for (size_t k = 0; k < periods.size(); ++k) {
        BalanceIndex one(*db, {kCompany}, periods[k].start, periods[k].end, 3);
        for (accounts.open(); !accounts.eof(); accounts.next()) {
            int64_t id = accounts.field(0).asInt();
            EXPECT_EQ(all[k].contains(id), one.contains(id)) << id;
            auto a = all[k].aggregated(id), b = one.aggregated(id);
            EXPECT_EQ(a.headOpening, b.headOpening) << k << " " << id;
            EXPECT_EQ(a.branchOpening, b.branchOpening) << k << " " << id;
            EXPECT_EQ(a.debits, b.debits) << k << " " << id;
            EXPECT_EQ(a.credits, b.credits) << k << " " << id;
            active += b.hasActivity();
        }
        accounts.close();
    }
    EXPECT_GT(active, 0);
    EXPECT_THROW(BalanceIndex::consecutive(*db, {kCompany}, {periods[0], periods[2]}, 3),
                 std::logic_error);
}
