#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/Connection.h"

namespace sped::ecf {

// What the generator asks of the window that started it (the computation's
// detail window); the command line has its own. All calls come on the
// caller's thread.
class EcfHost {
  public:
    virtual ~EcfHost() = default;
    // Shows or hides the window's progress notice (false, "" hides it).
    virtual void mostraMensagem(bool visible, const std::string& text) = 0;
    // The success message box: "O arquivo do SPED ECF foi gerado com sucesso!".
    virtual void informaSucesso(const std::string& text) = 0;
    // What the user must know about a file written successfully: lines the
    // layout requires that the books could not give, partners left out,
    // blocks this program does not write. Called before informaSucesso, only
    // when there is something to say.
    virtual void informaAvisos(const std::vector<std::string>& avisos) = 0;
    // Stores the run's complete file, read from `arquivo`, into the
    // computation (ECF_ARQUIVO_GERADO). Called only when the whole file was
    // written and checked, before it takes its final name: a failure here
    // delivers nothing.
    virtual void gravaArquivoECF(const std::string& arquivo) = 0;
};

// A required field of the file that the computation leaves empty and for
// which the layout gives no default: the run stops before writing the
// record. `field()` names it as "0020.IND_ALIQ_CSLL".
class EcfRefusal : public std::runtime_error {
  public:
    EcfRefusal(std::string field, const std::string& text)
        : std::runtime_error(text), field_(std::move(field)) {}
    const std::string& field() const { return field_; }

  private:
    std::string field_;
};

// Called with the number of lines written so far.
using EcfProgress = std::function<void(int64_t lines)>;

// The generator of one ECF layout. One object per run: created by the
// caller, GerarArquivoECF runs once, the caller frees it.
class EcfGenerator {
  public:
    virtual ~EcfGenerator() = default;
    // Writes the whole file and puts it at `arquivo` (created or replaced in
    // one step). A failure propagates as an exception; the final file and the
    // stored copy are then untouched and the partial file is kept (see
    // arquivoIncompleto).
    virtual void GerarArquivoECF(const std::string& arquivo, int64_t codigoEmpresa,
                                 int64_t idApuracao) = 0;
    // After a failed run: where its partial file was kept (empty when none).
    virtual const std::string& arquivoIncompleto() const = 0;
};

// The generator of a layout code ("0010"); nullptr when this program does not
// write that layout. `host` may be null (nothing to notify).
std::unique_ptr<EcfGenerator> createEcfGenerator(std::string_view layoutCode,
                                                 hostdb::Connection& connection, EcfHost* host,
                                                 EcfProgress progress = {});

inline constexpr const char* kEcfSucesso = "O arquivo do SPED ECF foi gerado com sucesso!";

}  // namespace sped::ecf
