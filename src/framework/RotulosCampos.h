#pragma once
#include <QString>
#include <string>

// The labels the windows show for the fields, so that a message about a field
// names it as the user sees it ("Data Inicial"), not by its column.
namespace framework {

void registraRotulo(const std::string& campo, const QString& rotulo);
// Empty when no window has shown the field under a label.
QString rotuloDoCampo(const std::string& campo);
// Each column name in parentheses ("(DATA_INICIAL)") with a known label is
// replaced by that label in double quotes.
QString nomeiaCampos(const QString& texto);

}  // namespace framework
