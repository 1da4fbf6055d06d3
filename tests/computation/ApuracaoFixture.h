#pragma once
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "computation/TF_ApuracaoContabil.h"
#include "computation/TF_ApuracaoContabilDetalhe.h"
#include "framework/DialogScript.h"
#include "hostdb/Date.h"
#include "hostdb/demo/DemoCompany.h"
#include "hostdb/routines/PkgKalvo.h"
#include "hostdb/schema/Database.h"
#include "support/PgTestServer.h"

// A fresh host database with one head company (1) the user CONTADOR may see,
// and the list window open on it. Demo: instead the demo companies with a
// small journal (closed computation 1 of 2022, open computation 2 of 2023),
// worked on by ASSISTENTE, so what the windows stamp cannot be confused with
// the demo's creating and closing user (CONTADOR). On a database of the
// server when the program runs with KALVO_TEST_BACKEND=postgres.
// Focus reaching and leaving a control, as a click or Tab gives it.
inline void entra(QWidget* w) {
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}
inline void sai(QWidget* w) {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}
// Types into an edit as the user does: enter, replace the text, leave.
inline void digita(QLineEdit* e, const QString& texto) {
    entra(e);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    e->setCursorPosition(0);
    QTest::keyClicks(e, texto);
    sai(e);
}

struct Demo {};
inline constexpr const char* kUsuarioSessaoDemo = "ASSISTENTE";

class ApuracaoFixture {
  public:
    using Campos = std::map<std::string, hostdb::Value>;

    explicit ApuracaoFixture(Demo) {
        abre();
        hostdb::demo::DemoOptions o;
        o.items = 300;
        hostdb::demo::buildDemo(*conn_, o);
        conn_->execute(
            "INSERT INTO USUARIO (USUARIO, NOME, ATIVO, NO_INSERT, NO_UPDATE, NO_DELETE) "
            "VALUES (:U, 'Assistente contábil', 1, 0, 0, 0)",
            {{"U", kUsuarioSessaoDemo}});
        conn_->execute(
            "INSERT INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) SELECT :U, CODIGO_EMPRESA "
            "FROM USUARIO_EMPRESA WHERE USUARIO = :DEMO",
            {{"U", kUsuarioSessaoDemo}, {"DEMO", hostdb::demo::kUsuarioDemo}});
        conn_->session().userName = kUsuarioSessaoDemo;
        hostdb::routines::PkgKalvo::SET_EMPRESA(*conn_, hostdb::demo::kEmpresaMatriz);
    }

