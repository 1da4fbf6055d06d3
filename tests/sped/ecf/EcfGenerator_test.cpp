// The ECF generator on the small company: the branch list it builds, the
// result and the store on success and failure, and the whole file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "EcfFixture.h"
#include "hostdb/ScratchKeys.h"
#include "sped/StructureCheck.h"

namespace {

class EcfGenerator : public EcfFixture {
  protected:
    std::set<int64_t> branchList() {
        std::set<int64_t> ids;
        hostdb::Query q(*db, "SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = :K");
        q.bind("K", hostdb::scratch::kBranches);
        for (q.open(); !q.eof(); q.next()) ids.insert(q.field(0).asInt());
        return ids;
    }
};

TEST_F(EcfGenerator, WholeFileResultAndStore) {
    // Branches: the company as another's affiliate comes in, an inactive
    // branch and an own branch marked as affiliate stay out.
    company(3, "Outra Empresa", "98.765.432/0001-10", "ISENTO", "G");
    exec(
        "INSERT INTO FILIAL (ID_FILIAL, CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL, CODIGO_FILIAL,"
        " ATIVO, COLIGADA) VALUES (11, 3, 1, 1, 1, 1), (12, 1, 2, 2, 0, 0), (13, 1, 3, 3, 1, 1)");
    util::GravaClausulaIn(*db, hostdb::scratch::kBranches, hostdb::Value(int64_t{99}));

    sped::ecf::EcfResult result;
    std::string stored;
    auto recs = generateEcf(&result, &stored);
    checkWholeEcf(recs);
    EXPECT_EQ(branchList(), (std::set<int64_t>{0, 10, 11}));
    // The fixture maps no account to the referential chart: the result says
    // which balances go without their mapping lines.
    EXPECT_EQ(result.notes,
              (std::vector<std::string>{
                  "Bloco K: contas patrimoniais sem conta referencial em vigor "
                  "(registro K155 sem o K156 que o leiaute exige): 1.1.01, 3.1.",
                  "Bloco K: contas de resultado sem conta referencial válida no "
                  "período (registro K355 sem o K356 que o leiaute exige): 4.1.01, 4.2.01."}));
    EXPECT_EQ(result.message, sped::ecf::kEcfSucesso);
    EXPECT_EQ(stored, readFile(dir.file("ECF.txt")));

    // Block order and the layout's code.
    std::string blocks;
    for (const auto& r : recs)
        if (blocks.empty() || blocks.back() != r[0][0]) blocks += r[0][0];
    EXPECT_EQ(blocks, "0JKLMVWY9");
    EXPECT_EQ(recs[0][2], "0010");
    EXPECT_TRUE(sped::ecf::writesEcfLayout("0010"));
    EXPECT_FALSE(sped::ecf::writesEcfLayout("0009"));
}

// What the file cannot say is in the result's notes: the blocks a
// presumed-profit form needs that this program does not write.
TEST_F(EcfGenerator, NotesNameTheBlocksNotWritten) {
    const struct {
        int forma;
        const char* tribPer;
        std::vector<std::string> blocks;
    } cases[] = {{1, "R", {}},    {3, "P", {"P"}}, {3, "R", {}},    {5, "P", {"P"}},
                 {6, "A", {"T"}}, {7, "P", {"P"}}, {7, "A", {"T"}}, {8, "R", {"U"}},
                 {2, "A", {"T"}}, {4, "A", {"T"}}};
    for (const auto& c : cases) {
        SetUp();
        exec("UPDATE APURACAO_CONTABIL SET ECF_FORMA_TRIBUTACAO = " + std::to_string(c.forma) +
             ", ECF_FORMA_TRIB_PER = '" + c.tribPer + "' WHERE ID_APURACAO_CONTABIL = 1");
        sped::ecf::EcfResult result;
        auto recs = generateEcf(&result);
        checkWholeEcf(recs);
        EXPECT_EQ(result.message, sped::ecf::kEcfSucesso);
        // The notes of missing blocks by the block they name (the fixture's
        // accounts have no referential codes, which block K notes too).
        std::vector<std::string> blocks;
        for (const auto& note : result.notes) {
            const auto at = note.find("gera o bloco ");
            if (at != std::string::npos) blocks.push_back(note.substr(at + 13, 1));
        }
        EXPECT_EQ(blocks, c.blocks) << c.forma << c.tribPer;
        // Presumed and arbitrated forms keep no LALUR: block M is empty.
        EXPECT_EQ(only(recs, "M001")[0][1], c.forma <= 4 ? "0" : "1") << c.forma;
    }
}

// Every written file is read back against the published layout: a company
// without a postal code's city gives no 0000, and a file that does not open
// with 0000 is a failure, never announced as a success nor stored.
TEST_F(EcfGenerator, AFileTheLayoutRejectsIsNoSuccess) {
    exec("UPDATE CEP SET CODIGO_CIDADE = NULL");
    std::string stored;
    try {
        generateEcf(nullptr, &stored);
        ADD_FAILURE() << "no failure";
    } catch (const sped::SpedStructureError& e) {
        EXPECT_EQ(e.line(), 1);
    }
    EXPECT_TRUE(stored.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("ECF.txt")));
}

