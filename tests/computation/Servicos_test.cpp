// What the windows and the command line both ask of a computation, on the
// demo of either database: whether it is closed, the default branches of a
// company, the options of each file, and the generated file stored with its
// stamp.
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "ApuracaoFixture.h"
#include "computation/services/ApuracaoFechada.h"
#include "computation/services/ArquivoGerado.h"
#include "computation/services/FiliaisPadrao.h"
#include "computation/services/OpcoesGeracao.h"
#include "hostdb/StoredFile.h"
#include "support/TestRegistry.h"
#include "util/Rotinas.h"

using hostdb::Date;
using hostdb::Value;
namespace services = computation::services;
namespace demo = hostdb::demo;

Q_DECLARE_METATYPE(services::SituacaoApuracao)

namespace {

std::optional<std::string> guardado(hostdb::Connection& db, int64_t id,
                                    hostdb::StoredFileKind tipo) {
    std::string bytes;
    if (!hostdb::readStoredFile(db, id, tipo, [&](const unsigned char* d, size_t n) {
            bytes.append(reinterpret_cast<const char*>(d), n);
        }))
        return std::nullopt;
    return bytes;
}

void escreve(const QString& caminho, const std::string& texto) {
    std::ofstream(caminho.toStdString(), std::ios::binary) << texto;
}

}  // namespace

class ServicosApuracaoTest : public QObject {
    Q_OBJECT
  private slots:
    // Closed means both the closing date and user; a computation that does
    // not exist is neither open nor closed.
    void situacao_data() {
        QTest::addColumn<qlonglong>("id");
        QTest::addColumn<QString>("alteracao");
        QTest::addColumn<services::SituacaoApuracao>("esperada");
        using S = services::SituacaoApuracao;
        QTest::newRow("fechada") << 1LL << "" << S::Fechada;
        QTest::newRow("aberta") << 2LL << "" << S::Aberta;
        QTest::newRow("inexistente") << 999LL << "" << S::Inexistente;
        QTest::newRow("data sem usuário") << 1LL << "USUARIO_FECHAMENTO = NULL" << S::Aberta;
        QTest::newRow("usuário sem data") << 1LL << "DATA_FECHAMENTO = NULL" << S::Aberta;
    }
    void situacao() {
        QFETCH(qlonglong, id);
        QFETCH(QString, alteracao);
        QFETCH(services::SituacaoApuracao, esperada);
        ApuracaoFixture f{Demo{}};
        if (!alteracao.isEmpty())
            f.db().execute("UPDATE APURACAO_CONTABIL SET " + alteracao.toStdString() +
                               " WHERE ID_APURACAO_CONTABIL = :ID",
                           {{"ID", Value(int64_t{id})}});
        QCOMPARE(services::situacaoApuracao(f.db(), id), esperada);
        QCOMPARE(services::apuracaoFechada(f.db(), id),
                 esperada == services::SituacaoApuracao::Fechada);
    }

    // The head office and the active branches; an affiliate its links only;
    // an inactive branch, or one of another company, never.
    void filiais_data() {
        QTest::addColumn<qlonglong>("empresa");
        QTest::addColumn<QString>("alteracao");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<bool>("coligada");
        QTest::newRow("matriz") << qlonglong(demo::kEmpresaMatriz) << ""
                                << QStringList{"0", "1", "2"} << false;
        QTest::newRow("filial inativa")
            << qlonglong(demo::kEmpresaMatriz)
            << "UPDATE FILIAL SET ATIVO = 0 WHERE CODIGO_EMPRESA = 1 AND CODIGO_FILIAL = 2"
            << QStringList{"0", "1"} << false;
        QTest::newRow("coligada") << qlonglong(demo::kEmpresaColigada) << "" << QStringList{"3"}
                                  << true;
        QTest::newRow("sem filiais")
            << qlonglong(demo::kEmpresaConsolidada) << "" << QStringList{"0"} << false;
    }
    void filiais() {
        QFETCH(qlonglong, empresa);
        QFETCH(QString, alteracao);
        QFETCH(QStringList, linhas);
        QFETCH(bool, coligada);
        ApuracaoFixture f{Demo{}};
        if (!alteracao.isEmpty()) f.db().execute(alteracao.toStdString());
        const services::FiliaisEmpresa r = services::filiaisPadrao(f.db(), empresa);
        QStringList obtidas;
        for (const std::string& l : r.linhas()) obtidas << QString::fromStdString(l);
        QCOMPARE(obtidas, linhas);
        QCOMPARE(r.coligada, coligada);
    }