    ApuracaoFixture() {
        abre();
        conn_->execute("INSERT INTO USUARIO (USUARIO, NOME) VALUES ('CONTADOR', 'Contador')");
        conn_->execute(
            "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, TIPO_PESSOA, CGC, UF) "
            "VALUES (1, 'EMPRESA TESTE', 'J', '11222333000181', 'SP')");
        conn_->execute(
            "INSERT INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('CONTADOR', 1)");
        hostdb::routines::PkgKalvo::SET_EMPRESA(*conn_, 1);
    }
    ~ApuracaoFixture() {
        lista_.reset();
        conn_.reset();
        pg_.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + s);
    }

    hostdb::Connection& db() { return *conn_; }
    // Another session on the same database: another user at another workstation.
    std::unique_ptr<hostdb::Connection> outraSessao() {
        hostdb::DatabaseLocation onde{path_, {}};
        if (pg_) onde = {{}, pg_->connInfo()};
        auto c = hostdb::openDatabase(onde, false);
        c->session().userName = conn_->session().userName;
        return c;
    }
    bool noServidor() const { return pg_ != nullptr; }

    // A stored computation of company 1: open, annual, real profit, monthly
    // estimate "E", the accountant legally responsible; `campos` overrides.
    void apuracao(int64_t id, hostdb::Date inicio, hostdb::Date fim, Campos campos = {}) {
        Campos c = {{"ID_APURACAO_CONTABIL", id},
                    {"CODIGO_EMPRESA", 1},
                    {"DATA_INICIAL", inicio},
                    {"DATA_FINAL", fim},
                    {"ECF_SIT_ESPECIAL", 0},
                    {"ECF_FORMA_APURACAO", "A"},
                    {"ECF_FORMA_TRIB_PER", "R"},
                    {"ECF_MES_BAL_RED", "E"},
                    {"ECF_FORMA_TRIBUTACAO", 1},
                    {"ECF_CONTADOR_COD_QUALIF", 203},
                    {"ECF_PROCURADOR_COD_QUALIF", 309},
                    {"ECF_CONTADOR_RESP_LEGAL", "S"},
                    {"ECF_PROCURADOR_RESP_LEGAL", "N"},
                    {"ECF_IND_PJ_HAB", "N"},
                    {"ECF_IND_ALIQ_CSLL", "N"},
                    {"ECD_FINALIDADE_ESCRITURACAO", "0"}};
        for (auto& [k, v] : campos) c[k] = v;
        std::string cols, vals;
        std::vector<std::pair<std::string, hostdb::Value>> params;
        for (auto& [k, v] : c) {
            cols += (cols.empty() ? "" : ", ") + k;
            vals += (vals.empty() ? ":" : ", :") + k;
            params.emplace_back(k, v);
        }
        conn_->execute("INSERT INTO APURACAO_CONTABIL (" + cols + ") VALUES (" + vals + ")",
                       params);
    }

    // The demo's open computation of the head company.
    int64_t apuracaoAberta() {
        return conn_
            ->scalar(
                "SELECT MIN(ID_APURACAO_CONTABIL) FROM APURACAO_CONTABIL"
                " WHERE CODIGO_EMPRESA = 1 AND DATA_FECHAMENTO IS NULL")
            .asInt();
    }
    hostdb::Value campo(int64_t id, const std::string& coluna) {
        // The stored files, through the view that keeps their old column names.
        const bool arquivo = coluna == "ECD_ARQUIVO_RTF" || coluna == "ECD_ARQUIVO_GERADO" ||
                             coluna == "ECF_ARQUIVO_GERADO";
        return conn_->scalar("SELECT " + coluna + " FROM " +
                                 (arquivo ? "V_APURACAO_CONTABIL_ARQUIVOS" : "APURACAO_CONTABIL") +
                                 " WHERE ID_APURACAO_CONTABIL = :id",
                             {{"id", id}});
    }
    int64_t contagem(const std::string& sql, int64_t id) {
        return conn_->scalar(sql, {{"id", id}}).asInt();
    }

    computation::TF_ApuracaoContabil& lista() {
        if (!lista_) {
            lista_ = std::make_unique<computation::TF_ApuracaoContabil>(*conn_);
            lista_->show();
        }
        return *lista_;
    }
    computation::TF_ApuracaoContabilDetalhe& detalhe() {
        return *lista().F_ApuracaoContabilDetalhe;
    }
    template <typename T>
    T* controle(const char* nome) {
        return detalhe().findChild<T*>(nome);
    }

    // Opens the stored computation in the detail window and runs `acao` while it is open.
    void altera(int64_t id, std::function<void()> acao) {
        auto& l = lista();
        l.MainTable.close();
        l.MainTable.open();
        l.MainTable.locate("ID_APURACAO_CONTABIL", id);
        bool rodou = false;
        script.drive([acao, &rodou](QDialog*) {
            rodou = true;
            acao();
        });
        l.B_Altera->click();
        QVERIFY2(rodou, "the detail window did not open");
    }
    void novo(std::function<void()> acao) {
        bool rodou = false;
        script.drive([acao, &rodou](QDialog*) {
            rodou = true;
            acao();
        });
        lista().B_Novo->click();
        QVERIFY2(rodou, "the detail window did not open");
    }

    framework::DialogScript script;

  private:
    void abre() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() /
                 ("kalvo_computation_" + std::to_string(rd()) + std::to_string(rd()) + ".db"))
                    .string();
        hostdb::DatabaseLocation onde{path_, {}};
        if (testBackendIsPostgres()) {
            pg_ = std::make_unique<TempPgDatabase>();
            onde = {{}, pg_->connInfo()};
        }
        conn_ = hostdb::openDatabase(onde, true);
        conn_->session().userName = "CONTADOR";
    }

    std::string path_;
    std::unique_ptr<TempPgDatabase> pg_;  // dropped after the connection closes
    std::unique_ptr<hostdb::Connection> conn_;
    std::unique_ptr<computation::TF_ApuracaoContabil> lista_;
};
