/*
 * Gives the window tests a small people table and a list window with a record window to work on.
 * The list owns the dataset, and the record window binds its edits to that same dataset, so both
 * show the same current record and an edit in one is seen in the other. The list's buttons hand
 * their work to the record window.
 */
#pragma once
#include <QApplication>
#include <memory>

#include "framework/DBEdit.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"
#include "framework/TF_EntryGrid5.h"
#include "hostdb/Query.h"
#include "hostdb/TestDb.h"

// A people table with a rule the database enforces, and a list window with its
// record window over it, built on the bases as the module's windows are.
struct PessoaDb {
    TempDbFile file;
    std::unique_ptr<TempPgDatabase> pg;
    std::unique_ptr<hostdb::Connection> conn = openTestConnection(file, pg);
    hostdb::Connection& db = *conn;
    // The table starts empty, and fill adds rows for tests that want them. An empty name or
    // "proibido" lets a test provoke a write the database itself refuses.
    PessoaDb() {
        db.executeScript(
            "CREATE TABLE PESSOA (CODIGO INTEGER PRIMARY KEY, NOME TEXT NOT NULL "
            "CHECK (NOME <> 'proibido'), VALOR REAL);");
    }
    void fill() {
        db.executeScript(
            "INSERT INTO PESSOA VALUES (1, 'Ana', 1234.5), (2, 'Bia', 10), (3, 'Caio', NULL);");
    }
    // Reads through a query of its own, so it shows what is stored and not what a window is still
    // editing. After fill it gives "1=Ana;2=Bia;3=Caio;".
    std::string names() {
        std::string s;
        hostdb::Query q(db, "SELECT CODIGO, NOME FROM PESSOA ORDER BY CODIGO");
        for (q.open(); !q.eof(); q.next())
            s += q.field(0).asString() + "=" + q.field(1).asString() + ";";
        return s;
    }
};

// The record window: two edits and a grid that bind leaves without a dataset. It counts how often
// the name field is left, so tests can check that the exit handler ran.
class PessoaDetalhe : public framework::TF_DetailGrid5 {
  public:
    explicit PessoaDetalhe(QWidget* parent) : TF_DetailGrid5(parent) {
        setObjectName("F_PessoaDetalhe");
        edtCodigo = new framework::DBEdit(this);
        edtCodigo->setObjectName("edtCodigo");
        edtNome = new framework::DBEdit(this);
        edtNome->setObjectName("edtNome");
        edtNome->OnExit = [this](QWidget*) { ++nomeExits; };
        body()->addWidget(edtCodigo);
        body()->addWidget(edtNome);
        gridItens = new framework::DBGrid(this);
        gridItens->setObjectName("gridItens");
        body()->addWidget(gridItens);
        edtCodigo->setFocus();
    }
    // Keeps using the caller's dataset, which must therefore be the one the list shows.
    void bind(hostdb::Dataset& ds) {
        edtCodigo->setDataSource(&ds, "CODIGO");
        edtNome->setDataSource(&ds, "NOME");
    }
    framework::DBEdit *edtCodigo, *edtNome;
    framework::DBGrid* gridItens;
    int nomeExits = 0;
};

class PessoaLista : public framework::TF_EntryGrid5 {
  public:
    explicit PessoaLista(hostdb::Connection& db) : TF_EntryGrid5(db) {
        setObjectName("F_PessoaLista");
        MainTable.setSql(
            "SELECT CODIGO, NOME, VALOR FROM PESSOA\n/* Clausula WHERE */\n"
            "/* Clausula ORDER BY */\nORDER BY CODIGO");
        // The WHERE uses the key as it was before the edit. With :CODIGO instead, a record whose
        // code was changed from 1 to 9 would be looked for under 9 and not be found.
        MainTable.setUpdateObject(
            {"UPDATE PESSOA SET CODIGO = :CODIGO, NOME = :NOME, VALOR = :VALOR "
             "WHERE CODIGO = :OLD_CODIGO",
             "INSERT INTO PESSOA (CODIGO, NOME, VALOR) VALUES (:CODIGO, :NOME, :VALOR)",
             "DELETE FROM PESSOA WHERE CODIGO = :OLD_CODIGO"});
        Grid = new framework::DBGrid(this);
        Grid->setObjectName("Grid");
        Grid->setDataset(&MainTable);
        body()->addWidget(Grid);
        detalhe = new PessoaDetalhe(this);
        detalhe->bind(MainTable);
    }
    // The three buttons pass the list's own dataset, so a new, changed or deleted record shows in
    // the grid without copying anything between the windows.
    void B_NovoClick() override { detalhe->NovoRegistro(MainTable); }
    void B_AlteraClick() override { detalhe->AlteraRegistro(MainTable); }
    void B_ExcluiClick() override { detalhe->ExcluiRegistro(MainTable, true, 0); }
    PessoaDetalhe* detalhe;
};
