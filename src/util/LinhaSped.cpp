/*
 * Turns one query row into a delimited SPED line. CamposSped chooses and trims the values,
 * LinhaSped joins them in UTF-8, and GravaLinhaSped converts the finished line and writes it.
 * Errors in the row are raised before the stream is touched.
 */
#include "util/LinhaSped.h"

#include <ios>

#include "hostdb/Errors.h"
#include "util/Encoding.h"

namespace util {

std::vector<std::string> CamposSped(const std::vector<hostdb::Value>& campos, int quantidade) {
    // Must come before the cast to size_t, which would turn a negative count into a huge one.
    if (quantidade < 0) throw hostdb::UsageError("Quantidade de campos negativa.");
    if (static_cast<size_t>(quantidade) > campos.size())
        throw hostdb::UsageError("A consulta tem " + std::to_string(campos.size()) +
                                 " campos; pedidos " + std::to_string(quantidade) + ".");
    size_t fim = static_cast<size_t>(quantidade);
    if (quantidade == 0) {
        // The marker is searched before anything is written, so a query that
        // lacks it cannot leave half a line in the file.
        fim = campos.size();
        for (size_t i = 0; i < campos.size(); ++i) {
            // Only text can be the marker, and it is compared untrimmed, so " #FIM#" does not end
            // the row.
            if (campos[i].type() == hostdb::Value::Type::Text &&
                campos[i].asString() == kFimDaLinha) {
                fim = i;
                break;
            }
        }
        if (fim == campos.size())
            throw hostdb::UsageError("A consulta do registro não tem a coluna \"#FIM#\".");
    }
    std::vector<std::string> textos;
    textos.reserve(fim);
    for (size_t i = 0; i < fim; ++i) textos.emplace_back(trimmed(campos[i].asString()));
    return textos;
}

std::string LinhaSped(const std::vector<hostdb::Value>& campos, int quantidade,
                      std::string_view separador) {
    // With "|" and the values "0001" and "0" the line is "|0001|0|"; with no values it is a single
    // separator.
    std::string linha(separador);
    for (const std::string& texto : CamposSped(campos, quantidade)) {
        linha += texto;
        linha += separador;
    }
    linha += "\r\n";
    return linha;
}

void GravaLinhaSped(const std::vector<hostdb::Value>& campos, int quantidade,
                    std::string_view separador, std::ostream& arquivo) {
    // The conversion comes last because trimming and joining work on UTF-8.
    std::string bytes = toWindows1252(LinhaSped(campos, quantidade, separador));
    arquivo.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!arquivo) throw std::ios_base::failure("Erro de gravação no arquivo SPED.");
}

void GravaLinhaSped(const hostdb::Query& query, int quantidade, std::string_view separador,
                    std::ostream& arquivo) {
    // Checked first because a closed or exhausted query has no current row to write.
    if (!query.isOpen() || query.eof())
        throw hostdb::UsageError("A consulta não está num registro.");
    GravaLinhaSped(query.row(), quantidade, separador, arquivo);
}

}  // namespace util
