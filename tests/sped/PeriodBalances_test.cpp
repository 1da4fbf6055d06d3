#include <gtest/gtest.h>

#include "EcdFixture.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "sped/PeriodBalances.h"

using hostdb::Date;
using sped::AccountBalance;
using sped::Decimal;
using sped::PeriodBalances;
using sped::PeriodEdges;

namespace {

PeriodEdges edgesOf(const std::vector<std::pair<Date, Date>>& periods) {
    PeriodEdges edges;
    for (const auto& [s, e] : periods) edges.addPeriod(s, e);
    return edges;
}

void expectSame(const AccountBalance& got, const AccountBalance& want, const std::string& at) {
    EXPECT_EQ(got.branchOpening, want.branchOpening) << at;
    EXPECT_EQ(got.headOpening, want.headOpening) << at;
    EXPECT_EQ(got.debits, want.debits) << at;
    EXPECT_EQ(got.credits, want.credits) << at;
}

}  // namespace

class Balances : public EcdFixture {
  protected:
    void branches(const std::vector<int64_t>& list) {
        exec("DELETE FROM CLAUSULA_IN WHERE CHAVE = 3");
        for (int64_t b : list)
            exec("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, :N)", {{"N", b}});
    }
};

// The balances answer what the balance routine answers account by account:
// the aggregated opening over branch and head office, debits and credits.
TEST_F(Balances, AgreeWithTheBalanceRoutine) {
    namespace pkg = hostdb::routines::PkgContaContabil;
    const std::vector<std::vector<int64_t>> lists = {{0}, {10}, {0, 10}, {}};
    Date s(2024, 2, 1), e(2024, 12, 31);
    for (const auto& list : lists) {
        branches(list);
        const auto period =
            PeriodBalances(*db, {kCompany}, 3, edgesOf({{s, e}})).period(s, e, false);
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
                for (int64_t b : list) {
                    if (b == 0)
                        head += pkg::SALDO_ANTERIOR(*db, f, s, int64_t{1});
                    else
                        branch += pkg::SALDO_ANTERIOR(*db, f, s, b + 1);
                }
            }
            auto bal = period.aggregated(acc);
            EXPECT_EQ(bal.headOpening, Decimal::fromDouble(head)) << acc;
            EXPECT_EQ(bal.branchOpening, Decimal::fromDouble(branch)) << acc;
        }
    }
    // Period figures of the cash (account 3) over both lists: 200 credited
    // at the branch in February; the January sale is before the start.
    branches({0, 10});
    PeriodBalances read(*db, {kCompany}, 3, edgesOf({{s, e}}));
    const auto period = read.period(s, e, false);
    auto cash = period.aggregated(3);
    EXPECT_EQ(cash.opening(), Decimal::fromInt(1500));
    EXPECT_EQ(cash.credits, Decimal::fromInt(200));
    EXPECT_EQ(cash.closing(), Decimal::fromInt(1300));
    EXPECT_TRUE(cash.hasActivity());
    EXPECT_EQ(read.rows(3, s, e), 1);
    // "1" gathers 1.1, 1.1.01 and 1.1.02 but not "10"-like neighbours of other groups.
    EXPECT_EQ(period.aggregated(1).closing(), Decimal::fromInt(1300));
    EXPECT_EQ(period.aggregated(4).closing(), Decimal());  // closed into equity on 31/12
    EXPECT_FALSE(period.aggregated(7).hasActivity());
    EXPECT_FALSE(period.aggregated(999).hasActivity());
    // A single edge reads the openings alone: the balance at the end of the
    // day before it.
    PeriodBalances atEnd(*db, {kCompany}, 3, PeriodEdges({e.addDays(1)}));
    EXPECT_EQ(atEnd.own(9, e.addDays(1), e).opening(), Decimal::fromInt(-1300));
    EXPECT_EQ(atEnd.own(9, e.addDays(1), e).debits, Decimal());
    EXPECT_EQ(atEnd.period(e.addDays(1), e).aggregated(8).closing(), Decimal::fromInt(-1300));
}

