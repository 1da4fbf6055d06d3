/*
 * Pairs input texts with the results expected for them, in inline tables that several sources can
 * include. Where a text fits no mask, the formatting tables expect it back with only the outer
 * spaces removed. The tables with optional results expect an empty one where the text holds no
 * usable number or level.
 */
#pragma once
#include <optional>
#include <vector>

// The formatting routines' cases, one table for the C++ routines and for the
// SQL functions of both backends, so neither side can drift from the other.
namespace formatacao_casos {

// Each input is tried with both masks. Short numbers are padded with zeros on the left, so 191
// fills 14 digits for cnpj and 11 for cpf. Fourteen digits are too many for cpf and come back as
// typed.
struct Mascara {
    const char* in;
    const char* cnpj;
    const char* cpf;
};
inline const std::vector<Mascara> kMascaras = {
    {"12345678000195", "12.345.678/0001-95", "12345678000195"},
    {"12.345.678/0001-95", "12.345.678/0001-95", "12.345.678/0001-95"},
    {"12345678901", "00.012.345/6789-01", "123.456.789-01"},
    {"123.456.789-01", "00.012.345/6789-01", "123.456.789-01"},
    {"191", "00.000.000/0001-91", "000.000.001-91"},  // leading zeros lost in storage
    {"", "", ""},
    {" ISENTO ", "ISENTO", "ISENTO"},
    {"123456789012345", "123456789012345", "123456789012345"},  // too long: untouched
};

// For tipo J the mask depends on uf and on the length: BA turns eight digits into 123456-78 and
// nine into 1234567-89, and a leading P selects another mask in SP. For tipo F a final x becomes
// upper case.
struct Inscricao {
    const char* ie;
    const char* tipo;
    const char* uf;
    const char* expected;
};
inline const std::vector<Inscricao> kInscricoes = {
    {"110042490114", "J", "SP", "110.042.490.114"},
    {"110.042.490.114", "J", "SP", "110.042.490.114"},
    {"P011004243002", "J", "SP", "P-01100424.3/002"},
    {"0623079040081", "J", "MG", "062.307.904/0081"},
    {"2243658792", "J", "RS", "224/3658792"},
    {"251040852", "J", "SC", "251.040.852"},
    {"12345678", "J", "BA", "123456-78"},
    {"123456789", "J", "BA", "1234567-89"},
    {"18100100000049", "J", "PE", "18.1.001.0000004-9"},
    {"12345", "J", "SP", "12345"},                // no mask of 5 digits: as typed
    {"123456789012", "J", "XX", "123456789012"},  // unknown state
    {"AB1234", "J", "SP", "AB1234"},
    {"ISENTO", "J", "SP", "ISENTO"},
    {" isento ", "J", "SP", "isento"},
    {"123456789", "F", "SP", "12.345.678-9"},
    {"12.345.678-x", "F", "SP", "12.345.678-X"},
    {"MG-12.345.678", "F", "MG", "MG-12.345.678"},
    {"", "J", "SP", ""},
};

struct Digitos {
    const char* in;
    const char* out;
};
inline const std::vector<Digitos> kDigitos = {
    {"12.345.678/0001-95", "12345678000195"}, {"ISENTO", ""}, {"", ""}, {"Ação 1ª 2", "12"}};

// A comma or a point may mark the decimals, but not both in one text, so "1.234,56" gives no
// value. Exponents and trailing letters are refused too.
struct Numero {
    const char* in;
    std::optional<double> out;
};
inline const std::vector<Numero> kNumeros = {
    {"181,01", 181.01}, {"181.01", 181.01}, {"31", 31},       {" 2 ", 2},
    {"-0,5", -0.5},     {" -0.5 ", -0.5},   {"+7", 7},        {"x", {}},
    {"", {}},           {"   ", {}},        {"1.234,56", {}}, {"1e5", {}},
    {"12a", {}},        {",", {}},          {"-", {}},        {"266,01", 266.01},
};

// Counts the parts between the points; a point at the end adds none, so "1.1." is level 2.
struct Nivel {
    const char* in;
    std::optional<int> out;
};
inline const std::vector<Nivel> kNiveis = {
    {"1", 1},     {"1.1", 2},  {"1.1.01.001", 4}, {"3.01.01.01.01.01", 6},
    {" 2.1 ", 2}, {"1.1.", 2}, {"", {}},          {"  ", {}}};

}  // namespace formatacao_casos
