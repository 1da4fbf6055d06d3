// Block 0 of the ECF on the small company: the period-shaped 0010 fields,
// which records are present for which settings, and what a company without
// a postal code or city gives.
#include <clocale>

#include "EcfFixture.h"

namespace {

using sped::ecf::EcfContext;
using sped::ecf::EcfHeader;

// Runs block 0 alone against the demo computation with id 1, whose columns each test changes
// first. Records come back as lists of fields with the register name at index 0.
class EcfBlock0 : public EcfFixture {
  protected:
    std::vector<Record> block0(EcfHeader* header = nullptr) {
        return runBlocks([&](EcfContext& ctx) {
            sped::ecf::writeBlock0(ctx);
            // The context belongs to the run, so the header is copied out here, after writeBlock0
            // has filled it.
            if (header) *header = ctx.header;
        });
    }
    // Takes the raw SET list of an UPDATE, so text values need their quotes and NULL can be given
    // as it is. Changes add up until SetUp is called again.
    void set(const std::string& assignments) {
        exec("UPDATE APURACAO_CONTABIL SET " + assignments + " WHERE ID_APURACAO_CONTABIL = 1");
    }
};

// 0010 field positions (after REG).
constexpr size_t kFormaTrib = 3, kFormaTribPer = 6, kMesBalRed = 7, kIndRecReceita = 12;

TEST_F(EcfBlock0, QuartersAndMonthsOfThePeriodIn0010) {
    // One character per quarter and per month, "0" where the period does not reach. A part counts
    // as the whole: from 15 February to 31 August the first and third quarters are marked (PPP0),
    // and so is February (0BBBBBBB0000). A null reduction setting gives an empty field, not twelve
    // zeros.
    const struct {
        const char *ini, *fim, *tribPer, *mesBalRed;
        const char *expectTribPer, *expectMesBalRed;
    } cases[] = {
        {"2024-04-01", "2024-12-31", "'R'", "'B'", "0RRR", "000BBBBBBBBB"},
        {"2024-04-01", "2024-12-31", "'R'", "NULL", "0RRR", ""},
        {"2024-01-01", "2024-12-31", "'E'", "'E'", "EEEE", "EEEEEEEEEEEE"},
        {"2024-01-01", "2024-06-30", "'R'", "'B'", "RR00", "BBBBBB000000"},
        {"2024-02-15", "2024-08-31", "'P'", "'B'", "PPP0", "0BBBBBBB0000"},
        {"2024-10-01", "2024-12-31", "'R'", "NULL", "000R", ""},
    };
    // No reset is needed between cases, because each one sets all four columns it depends on.
    for (const auto& c : cases) {
        set(std::string("DATA_INICIAL = '") + c.ini + "', DATA_FINAL = '" + c.fim +
            "', ECF_FORMA_TRIB_PER = " + c.tribPer + ", ECF_MES_BAL_RED = " + c.mesBalRed);
        auto r = only(block0(), "0010");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][kFormaTribPer], c.expectTribPer) << c.ini << " " << c.tribPer;
        EXPECT_EQ(r[0][kMesBalRed], c.expectMesBalRed) << c.ini << " " << c.mesBalRed;
    }
}

TEST_F(EcfBlock0, RevenueCriterionOnlyOutsideRealAndArbitratedForms) {
    set("ECF_IND_REC_RECEITA = 2");
    // The column holds 2 in every case; only forms 3, 4 and 5 let it reach the field, and the
    // others leave the field empty.
    const struct {
        int forma;
        const char* expect;
    } cases[] = {{1, ""}, {2, ""}, {3, "2"}, {4, "2"}, {5, "2"}, {6, ""}, {8, ""}, {9, ""}};
    for (const auto& c : cases) {
        set("ECF_FORMA_TRIBUTACAO = " + std::to_string(c.forma));
        auto r = only(block0(), "0010");
        EXPECT_EQ(r[0][kFormaTrib], std::to_string(c.forma));
        EXPECT_EQ(r[0][kIndRecReceita], c.expect) << c.forma;
    }
}