// Many periods of any edges read at once answer what one read per period
// answers, for every account, both sides and both aggregations; an inactive
// account counts only where every account is asked for.
TEST_F(Balances, ManyPeriodsInOneReadEqualOneReadPerPeriod) {
    account(15, kCompany, "1.1.03", "APLICACOES", 2, 1, nullptr, 0);
    balance(15, Date(2024, 3, 20), 10, 75.5, 0);
    balance(15, Date(2024, 12, 31), 0, 0, 20.25);
    balance(4, Date(2024, 1, 31), 10, 10.01, 0);
    branches({0, 10});
    const std::vector<std::pair<Date, Date>> periods = {
        {Date(2024, 1, 1), Date(2024, 1, 31)},  {Date(2024, 1, 1), Date(2024, 2, 29)},
        {Date(2024, 2, 15), Date(2024, 3, 31)}, {Date(2024, 3, 20), Date(2024, 12, 30)},
        {Date(2024, 1, 1), Date(2024, 12, 31)}, {Date(2024, 12, 31), Date(2024, 12, 31)},
        {Date(2024, 1, 10), Date(2024, 1, 9)}};
    PeriodBalances all(*db, {kCompany}, 3, edgesOf(periods));
    int active = 0;
    for (const auto& [s, e] : periods) {
        PeriodBalances one(*db, {kCompany}, 3, edgesOf({{s, e}}));
        const std::string at = s.toDmy() + "-" + e.toDmy();
        for (bool activeOnly : {true, false}) {
            const auto got = all.period(s, e, activeOnly), want = one.period(s, e, activeOnly);
            hostdb::Query accounts(*db,
                                   "SELECT CODIGO_CONTA_CONTABIL, CLASSIFICACAO FROM"
                                   " CONTA_CONTABIL");
            for (accounts.open(); !accounts.eof(); accounts.next()) {
                const int64_t id = accounts.field(0).asInt();
                const std::string cls = accounts.field(1).asString();
                expectSame(got.aggregated(id), want.aggregated(id), at + " " + cls);
                expectSame(got.aggregated(cls), want.aggregated(id), at + " " + cls);
                expectSame(got.own(id), one.own(id, s, e), at + " own " + cls);
                expectSame(all.own(id, s, e), one.own(id, s, e), at + " own " + cls);
                EXPECT_EQ(all.rows(id, s, e), one.rows(id, s, e)) << at << " " << cls;
                active += want.aggregated(id).hasActivity();
            }
        }
        // The inactive account is the whole difference between the two sums.
        AccountBalance every = all.period(s, e, false).aggregated("1.1");
        AccountBalance inactive = all.own(15, s, e);
        AccountBalance activeOnly = all.period(s, e).aggregated("1.1");
        activeOnly += inactive;
        expectSame(activeOnly, every, at + " inactive");
    }
    EXPECT_GT(active, 0);
    EXPECT_EQ(all.own(15, Date(2024, 1, 1), Date(2024, 12, 31)).movement(),
              Decimal::parse("55.25"));
    // Only the days read are edges; a period cannot end before it starts.
    EXPECT_THROW(all.own(3, Date(2024, 1, 2), Date(2024, 1, 31)), std::out_of_range);
    EXPECT_THROW(all.period(Date(2024, 2, 1), Date(2024, 1, 9)), std::logic_error);
}

// Amounts moved into a period count in the account and every account above
// it; an account not read is left out.
TEST_F(Balances, MovedAmountsCountInTheirPeriod) {
    branches({0, 10});
    Date s(2024, 1, 1), e(2024, 12, 31);
    auto period = PeriodBalances(*db, {kCompany}, 3, edgesOf({{s, e}})).period(s, e, false);
    const AccountBalance cashBefore = period.aggregated(3), assetsBefore = period.aggregated(1);
    AccountBalance moved;
    moved.headOpening = Decimal::fromInt(-40);
    moved.debits = Decimal::fromInt(40);
    period.add({{3, moved}, {999, moved}});
    EXPECT_EQ(period.own(3).opening(), cashBefore.opening() - Decimal::fromInt(40));
    EXPECT_EQ(period.own(3).closing(), cashBefore.closing());
    EXPECT_EQ(period.aggregated(1).debits, assetsBefore.debits + Decimal::fromInt(40));
    EXPECT_EQ(period.aggregated("1").debits, assetsBefore.debits + Decimal::fromInt(40));
    EXPECT_FALSE(period.own(999).hasActivity());
}

// Companies read together: an account aggregates within its company, a
// classification over all of them.
TEST_F(Balances, CompaniesReadTogether) {
    account(21, kBranchCompany, "1.1.01", "CAIXA", 0, 1);
    account(22, kBranchCompany, "1", "ATIVO", 0, 1);
    balance(21, Date(2023, 6, 30), 0, 250, 0);
    balance(21, Date(2024, 5, 2), 0, 0, 50);
    branches({0});
    Date s(2024, 1, 1), e(2024, 12, 31);
    const auto both =
        PeriodBalances(*db, {kBranchCompany, kCompany}, 3, edgesOf({{s, e}})).period(s, e, false);
    const auto first = PeriodBalances(*db, {kCompany}, 3, edgesOf({{s, e}})).period(s, e, false);
    expectSame(both.aggregated(1), first.aggregated(1), "1");
    EXPECT_EQ(both.aggregated(22).opening(), Decimal::fromInt(250));
    EXPECT_EQ(both.aggregated(22).credits, Decimal::fromInt(50));
    EXPECT_EQ(both.aggregated("1.1.01").closing(),
              first.aggregated(3).closing() + Decimal::fromInt(200));
}
