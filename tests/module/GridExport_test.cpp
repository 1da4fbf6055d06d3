/*
 * Checks how a grid over a dataset becomes a spreadsheet, first as an in-memory table and then as
 * files written through the export dialog. The fixture fills table T, opens the dataset and ties
 * it to the grid. DialogScript supplies the answers, so each one is queued before the export call
 * that will ask for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ModuleTestSupport.h"
#include "framework/DBGrid.h"
#include "framework/DialogScript.h"
#include "framework/ExportaGridExcel.h"
#include "framework/Guard.h"
#include "hostdb/Dataset.h"

namespace {

// Returns at most the first four bytes. Using gcount keeps a shorter file from being padded with
// zeros, and a missing file gives an empty string.
std::string magic(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char b[4] = {};
    in.read(b, 4);
    return std::string(b, static_cast<size_t>(in.gcount()));
}

class GridExport : public ::testing::Test {
  protected:
    TempHostDb host;
    // Declared after host because its initializer uses host.db(); members are built in declaration
    // order and destroyed in reverse.
    hostdb::Dataset ds{host.db(), "SELECT NOME, VALOR, DATA FROM T ORDER BY NOME"};
    framework::DBGrid grid;
    std::string dir =
        std::filesystem::temp_directory_path() / ("kalvo_grid_" + std::to_string(::getpid()));

    void SetUp() override {
        // The second row leaves number and date null to cover empty cells.
        host.db().executeScript(
            "CREATE TABLE T (NOME TEXT, VALOR REAL, DATA DATE);"
            "INSERT INTO T VALUES ('Ação', 1234.5, '2024-02-29'), ('Bruno', NULL, NULL);");
        ds.open();
        grid.setDataset(&ds);
        grid.setColumns({{"NOME", "Nome", "", false, 0},
                         {"VALOR", "Valor", ",0.00", false, 0},
                         {"DATA", "Data", "", false, 0}});
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(GridExport, KeepsCaptionsAndTypes) {
    util::SpreadsheetTable t = framework::TabelaDoGrid(grid);
    EXPECT_EQ(t.captions, (std::vector<std::string>{"Nome", "Valor", "Data"}));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(std::get<std::string>(t.rows[0][0]), "Ação");
    // The column has a display mask, yet the cell holds the plain number 1234.5 and not formatted
    // text.
    EXPECT_EQ(std::get<double>(t.rows[0][1]), 1234.5);
    EXPECT_EQ(std::get<hostdb::Date>(t.rows[0][2]), hostdb::Date(2024, 2, 29));
    // A null becomes an empty cell, not 0 or an empty string.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.rows[1][1]));
}

TEST_F(GridExport, FormatByExtensionRefusalsAndReplaceQuestion) {
    framework::DialogScript script;
    // The mixed case in XlSx shows that the extension is matched without regard to case.
    const std::string xlsx = dir + "/lista.XlSx", xls = dir + "/lista.xls";
    script.answerFile(QString::fromStdString(xlsx));
    framework::ExportaGridExcel(grid);
    // An xlsx file is a ZIP archive, and those begin with PK.
    EXPECT_EQ(magic(xlsx).substr(0, 2), "PK");
    EXPECT_EQ(script.lastText(), "Exportação do grid concluída.");

    script.answerFile(QString::fromStdString(xls));
    framework::ExportaGridExcel(grid);
    // These four bytes open an OLE compound file, the container of the older xls format.
    EXPECT_EQ(magic(xls), "\xD0\xCF\x11\xE0");

    // Existing file, "No" to replacing it: nothing written, nothing said after.
    std::filesystem::remove(xls);
    std::ofstream(xls) << "keep";
    // The answers follow the order of the questions: the file name first, then the refusal to
    // replace.
    script.answerFile(QString::fromStdString(xls));
    script.answer(framework::mrNo);
    framework::ExportaGridExcel(grid);
    EXPECT_EQ(magic(xls), "keep");
    // The question is still the last text shown, so no completion message followed the refusal.
    EXPECT_EQ(script.lastText(), "Arquivo já existe. Deseja substituí-lo?");

    script.answerFile(QString::fromStdString(dir + "/lista.Null"));
    try {
        framework::ExportaGridExcel(grid);
        FAIL() << "extension accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
    }
    // The refusal must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir + "/lista.Null"));
}

}  // namespace