// A failed run stores nothing and leaves the previous complete file in
// place; what it wrote is kept under a name that says so.
TEST_F(EcfGenerator, AFailureKeepsThePreviousFileAndStoresNothing) {
    {
        std::ofstream old(dir.file("ECF.txt"), std::ios::binary);
        old << "anterior";
    }
    // Block Y cannot read its table: blocks 0 to W are in the partial file.
    exec("DROP TABLE APURACAO_CONTABIL_SOCIOS");
    int stores = 0;
    auto store = [&](const std::string&) { ++stores; };
    sped::ecf::EcfOptions o{kCompany, kComputation, dir.file("ECF.txt"), "0010"};
    std::string kept;
    try {
        sped::ecf::generateEcf(*db, o, {}, store);
        ADD_FAILURE() << "no failure";
    } catch (const sped::ecf::EcfError& e) {
        kept = e.keptFile();
    }
    EXPECT_EQ(stores, 0);
    EXPECT_EQ(readFile(dir.file("ECF.txt")), "anterior");
    EXPECT_EQ(kept, dir.file("ECF.txt.incompleto"));
    auto recs = records(readFile(kept));
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.front()[0], "0000");
    EXPECT_EQ(recs.back(), (Record{"W990", "2"}));
    EXPECT_TRUE(only(recs, "9999").empty());

    // A path that cannot be created stops before anything: nothing to store.
    o.fileName = dir.file("no/such/folder/ECF.txt");
    EXPECT_THROW(sped::ecf::generateEcf(*db, o, {}, store), std::runtime_error);
    EXPECT_EQ(stores, 0);
}

}  // namespace

namespace {

// The front door without a window: the result carries the success text and
// the notes, and the store sees the complete file before it takes its name.
// Failures come in the generator's own terms: a layout not written here or
// an output that cannot be is refused before anything is written; a required
// field left empty stops the run with the field named, the partial file kept,
// the previous file in place and nothing stored.
TEST_F(EcfGenerator, FrontDoorResultAndFailures) {
    const std::string final = dir.file("ECF.txt");
    sped::ecf::EcfOptions o{kCompany, kComputation, final, "0010"};
    std::string stored;
    bool finalExistedAtStore = true;
    auto store = [&](const std::string& completed) {
        stored = readFile(completed);
        finalExistedAtStore = std::filesystem::exists(final);
    };
    const sped::ecf::EcfResult r = sped::ecf::generateEcf(*db, o, {}, store);
    EXPECT_EQ(r.message, sped::ecf::kEcfSucesso);
    EXPECT_EQ(r.finalPath, final);
    EXPECT_FALSE(finalExistedAtStore);
    EXPECT_EQ(stored, readFile(final));
    const auto recs = records(stored);
    EXPECT_EQ(r.records, static_cast<int64_t>(recs.size()));
    ASSERT_EQ(r.notes.size(), 2u);  // the fixture's accounts have no referential mapping
    EXPECT_EQ(r.notes[0].rfind("Bloco K: contas patrimoniais", 0), 0u) << r.notes[0];

    const struct {
        const char* name;
        std::function<void(sped::ecf::EcfOptions&)> change;
        sped::ecf::EcfRefusal::Kind kind;
    } refusals[] = {
        {"layout", [](auto& x) { x.layout = "0009"; }, sped::ecf::EcfRefusal::Kind::Layout},
        {"folder", [&](auto& x) { x.fileName = dir.path().string(); },
         sped::ecf::EcfRefusal::Kind::Output},
    };
    for (const auto& c : refusals) {
        sped::ecf::EcfOptions bad = o;
        c.change(bad);
        try {
            sped::ecf::generateEcf(*db, bad, {}, store);
            ADD_FAILURE() << c.name << ": no refusal";
        } catch (const sped::ecf::EcfRefusal& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name;
        }
    }

    stored.clear();
    exec("UPDATE APURACAO_CONTABIL SET ECF_FORMA_TRIBUTACAO = NULL");
    const std::string before = readFile(final);
    try {
        sped::ecf::generateEcf(*db, o, {}, store);
        ADD_FAILURE() << "no failure";
    } catch (const sped::ecf::EcfError& e) {
        EXPECT_EQ(e.field(), "0010.FORMA_TRIB");
        ASSERT_FALSE(e.keptFile().empty());
        EXPECT_TRUE(std::filesystem::exists(e.keptFile()));
        std::filesystem::remove(e.keptFile());
        EXPECT_THROW(e.rethrowCause(), sped::ecf::EcfRefusal);
    }
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(readFile(final), before);
}

}  // namespace