TEST_F(EcfBlock0, OptionalRecordsFollowTheirSettings) {
    // The counts are the lines expected of each register. 0930 has one line per distinct
    // signatory, and a signatory without a name gives none.
    const struct {
        const char* assignments;
        size_t n0021, n0035, n0930;
    } cases[] = {
        // the fixture: accountant only, no SCP, no incentive programmes
        {"ECF_IND_PJ_HAB = 'N'", 0, 0, 1},
        {"ECF_IND_PJ_HAB = 'S', ECF_ECD_COD_SCP = '12345678000199'", 1, 1, 1},
        {"ECF_IND_PJ_HAB = NULL, ECF_PROCURADOR_NOME = 'Beltrano Procurador',"
         " ECF_PROCURADOR_COD_QUALIF = 5",
         0, 0, 2},
        // the same person named twice is one line
        {"ECF_PROCURADOR_NOME = ECF_CONTADOR_NOME, ECF_PROCURADOR_CNPJ_CPF ="
         " ECF_CONTADOR_CNPJ_CPF, ECF_PROCURADOR_COD_QUALIF = ECF_CONTADOR_COD_QUALIF,"
         " ECF_PROCURADOR_CRC = ECF_CONTADOR_CRC",
         0, 0, 1},
        {"ECF_CONTADOR_NOME = NULL, ECF_PROCURADOR_NOME = NULL", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Without the reset, the SCP code set by the second case would carry over into the third,
        // which expects no 0035.
        SetUp();  // each case on the fixture as it comes
        set(c.assignments);
        auto recs = block0();
        EXPECT_EQ(only(recs, "0021").size(), c.n0021) << c.assignments;
        EXPECT_EQ(only(recs, "0035").size(), c.n0035) << c.assignments;
        EXPECT_EQ(only(recs, "0930").size(), c.n0930) << c.assignments;
        EXPECT_EQ(recs.back()[0], "0990");
        // The closing 0990 counts every line of the block, itself included.
        EXPECT_EQ(recs.back()[1], std::to_string(recs.size()));
    }
    // Qualifications are three digits; a CPF kept with its mask goes out as digits.
    SetUp();
    set("ECF_PROCURADOR_NOME = 'Beltrano', ECF_PROCURADOR_COD_QUALIF = 5,"
        " ECF_PROCURADOR_CNPJ_CPF = '274.185.963-91'");
    // The accountant comes first and the attorney second, so index 1 is the person set above,
    // whose qualification 5 is padded to 005.
    auto signatories = only(block0(), "0930");
    ASSERT_EQ(signatories.size(), 2u);
    EXPECT_EQ(signatories[0][1], "Fulano Contador");
    EXPECT_EQ(signatories[1][2], "27418596391");
    EXPECT_EQ(signatories[0][3], "900");
    EXPECT_EQ(signatories[1][3], "005");
}

TEST_F(EcfBlock0, IdentificationAndHeader) {
    set("ECF_SIT_ESPECIAL = 6, ECF_PAT_REMAN_CIS = 12.5, ECD_DATA_SIT_ESP = '2024-11-30',"
        " ECF_ECD_TIPO = 1, ECF_IND_QTE_SCP = 2,"
        " ECF_JUSTITICATIVA_DIFERENCA = 'Saldos ajustados'");
    exec(
        "UPDATE EMPRESA SET RAZAO_SOCIAL = :N, CNAE = '4711-3/02', NUMERO = '1234567',"
        " NATUREZA_ESTABELECIMENTO = '2062' WHERE CODIGO_EMPRESA = 1",
        {{"N", "Empresa | Teste " + std::string(100, 'x')}});
    // Numbers keep the decimal comma under a locale that would print a point.
    std::setlocale(LC_ALL, "C");
    // Filled by the first run and passed again to the quarterly run below, so the empty mesBalRed
    // there shows that the old "B" was replaced.
    EcfHeader h;
    auto recs = block0(&h);
    ASSERT_GE(recs.size(), 4u);
    const Record& r0 = recs[0];
    ASSERT_EQ(r0[0], "0000");
    EXPECT_EQ(r0[1], "LECF");
    EXPECT_EQ(r0[2], "0010");
    EXPECT_EQ(r0[3], "12345678000190");
    // The name has 16 characters before the 100 x's, 116 in all, and is cut to 100. The pipe
    // becomes one blank, so with its two neighbours three blanks remain.
    EXPECT_EQ(r0[4].size(), 100u);
    EXPECT_EQ(r0[4].substr(0, 16), "Empresa   Teste ");  // the separator never reaches a field
    EXPECT_EQ(r0[6], "6");
    EXPECT_EQ(r0[7], "12,5");
    EXPECT_EQ(r0[8], "30112024");
    EXPECT_EQ(r0[9], "01012024");
    EXPECT_EQ(r0[10], "31122024");
    EXPECT_EQ(recs[1], (Record{"0001", "0"}));

    auto r0030 = only(recs, "0030");
    ASSERT_EQ(r0030.size(), 1u);
    // Values are cut to the field's width with their punctuation counted: 4711-3/02 keeps seven
    // characters, 4711-3/, and the number 1234567 keeps six.
    EXPECT_EQ(r0030[0], (Record{"0030", "2062", "4711-3/", "", "123456", "", "", "SP", "3550308",
                                "01001000", "", ""}));

    auto r0020 = only(recs, "0020");
    ASSERT_EQ(r0020.size(), 1u);
    // The register name plus 30 fields.
    EXPECT_EQ(r0020[0].size(), 31u);
    EXPECT_EQ(r0020[0][28], "N");  // IND_PAIS_A_PAIS, null
    EXPECT_EQ(r0020[0][29], "N");  // IND_DEREX, null
    EXPECT_EQ(r0020[0][30], "N");  // IND_PR_TRANSF, null

    // The header carries the plain settings, not the texts of 0010: mesBalRed is the single letter
    // "B", not its twelve-month form.
    EXPECT_TRUE(h.present);
    EXPECT_EQ(h.dataInicial, hostdb::Date(2024, 1, 1));
    EXPECT_EQ(h.dataFinal, hostdb::Date(2024, 12, 31));
    EXPECT_EQ(h.formaApuracao, "A");
    EXPECT_EQ(h.mesBalRed, "B");
    EXPECT_EQ(h.formaTribPer, "R");
    EXPECT_EQ(h.formaTributacao, 1);
    EXPECT_EQ(h.tipEscPre, "C");
    EXPECT_EQ(h.justificativa, "Saldos ajustados");
    EXPECT_TRUE(h.taxFormCondition());

    // Quarterly: the month of reduction balances is not carried.
    set("ECF_FORMA_APURACAO = 'T'");
    block0(&h);
    EXPECT_EQ(h.mesBalRed, "");
}

// Required fields the computation leaves empty: the layout's default where
// the layout's rules make it the only right one, else the run stops naming
// the field, before any line is written.
TEST_F(EcfBlock0, RequiredFieldsNeverEmpty) {
    // 0000, 0010 and 0020 field positions (after REG).
    constexpr size_t kSitIni = 5, kSitEsp = 6, kRetif = 11, kTipEcf = 13, kOptRefis = 2,
                     kAliqCsll = 1, kQteScp = 2;
    // Most columns come in pairs: left null on the fixture they take the default, but a second
    // setting that makes the default doubtful turns it into a refusal. A null ECF_SIT_ESPECIAL is
    // "0" for a period ending on 31 December, yet refused when it ends on 30 June. The last case
    // shows that a filled SCP count is kept.
    const struct {
        const char* assignments;
        const char* reg;
        size_t field;
        const char* value;    // the value written ...
        const char* refusal;  // ... or the field named by the refusal
    } cases[] = {
        {"ECF_IND_SIT_INI_PER = NULL", "0000", kSitIni, "0", ""},
        {"ECF_IND_SIT_INI_PER = NULL, DATA_INICIAL = '2024-04-01'", "", 0, "",
         "0000.IND_SIT_INI_PER"},
        {"ECF_SIT_ESPECIAL = NULL", "0000", kSitEsp, "0", ""},
        {"ECF_SIT_ESPECIAL = NULL, DATA_FINAL = '2024-06-30'", "", 0, "", "0000.SIT_ESPECIAL"},
        {"ECF_RETIFICADORA = NULL", "0000", kRetif, "N", ""},
        {"ECF_ECD_TIPO = NULL", "0000", kTipEcf, "0", ""},
        {"ECF_ECD_TIPO = NULL, ECF_ECD_COD_SCP = '12345678000199'", "", 0, "", "0000.TIP_ECF"},
        {"ECF_OPT_REFIS = NULL", "0010", kOptRefis, "N", ""},
        {"ECF_FORMA_TRIBUTACAO = NULL", "", 0, "", "0010.FORMA_TRIB"},
        {"ECF_IND_QTE_SCP = NULL", "0020", kQteScp, "0", ""},
        {"ECF_IND_QTE_SCP = NULL, ECF_ECD_TIPO = 1", "", 0, "", "0020.IND_QTE_SCP"},
        {"ECF_IND_ALIQ_CSLL = NULL", "0020", kAliqCsll, "1", ""},
        {"ECF_IND_ALIQ_CSLL = NULL, ECF_COD_QUALIF_PJ = '02'", "", 0, "", "0020.IND_ALIQ_CSLL"},
        {"ECF_IND_ALIQ_CSLL = 3, ECF_IND_QTE_SCP = 2", "0020", kQteScp, "2", ""},
    };
    for (const auto& c : cases) {
        SetUp();
        set(c.assignments);
        std::string refused;
        const auto recs = runBlocks([&](EcfContext& ctx) {
            // The refusal is caught inside the callback so that runBlocks still returns what had
            // been written, which must be nothing.
            try {
                sped::ecf::writeBlock0(ctx);
            } catch (const sped::ecf::EcfRefusal& e) {
                refused = e.field();
                EXPECT_NE(std::string(e.what()).find(e.field()), std::string::npos) << e.what();
            }
        });
        // A run that is not refused leaves the text empty, which is also what the cases expecting
        // a value hold in refusal.
        EXPECT_EQ(refused, c.refusal) << c.assignments;
        if (*c.refusal) {
            EXPECT_TRUE(recs.empty()) << c.assignments;
            continue;
        }
        const auto r = only(recs, c.reg);
        ASSERT_EQ(r.size(), 1u) << c.assignments;
        EXPECT_EQ(r[0][c.field], c.value) << c.assignments;
    }
    // Every 0020 indicator left empty answers "N"; none of the records has an
    // empty required field (0000's optional ones are 8, 9, 13 and 15).
    SetUp();
    // The columns are derived from the layout's own field list, so a field added to 0020 is
    // covered too, provided the table has a column named ECF_ plus the field.
    std::string columns;
    for (auto f : sped::ecf::layout0010().fields("0020"))
        columns += std::string(columns.empty() ? "" : ", ") + "ECF_" + std::string(f) + " = NULL";
    set(columns);
    const auto recs = block0();
    const auto r0020 = only(recs, "0020");
    ASSERT_EQ(r0020.size(), 1u);
    // Two fields are not plain yes or no indicators and have defaults of their own: "1" for the
    // CSLL rate and "0" for the SCP count.
    for (size_t i = 1; i < r0020[0].size(); ++i)
        EXPECT_EQ(r0020[0][i], i == kAliqCsll ? "1" : i == kQteScp ? "0" : "N") << i;
    const auto r0000 = only(recs, "0000");
    ASSERT_EQ(r0000.size(), 1u);
    // The layout counts the register name as field 1 while the list starts at 0, so optional
    // fields 8, 9, 13 and 15 are indexes 7, 8, 12 and 14.
    for (size_t i = 1; i < r0000[0].size(); ++i)
        if (i != 7 && i != 8 && i != 12 && i != 14) {
            EXPECT_FALSE(r0000[0][i].empty()) << i;
        }
}

TEST_F(EcfBlock0, CompanyWithoutCityHasNoIdentification) {
    // The city is lost in two ways: the postal code exists without a city, or the company's postal
    // code matches no row.
    for (const char* change : {"UPDATE CEP SET CODIGO_CIDADE = NULL",
                               "UPDATE EMPRESA SET CEP = '99999-999' WHERE CODIGO_EMPRESA = 1"}) {
        SetUp();
        exec(change);
        EcfHeader h;
        // The header starts out as present with a tax form that would meet the condition, so the
        // checks below pass only if the run clears it.
        h.present = true;
        h.formaTributacao = 1;
        auto recs = block0(&h);
        EXPECT_TRUE(only(recs, "0000").empty()) << change;
        EXPECT_TRUE(only(recs, "0030").empty()) << change;
        // "1" marks a block without data, although 0010 is still written.
        EXPECT_EQ(only(recs, "0001")[0][1], "1") << change;
        EXPECT_EQ(only(recs, "0010").size(), 1u) << change;
        EXPECT_FALSE(h.present);
        EXPECT_FALSE(h.dataInicial.has_value());
        EXPECT_FALSE(h.taxFormCondition());
        EXPECT_EQ(recs.back()[1], std::to_string(recs.size()));
    }
}

}  // namespace
