#pragma once
// The records of a generated file as the window tests read them.
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "hostdb/Connection.h"
#include "sped/ecf/EcfGenerator.h"

// The records of a file, fields without the register's bars.
inline std::vector<QStringList> registros(const QString& arquivo) {
    std::vector<QStringList> r;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return r;
    while (!f.atEnd()) {
        QStringList campos = QString::fromLatin1(f.readLine()).trimmed().split('|');
        if (campos.size() < 3) continue;
        r.push_back(campos.mid(1, campos.size() - 2));
    }
    return r;
}

// The records of the computation's next ECF (layout 0010, company 1).
inline std::vector<QStringList> ecf(hostdb::Connection& db, int64_t apuracao) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("ECF.txt");
    sped::ecf::generateEcf(db, {1, apuracao, arquivo.toStdString(), "0010"});
    return registros(arquivo);
}
