/*
 * Builds a new database for each test and fills it with a small company's chart, entries and daily
 * totals. The data members open the database in the order they are declared, then SetUp inserts
 * parents before the rows that refer to them and finally sums the posted items into SALDO_CONTA.
 * Ids come from counters that start at 1, so tests can name entries and items by number. Helpers
 * work on the main session, c, and connectAgain gives a separate one.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestDb.h"
#include "hostdb/Query.h"
#include "hostdb/schema/Database.h"

// A fresh host database (schema and reference data) with a small company:
//   company 1 (head), company 2 its branch company (FILIAL 10), company 3 an
//   affiliate (FILIAL 11, COLIGADA 1) and a head company of its own;
//   chart of company 1:
//     100 "1"          110 "1.1"   111 "1.1.01.001" (CONTA 3)  112 "1.1.01.002" (CONTA 4)
//     130 "1.2"        131 "1.20"  (siblings: "1.20" is not under "1.2")
//     300 "3"          (equity, receives the result)
//     400 "4"   410 "4.1"   411 "4.1.01" (CONTA 12)   420 "4.2" (CONTA 13)
//   entries of 2023 and 2024 with their year-end closings (ORIGEM 9) and the
//   daily totals (SALDO_CONTA) built from the items.
// Every test runs on SQLite and, when a server is configured, on PostgreSQL.
class RoutinesDb : public ::testing::TestWithParam<hostdb::Backend> {
  protected:
    // The order of these four members matters: opening db calls location(), which reads pg and
    // file, and c refers to *db. Destruction runs backwards, so the connection goes before the
    // database it uses.
    TempDbFile file;
    // Stays null when no server is configured, even for the PostgreSQL parameter. The connection
    // then opens on the SQLite file and SetUp skips the test.
    std::unique_ptr<TempPgDatabase> pg = wantsPg() ? std::make_unique<TempPgDatabase>() : nullptr;
    std::unique_ptr<hostdb::Connection> db = hostdb::openDatabase(location(), true);
    hostdb::Connection& c = *db;

    // Called while pg is being initialised, so it must not read pg or any member declared after
    // it.
    bool wantsPg() const {
        return GetParam() == hostdb::Backend::Postgres && !pgTestConnInfo().empty();
    }
    // The first field is a SQLite path and the second a PostgreSQL connection string; just one of
    // them is filled.
    hostdb::DatabaseLocation location() const {
        return pg ? hostdb::DatabaseLocation{"", pg->connInfo()}
                  : hostdb::DatabaseLocation{file.path(), ""};
    }
    bool isPg() const { return c.backend() == hostdb::Backend::Postgres; }
    // Another session on the same database.
    std::unique_ptr<hostdb::Connection> connectAgain() { return hostdb::openDatabase(location()); }
    // The session's user, as the host sets it on each backend.
    void setUser(const std::string& user) {
        // Code in this process reads the name from the session object, but functions running on
        // the PostgreSQL server cannot, so they get it as a setting. The false makes the setting
        // last for the session and not just for the transaction.
        c.session().userName = user;
        if (isPg()) c.scalar("SELECT set_config('kalvo.usuario', :U, false)", {{"U", user}});
    }

    using Params = std::vector<std::pair<std::string, hostdb::Value>>;
    void exec(const std::string& sql, const Params& p = {}) { c.execute(sql, p); }

    void company(int code, const char* name) {
        exec("INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, TIPO_PESSOA) VALUES (:C, :N, 'J')",
             {{"C", code}, {"N", name}});
    }
    // A null pai makes a top-level account. Otherwise the parent must already be inserted, because
    // the schema refuses an unknown SEQUENCIAL_PAI. The classification also serves as the
    // description.
    void account(int id, int empresa, hostdb::Value conta, const char* classificacao,
                 hostdb::Value pai, int grupo) {
        exec(
            "INSERT INTO CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA,"
            " CLASSIFICACAO, DESCRICAO, SEQUENCIAL_PAI, GRUPO_CONTAS, ATIVA)"
            " VALUES (:ID, :E, :CONTA, :CL, :CL, :PAI, :G, 1)",
            {{"ID", id},
             {"E", empresa},
             {"CONTA", conta},
             {"CL", classificacao},
             {"PAI", pai},
             {"G", grupo}});
    }
    // Each test has its own fixture object, so numbering restarts. SetUp uses entries 1 to 6 and
    // items 1 to 14; entry 3, for instance, holds items 5, 6 and 7. Adding or reordering entries
    // there shifts the ids that tests rely on.
    int nextEntry_ = 1, nextItem_ = 1, nextClosing_ = 1;
    // The amount carries no sign; tipo 'D' or 'C' gives the direction. Without a branch the item
    // belongs to the head office. A cost object needs the branch spelled out before it, as in
    // {111, 'D', 800, Value(), 7}.
    struct Item {
        int conta;
        char tipo;
        double valor;
        hostdb::Value filial = hostdb::Value();
        hostdb::Value custo = hostdb::Value();
    };
    // Inserts the header before its items, which refer to it, and returns the entry's id. Debits
    // and credits are not compared, and SALDO_CONTA is not updated: an entry added after SetUp has
    // no daily total unless the test writes one.
    int entry(const hostdb::Date& d, int origem, const std::vector<Item>& items, int empresa = 1) {
        int id = nextEntry_++;
        exec(
            "INSERT INTO LANCAMENTO_CONTABIL (ID_LANCAMENTO_CONTABIL, CODIGO_EMPRESA, DATA,"
            " ORIGEM) VALUES (:ID, :E, :D, :O)",
            {{"ID", id}, {"E", empresa}, {"D", d}, {"O", origem}});
        for (const auto& i : items)
            exec(
                "INSERT INTO ITEM_LANCAMENTO_CONTABIL (ID_ITEM_LANCAMENTO, ID_LANCAMENTO_CONTABIL,"
                " CODIGO_CONTA_CONTABIL, ID_FILIAL, TIPO, VALOR, CODIGO_OBJETO_CUSTO)"
                " VALUES (:ID, :L, :C, :F, :T, :V, :O)",
                {{"ID", nextItem_++},
                 {"L", id},
                 {"C", i.conta},
                 {"F", i.filial},
                 {"T", std::string(1, i.tipo)},
                 {"V", i.valor},
                 {"O", i.custo}});
        return id;
    }
    // Records only the closing itself; its ORIGEM 9 entry is posted separately. A null cancelada
    // means the closing is in force.
    void closing(int config, const hostdb::Date& base, hostdb::Value cancelada = hostdb::Value()) {
        exec(
            "INSERT INTO ENCERRAMENTO_EXERCICIO (ID_ENCERRAMENTO_EXERCICIO,"
            " ID_CONFIGURACAO_EXERCICIO, DATA_BASE, DATA_CANCELAMENTO) VALUES (:ID, :C, :B, :X)",
            {{"ID", nextClosing_++}, {"C", config}, {"B", base}, {"X", cancelada}});
    }

    void SetUp() override {
        if (GetParam() == hostdb::Backend::Postgres) KALVO_SKIP_WITHOUT_PG();
        using hostdb::Date;
        using hostdb::Value;
        company(1, "Matriz");
        company(2, "Filial");
        company(3, "Coligada");
        exec(
            "INSERT INTO FILIAL (ID_FILIAL, CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL, CODIGO_FILIAL,"
            " ATIVO, COLIGADA) VALUES (10, 1, 2, 1, 1, 0), (11, 1, 3, 2, 1, 1)");
        exec("INSERT INTO OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (7, 'Obra')");
        // Listed from the top of the chart down, so that each parent exists before its children.
        account(100, 1, 1, "1", Value(), 1);
        account(110, 1, 2, "1.1", 100, 1);
        account(111, 1, 3, "1.1.01.001", 110, 1);
        account(112, 1, 4, "1.1.01.002", 110, 1);
        account(130, 1, 5, "1.2", 100, 1);
        account(131, 1, 6, "1.20", 100, 1);
        account(300, 1, 20, "3", Value(), 3);
        account(400, 1, 10, "4", Value(), 4);
        account(410, 1, 11, "4.1", 400, 4);
        account(411, 1, 12, "4.1.01", 410, 4);
        account(420, 1, 13, "4.2", 400, 4);

        // Ids 1 and 2 are the years that closing() refers to by its first argument.
        exec(
            "INSERT INTO CONFIGURACAO_EXERCICIO (ID_CONFIGURACAO_EXERCICIO, CODIGO_EMPRESA,"
            " DATA_INICIO, DATA_FINAL) VALUES (1, 1, :A, :B), (2, 1, :C, :D)",
            {{"A", Date(2023, 1, 1)},
             {"B", Date(2023, 12, 31)},
             {"C", Date(2024, 1, 1)},
             {"D", Date(2024, 12, 31)}});
        // 2023: a sale and an expense, closed on 31/12.
        entry(Date(2023, 6, 10), 1, {{111, 'D', 500}, {411, 'C', 500}});
        entry(Date(2023, 7, 1), 1, {{420, 'D', 200}, {111, 'C', 200, 10}});
        // Reverses the year's result accounts: 411 had 500 in credit and 420 had 200 in debit, so
        // the remaining 300 goes to account 300.
        entry(Date(2023, 12, 31), 9, {{411, 'D', 500}, {420, 'C', 200}, {300, 'C', 300}});
        closing(1, Date(2023, 12, 31));
        // 2024: a sale on a cost object, an expense booked on the closing day
        // itself, the closing, and a cancelled mid-year closing.
        entry(Date(2024, 3, 1), 1, {{111, 'D', 800, Value(), 7}, {411, 'C', 800}});
        entry(Date(2024, 12, 31), 1, {{420, 'D', 50}, {111, 'C', 50}});
        // Shares its date with the expense above, so only ORIGEM tells the closing from the
        // ordinary entry. The result carried over is 800 - 50 = 750.
        entry(Date(2024, 12, 31), 9, {{411, 'D', 800}, {420, 'C', 50}, {300, 'C', 750}});
        closing(2, Date(2024, 12, 31));
        closing(2, Date(2024, 6, 30), Date(2024, 7, 1));

        // Must follow the entries it sums. Null branches fall into one group, and closing entries
        // are included: 420 on 31/12/2024 gets 50 in debit and 50 in credit. Account 112 has no
        // items and so gets no row, leaving it free for tests.
        exec(
            "INSERT INTO SALDO_CONTA (CODIGO_CONTA_CONTABIL, DATA, ID_FILIAL, TOTAL_DEBITO,"
            " TOTAL_CREDITO) SELECT I.CODIGO_CONTA_CONTABIL, L.DATA, I.ID_FILIAL,"
            " SUM(CASE WHEN I.TIPO = 'D' THEN I.VALOR ELSE 0 END),"
            " SUM(CASE WHEN I.TIPO = 'C' THEN I.VALOR ELSE 0 END)"
            " FROM ITEM_LANCAMENTO_CONTABIL I JOIN LANCAMENTO_CONTABIL L"
            " ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL"
            " GROUP BY I.CODIGO_CONTA_CONTABIL, L.DATA, I.ID_FILIAL");
    }

    // A computation of company `empresa`.
    void computation(int id, int empresa, const hostdb::Date& ini, const hostdb::Date& fim,
                     const char* forma = "A") {
        // SetUp adds no computation; a test that needs one calls this with a company that exists.
        exec(
            "INSERT INTO APURACAO_CONTABIL (ID_APURACAO_CONTABIL, CODIGO_EMPRESA, DATA_INICIAL,"
            " DATA_FINAL, ECF_FORMA_APURACAO) VALUES (:ID, :E, :I, :F, :FORMA)",
            {{"ID", id}, {"E", empresa}, {"I", ini}, {"F", fim}, {"FORMA", forma}});
    }

    int64_t count(const std::string& sql, const Params& p = {}) { return c.scalar(sql, p).asInt(); }
};