    // What each file takes from the computation; another company chosen for
    // the ECD brings its own branches.
    void opcoes() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        sped::ecd::EcdOptions d = services::opcoesEcd(db, 1);
        QCOMPARE(d.company, demo::kEmpresaMatriz);
        QCOMPARE(d.computationId, int64_t{1});
        QVERIFY(d.start && d.end);
        QCOMPARE(*d.start, f.campo(1, "DATA_INICIAL").asDate());
        QCOMPARE(*d.end, f.campo(1, "DATA_FINAL").asDate());
        QCOMPARE(d.branchLines, (std::vector<std::string>{"0", "1", "2"}));
        QCOMPARE(d.layout, std::string("9.00"));
        QVERIFY(d.order.empty() && d.fileName.empty());

        d = services::opcoesEcd(db, 1, demo::kEmpresaColigada);
        QCOMPARE(d.company, demo::kEmpresaColigada);
        QCOMPARE(d.branchLines, (std::vector<std::string>{"3"}));

        // The layout follows the period: none before the first ECD layout.
        db.execute(
            "UPDATE APURACAO_CONTABIL SET DATA_INICIAL = :I, DATA_FINAL = :F"
            " WHERE ID_APURACAO_CONTABIL = 2",
            {{"I", Date(2005, 1, 1)}, {"F", Date(2005, 12, 31)}});
        QCOMPARE(services::opcoesEcd(db, 2).layout, std::string());

        sped::ecf::EcfOptions e = services::opcoesEcf(db, 1);
        QCOMPARE(e.company, demo::kEmpresaMatriz);
        QCOMPARE(e.computationId, int64_t{1});
        QVERIFY(!e.layout.empty());
        QVERIFY(e.fileName.empty());

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, services::opcoesEcd(db, 999));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, services::opcoesEcf(db, 999));
    }

    // The file and its stamp go together; a file that cannot be read leaves
    // the previous file and stamp as they were.
    void guardaComCarimbo() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        QTemporaryDir dir;
        const QString caminho = dir.filePath("ECF.txt");
        escreve(caminho, "|0000|LECF|\r\n");
        services::guardaArquivoGerado(db, 1, hostdb::StoredFileKind::Ecf, caminho.toStdString(),
                                      "FULANO");
        QCOMPARE(guardado(db, 1, hostdb::StoredFileKind::Ecf),
                 std::optional<std::string>("|0000|LECF|\r\n"));
        QCOMPARE(f.campo(1, "USUARIO_ECF").asString(), std::string("FULANO"));
        QCOMPARE(f.campo(1, "ULTIMA_DATA_GERACAO_ECF").asDate(), util::DataServidor(db).date());
        QVERIFY(f.campo(1, "USUARIO_ECD").asString() != "FULANO");  // the other kind untouched

        db.execute(
            "UPDATE APURACAO_CONTABIL SET ULTIMA_DATA_GERACAO_ECF = :D"
            " WHERE ID_APURACAO_CONTABIL = 1",
            {{"D", Date(2023, 1, 10)}});
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            services::guardaArquivoGerado(db, 1, hostdb::StoredFileKind::Ecf,
                                          dir.filePath("nao-existe.txt").toStdString(), "OUTRO"));
        QCOMPARE(guardado(db, 1, hostdb::StoredFileKind::Ecf),
                 std::optional<std::string>("|0000|LECF|\r\n"));
        QCOMPARE(f.campo(1, "USUARIO_ECF").asString(), std::string("FULANO"));
        QCOMPARE(f.campo(1, "ULTIMA_DATA_GERACAO_ECF").asDate(), Date(2023, 1, 10));
    }
};

static RegisterTest<ServicosApuracaoTest> registro;
#include "Servicos_test.moc"
