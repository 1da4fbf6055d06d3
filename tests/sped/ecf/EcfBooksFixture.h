#pragma once
#include <optional>
#include <string>
#include <vector>

#include "EcfFixture.h"

// The ECF fixture with a referential chart mapped to its accounts, so blocks
// K and L have codes to write:
//   CAIXA 1.1.01 -> 1.01.01.01.01 (A)       CIRCULANTE 1.1 -> 1.01.01.99 (A)
//   CAPITAL 3.1  -> 2.03.01.01.01 (A)       VENDAS 4.1.01  -> 3.01.01.01.01.01 (A)
//   DESPESAS GERAIS 4.2.01 -> 3.01.01.05.01.01 (A)
//   RECEITAS 4.1 -> 3.01.01 (S)
// all valid from 2014 with an open end and in force (ANO_FIM null).
class EcfBooksFixture : public EcfFixture {
  protected:
    void SetUp() override {
        EcfFixture::SetUp();
        plan(1, "1.01.01.01.01", "A", "Caixa");
        plan(2, "1.01.01.99", "A", "Circulante");
        plan(3, "2.03.01.01.01", "A", "Capital Social");
        plan(4, "3.01.01.01.01.01", "A", "Vendas");
        plan(5, "3.01.01.05.01.01", "A", "Despesas Gerais");
        plan(6, "3.01.01", "S", "Receitas e despesas");
        map(3, 1);
        map(2, 2);
        map(9, 3);
        map(12, 4);
        map(14, 5);
        map(11, 6);
    }

    void plan(int64_t id, const char* code, const char* tipo, const char* desc,
              const char* inicio = "2014-01-01", const char* fim = nullptr) {
        exec(
            "INSERT INTO PLANO_CONTAS_REFERENCIAL (ID_PLANO_CONTAS_REFERENCIAL, CODIGO, DESCRICAO,"
            " TIPO, DATA_INICIO_VALIDADE, DATA_FIM_VALIDADE) VALUES (:ID, :C, :D, :T, :I, :F)",
            {{"ID", id},
             {"C", code},
             {"D", desc},
             {"T", tipo},
             {"I", inicio ? hostdb::Value(hostdb::Date::parseIso(inicio)) : hostdb::Value()},
             {"F", fim ? hostdb::Value(hostdb::Date::parseIso(fim)) : hostdb::Value()}});
    }

    void map(int64_t account, int64_t plano, std::optional<int64_t> anoFim = std::nullopt) {
        exec(
            "INSERT INTO CONTA_CONTABIL_REFERENCIAL (ID_CONTA_CONTABIL_REFERENCIAL,"
            " CODIGO_CONTA_CONTABIL, ID_PLANO_CONTAS_REFERENCIAL, ANO_FIM)"
            " VALUES (:ID, :A, :P, :F)",
            {{"ID", ++mappings_},
             {"A", account},
             {"P", plano},
             {"F", anoFim ? hostdb::Value(*anoFim) : hostdb::Value()}});
    }

    // The records of one register as "field|field|..." after the code.
    static std::vector<std::string> lines(const std::vector<Record>& recs, const std::string& reg) {
        std::vector<std::string> out;
        for (const auto& r : only(recs, reg)) out.push_back(join(r));
        return out;
    }
    static std::string join(const Record& r) {
        std::string s;
        for (size_t i = 1; i < r.size(); ++i) s += (i > 1 ? "|" : "") + r[i];
        return s;
    }
    // The records from the K030/L030 of `perApur` up to the next one.
    static std::vector<Record> periodOf(const std::vector<Record>& recs, const std::string& head,
                                        const std::string& perApur) {
        std::vector<Record> out;
        bool in = false;
        for (const auto& r : recs) {
            if (r[0] == head)
                in = r[3] == perApur;
            else if (r[0] == "K915" || r[0] == "K935" || r[0].substr(1) == "990")
                in = false;
            if (in) out.push_back(r);
        }
        return out;
    }

  private:
    int64_t mappings_ = 0;
};
