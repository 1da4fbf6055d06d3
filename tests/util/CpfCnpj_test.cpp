/*
 * Checks how Brazilian taxpayer numbers are classified and what message an invalid one gets. A
 * table of texts, punctuated and bare, goes through classificaDocumento, and a second test
 * compares the exact text from mensagemDocumentoInvalido, partly on the same numbers.
 */
#include "util/CpfCnpj.h"

#include <gtest/gtest.h>

namespace {

using util::DocumentoFiscal;

struct Caso {
    const char* texto;
    DocumentoFiscal esperado;
};

// The CPF check digits follow from the nine digits before them. For 529982247, weights 10 down to
// 2 sum to 295, and 2950 mod 11 is 2; with that 2 appended, weights 11 down to 2 sum to 347, and
// 3470 mod 11 is 5, hence -25.
TEST(CpfCnpj, ClassificaPelosDigitosVerificadores) {
    const Caso casos[] = {
        {"529.982.247-25", DocumentoFiscal::Cpf},
        {"52998224725", DocumentoFiscal::Cpf},
        {"123.456.789-09", DocumentoFiscal::Cpf},
        {"123.456.789-00", DocumentoFiscal::Invalido},  // wrong check digits
        {"529.982.247-24", DocumentoFiscal::Invalido},  // second digit off by one
        {"111.111.111-11", DocumentoFiscal::Invalido},  // repeated digits pass mod 11
        {"000.000.000-00", DocumentoFiscal::Invalido},
        {"11.222.333/0001-81", DocumentoFiscal::Cnpj},
        {"11.222.333/0001-80", DocumentoFiscal::Invalido},
        {"11.222.333/0001-18", DocumentoFiscal::Invalido},  // digits swapped
        {"00.000.000/0000-00", DocumentoFiscal::Invalido},
        {"12.ABC.345/01DE-35", DocumentoFiscal::Cnpj},  // alphanumeric form
        {"12.abc.345/01de-35", DocumentoFiscal::Cnpj},
        {"12.ABC.345/01DE-36", DocumentoFiscal::Invalido},
        {"12.ABC.345/01DE-3A", DocumentoFiscal::Invalido},  // check digits are numeric
        {"1234567890", DocumentoFiscal::Invalido},
        {"5299822472A", DocumentoFiscal::Invalido},  // a CPF has no letters
        {"", DocumentoFiscal::Invalido},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(util::classificaDocumento(c.texto), c.esperado) << c.texto;
}

TEST(CpfCnpj, MensagemNomeiaOTipoEVaziaQuandoValido) {
    // An empty text gets no message although the classification above calls it Invalido.
    EXPECT_EQ(util::mensagemDocumentoInvalido(""), "");
    EXPECT_EQ(util::mensagemDocumentoInvalido("529.982.247-25"), "");
    EXPECT_EQ(util::mensagemDocumentoInvalido("12.ABC.345/01DE-35"), "");
    // The message carries the number without its punctuation.
    EXPECT_EQ(util::mensagemDocumentoInvalido("123.456.789-00"),
              "CPF inválido: 12345678900. Verifique os dígitos.");
    EXPECT_EQ(util::mensagemDocumentoInvalido("11222333000180"),
              "CNPJ inválido: 11222333000180. Verifique os dígitos.");
    EXPECT_EQ(util::mensagemDocumentoInvalido("123"),
              "Atenção! Para CNPJ preencha com 14 digitos, para CPF preencha com 11 digitos.");
}

}  // namespace
