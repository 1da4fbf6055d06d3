/*
 * Builds a listing report from a grid's contents and opens it in the preview, and hooks that
 * routine into the list windows' print button. Nothing is shown when the report cannot be created.
 */
#include "framework/ImprimeListagem.h"

#include "framework/DBGrid.h"
#include "framework/ExportaGridExcel.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_Listagem5.h"
#include "framework/TF_Preview.h"

namespace framework {

void imprimeListagem(DBGrid* grid, const QString& titulo) {
    if (!grid) return;
    TF_Listagem5 listagem;
    if (!listagem.CriaRelatorio(*grid)) return;
    listagem.Titulo = titulo;
    if (hostdb::Dataset* ds = grid->dataset()) {
        hostdb::Connection* db = &ds->connection();
        // The loader keeps a pointer to the dataset's connection, which must outlive the listing;
        // a missing logo becomes an empty pixmap.
        listagem.CarregaLogotipo = [db] { return LogotipoEmpresa(*db).value_or(QPixmap()); };
    }
    Preview(listagem, grid->window());
}

void instalaImprimeListagem() {
    TF_EntryGrid5::setImprimeListagem(imprimeListagem);
}

}  // namespace framework
