#pragma once
#include <QObject>
#include <functional>
#include <map>
#include <string>

#include "module/Database.h"

namespace module {

// The data module: the module's connection and the language dispatcher's
// start state, plus the grid/editor texts loaded from the translation file.
class TDataModule_Library : public QObject {
    Q_OBJECT
  public:
    explicit TDataModule_Library(QObject* owner = nullptr);

    TDatabase Database1;
    // Grid and editor texts from "traducaodevexpress.ini" next to the host
    // executable; empty when the file is absent (built-in texts stay).
    std::map<QString, QString> cxLocalizer;
    bool cxLocalizerActive = false;

    void DataModuleCreate();
    void Database1AfterConnect(TDatabase& db);
    void SetEmpresa(int64_t empresa);

    // Folder of the host executable; tests point it elsewhere.
    static QString PastaExecutavel();
};

// "Data_Base": the connection every query of the module runs on.
hostdb::Connection& Data_Base();

}  // namespace module
