/*
 * Builds the RAAS file in memory as fixed-width lines, with the names and note text that go with
 * it; nothing here writes to disk. MontaArquivo sorts each unit's rows, sets the values a row is
 * not read with (Competencia, Uf, Dono, Autorizacao) and hands row and layout to MontaRegistro.
 * The layouts are static tables whose getters read those values or a saved column, so the values
 * must be set before the record is built. A refused value leaves as an exception and no lines are
 * returned.
 */
#include "outpatient/u_arquivo_raas.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "outpatient/u_arquivo_bpa.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"

namespace orv::raas {

namespace {

using T = TipoSaida;
using V = data::Variant;


// Lets a string literal be a template argument, so that Numero for "CNES" and Numero for "CD_RACA"
// are separate functions whose addresses the layout tables can hold. The array must stay public
// for the type to be allowed there; N counts the closing zero, so texto reads as a C string.
template <size_t N>
struct Nome {
  char texto[N];
  constexpr Nome(const char (&s)[N]) { std::copy_n(s, N, texto); }
};

// The column of the same name, digits only.
namespace arquivo_raas {
template <Nome N>
V Numero(const LinhaRaas& l) {
  return NumeroOuRecusa(l.Dono, N.texto, l.Texto(N.texto));
}
}  // namespace arquivo_raas

// The column, or `padrao` when empty.
template <Nome N, char padrao>
V OuPadrao(const LinhaRaas& l) {
  std::string t = Trim(l.Texto(N.texto));
  return V(t.empty() ? std::string(1, padrao) : t);
}

namespace arquivo_raas {
V Procedimento(const LinhaRaas& l) { return V(ProcedimentoOuRecusa(l.Dono, l.Texto("CD_PROCED"))); }
}  // namespace arquivo_raas
V CompetenciaArquivoRaas(const LinhaRaas& l) { return V(l.Competencia); }
V Uf(const LinhaRaas& l) { return V(l.Uf); }
V Autorizacao(const LinhaRaas& l) { return V(l.Autorizacao); }
V Cid(const LinhaRaas& l) {
  std::string c = Trim(l.Texto("CD_CID"));
  // The field has four places, so the dot goes: "F20.0" becomes "F200".
  c.erase(std::remove(c.begin(), c.end(), '.'), c.end());
  return V(c);
}
V Cep(const LinhaRaas& l) { return V(SomenteNumeros(l.Texto("CEP"))); }

namespace arquivo_raas {
V CompetenciaCab(const CabecalhoRaas& c) { return V(c.Competencia); }
}  // namespace arquivo_raas
V ClienteArquivoRaas(const CabecalhoRaas& c) { return V(c.Cliente); }
V CgcArquivoRaas(const CabecalhoRaas& c) { return V(c.Cgc); }
V MunicipioArquivoRaas(const CabecalhoRaas& c) { return V(c.Municipio); }
V DiaArquivoRaas(const CabecalhoRaas& c) { return V(c.Dia); }
V Versao(const CabecalhoRaas& c) { return V(c.Versao == 0 ? "02.20" : "01.70"); }

// Points into the tail of one 64-blank buffer: n = 8 starts at place 56 and leaves 8 blanks. n
// must lie between 0 and 64. The buffer is static so that the pointer outlives the call.
const char* Brancos(int n) {
  static const std::string b(64, ' ');
  return b.c_str() + (64 - n);
}

// Sortable text: year 2024, month 3, day 5 becomes "20240305", so comparing strings compares
// dates. A null gives the empty text, which sorts first.
std::string Admissao(const LinhaRaas& l) {
  V v = l.Coluna("DT_ADMISSAO");
  if (v.IsNull()) return "";
  if (v.kind() == V::Kind::Date) {
    Date d = v.AsDate();
    return ComZeros(d.Year(), 4) + ComZeros(d.Month(), 2) + ComZeros(d.Day(), 2);
  }
  return Trim(v.AsString());
}

}  // namespace

V CabecalhoRaas::Coluna(std::string_view) const { return V::Null(); }

// Colunas is searched first, so a value given by name overrides the one read. A row without Nomes,
// an unknown name or a place past the end of Valores gives null, not an error.
V LinhaRaas::Coluna(std::string_view nome) const {
  if (auto it = Colunas.find(nome); it != Colunas.end()) return it->second;
  if (!Nomes) return V::Null();
  auto it = Nomes->find(nome);
  return it == Nomes->end() || it->second >= Valores.size() ? V::Null() : Valores[it->second];
}

std::string LinhaRaas::Texto(std::string_view nome) const { return Coluna(nome).AsString(); }

// The leading letter keeps card "123" and NMATRICULA "123" from falling into one RAAS, and sorts
// patients with a card first.
std::string Paciente(const LinhaRaas& l) {
  std::string cns = Trim(l.Texto("CNS_PACIENTE"));
  return cns.empty() ? "M" + Trim(l.Texto("NMATRICULA")) : "C" + cns;
}

// Each field starts where the one before ends: CONTROLE, 4 places from 20, is followed by CLIENTE
// at 24, and FIM fills place 144. A changed width therefore shifts each later start. LINHAS and
// CONTROLE are constants, so the header can be built before any row is seen.
const LayoutSaida<CabecalhoRaas>& Registro01() {
  static const LayoutSaida<CabecalhoRaas> layout{
      "registro 01",
      144,
      {
          {"TIPO", 1, 2, T::Constante, ' ', false, nullptr, "01"},
          {"RAS", 3, 5, T::Constante, ' ', false, nullptr, "#RAS#"},
          {"COMPETENCIA", 8, 6, T::Texto, ' ', false, &arquivo_raas::CompetenciaCab},
          {"LINHAS", 14, 6, T::Constante, ' ', false, nullptr, "000001"},
          {"CONTROLE", 20, 4, T::Constante, ' ', false, nullptr, "1111"},
          {"CLIENTE", 24, 30, T::Texto, ' ', false, &ClienteArquivoRaas, nullptr, true},
          {"ORGAO", 54, 6, T::Constante, ' ', false, nullptr, "PM    "},
          {"CGC", 60, 14, T::Digitos, ' ', false, &CgcArquivoRaas},
          {"MUNICIPIO", 74, 40, T::Texto, ' ', false, &MunicipioArquivoRaas, nullptr, true},
          {"DESTINO", 114, 1, T::Constante, ' ', false, nullptr, "M"},
          {"DATA", 115, 8, T::Data, ' ', false, &DiaArquivoRaas},
          {"VERSAO", 123, 5, T::Texto, ' ', false, &Versao},
          {"ZEROS", 128, 10, T::Constante, ' ', false, nullptr, "0000000000"},
          {"COMPETENCIA_FIM", 138, 6, T::Texto, ' ', false, &arquivo_raas::CompetenciaCab},
          {"FIM", 144, 1, T::Constante, ' ', false, nullptr, "a"},
      }};
  return layout;
}

// Written once per RAAS, from its first row. The codes read through Numero refuse letters but may
// be empty, so a patient without a card still gets a record, with NMATRICULA at place 79. Fields
// with neither getter nor constant, such as DT_CONCLUSAO, have only their name to be found by.
const LayoutSaida<LinhaRaas>& Registro15() {
  static const LayoutSaida<LinhaRaas> layout{
      "registro 15",
      391,
      {
          {"TIPO", 1, 2, T::Constante, ' ', false, nullptr, "15"},
          {"UF", 3, 2, T::Texto, ' ', false, &Uf},
          {"COMPETENCIA", 5, 6, T::Texto, ' ', false, &CompetenciaArquivoRaas},
          {"CNES", 11, 7, T::Texto, '0', true, &arquivo_raas::Numero<"CNES">},
          {"CNS_PACIENTE", 18, 15, T::Texto, '0', true, &arquivo_raas::Numero<"CNS_PACIENTE">},
          {"DT_ADMISSAO", 33, 8, T::Data, ' ', false},
          {"DT_CONCLUSAO", 41, 8, T::Data, ' ', false},
          {"PACIENTE", 49, 30, T::Texto, ' ', false, nullptr, nullptr, true},
          {"NMATRICULA", 79, 10, T::Texto, ' ', false},
          {"MAE", 89, 30, T::Texto, ' ', false, nullptr, nullptr, true},
          {"ENDERECO", 119, 30, T::Texto, ' ', false, nullptr, nullptr, true},
          {"NUMERO", 149, 5, T::Texto, ' ', false, nullptr, nullptr, true},
          {"COMPLEMENTO", 154, 10, T::Texto, ' ', false, nullptr, nullptr, true},
          {"CEP", 164, 8, T::Texto, '0', true, &Cep},
          {"CD_MUNICIPIO", 172, 6, T::Texto, ' ', false, nullptr, nullptr, true},
          {"BRANCO_MUNICIPIO", 178, 1, T::Constante, ' ', false, nullptr, " "},
          {"DTNASCTO", 179, 8, T::Data, ' ', false},
          {"SEXO", 187, 1, T::Texto, ' ', false},
          {"CD_RACA", 188, 2, T::Texto, '0', true, &arquivo_raas::Numero<"CD_RACA">},
          {"RESPONSAVEL", 190, 30, T::Texto, ' ', false, nullptr, nullptr, true},
          {"CD_NACIONALIDADE", 220, 3, T::Texto, '0', true, &arquivo_raas::Numero<"CD_NACIONALIDADE">},
          {"CD_ETNIA", 223, 4, T::Texto, ' ', true, &arquivo_raas::Numero<"CD_ETNIA">},
          {"FONE", 227, 11, T::Digitos, '0', true},
          {"CELULAR", 238, 11, T::Digitos, '0', true},
          {"ORIGEM_TIPO", 249, 2, T::Constante, ' ', false, nullptr, "21"},
          {"BRANCOS", 251, 8, T::Constante, ' ', false, nullptr, Brancos(8)},
          {"CD_CID", 259, 4, T::Texto, ' ', false, &Cid},
          {"BRANCOS", 263, 16, T::Constante, ' ', false, nullptr, Brancos(16)},
          {"CD_CARATER_ATEND", 279, 2, T::Texto, '0', true, &arquivo_raas::Numero<"CD_CARATER_ATEND">},
          {"CD_ORIGEM", 281, 2, T::Texto, '0', true, &arquivo_raas::Numero<"CD_ORIGEM">},
          {"FLG_COBERTURA", 283, 1, T::Texto, ' ', false, &OuPadrao<"FLG_COBERTURA", 'N'>},
          {"CNES_COBERTURA", 284, 7, T::Texto, '0', true, &arquivo_raas::Numero<"CNES_COBERTURA">},
          {"ZEROS", 291, 5, T::Constante, ' ', false, nullptr, "00000"},
          {"CD_DESTINO", 296, 2, T::Texto, '0', true, &arquivo_raas::Numero<"CD_DESTINO">},
          {"ORIGEM", 298, 3, T::Constante, ' ', false, nullptr, "EXT"},
          {"FLG_RUA", 301, 1, T::Texto, ' ', false, &OuPadrao<"FLG_RUA", 'N'>},
          {"FLG_DROGA", 302, 4, T::Texto, ' ', false},
          {"CD_AUTORIZACAO", 306, 13, T::Texto, ' ', false, &Autorizacao},
          {"BAIRRO", 319, 30, T::Texto, ' ', false, nullptr, nullptr, true},
          {"CD_LOGRAD", 349, 3, T::Texto, '0', true, &arquivo_raas::Numero<"CD_LOGRAD">},
          {"BRANCOS", 352, 40, T::Constante, ' ', false, nullptr, Brancos(40)},
      }};
  return layout;
}

// Places 3 to 40 repeat the state, competence, CNES, card and admission date of the "15" record,
// which ties the line to its RAAS. CD_CBO has no digits check here, unlike the codes around it.
const LayoutSaida<LinhaRaas>& Registro16() {
  static const LayoutSaida<LinhaRaas> layout{
      "registro 16",
      99,
      {
          {"TIPO", 1, 2, T::Constante, ' ', false, nullptr, "16"},
          {"UF", 3, 2, T::Texto, ' ', false, &Uf},
          {"COMPETENCIA", 5, 6, T::Texto, ' ', false, &CompetenciaArquivoRaas},
          {"CNES", 11, 7, T::Texto, '0', true, &arquivo_raas::Numero<"CNES">},
          {"CNS_PACIENTE", 18, 15, T::Texto, '0', true, &arquivo_raas::Numero<"CNS_PACIENTE">},
          {"DT_ADMISSAO", 33, 8, T::Data, ' ', false},
          {"CD_PROCED", 41, 10, T::Texto, ' ', false, &arquivo_raas::Procedimento},
          {"CD_CBO", 51, 6, T::Texto, '0', true},
          {"CNS_MEDICO", 57, 15, T::Texto, '0', true, &arquivo_raas::Numero<"CNS_MEDICO">},
          {"DATA_ATEND", 72, 8, T::Data, ' ', false},
          {"CD_SERVICO", 80, 3, T::Texto, '0', true, &arquivo_raas::Numero<"CD_SERVICO">},
          {"CD_CLASS", 83, 3, T::Texto, '0', true, &arquivo_raas::Numero<"CD_CLASS">},
          {"QTD", 86, 6, T::Inteiro, '0', true},
          {"ORIGEM", 92, 3, T::Constante, ' ', false, nullptr, "EXT"},
          {"FLG_LOCAL", 95, 1, T::Texto, ' ', false, &OuPadrao<"FLG_LOCAL", 'C'>},
          {"BRANCOS", 96, 4, T::Constante, ' ', false, nullptr, Brancos(4)},
      }};
  return layout;
}

// A comma means several units; only the name for a single one shows the version. CNES "1234567",
// month "03", year "2024" and Versao 0 give "AA202403_1234567_0220.RAS". The month must arrive
// with two digits, as nothing pads it.
std::string NomeArquivo(const std::string& cnes, const std::string& Mes, const std::string& Ano, int Versao) {
  if (cnes.find(',') != std::string::npos) return "AA" + Ano + Mes + "X.RAS";
  return "AA" + Ano + Mes + "_" + cnes + (Versao == 0 ? "_0220.RAS" : "_0170.RAS");
}

std::string NomeConteudo(const std::string& cnes, const std::string& Mes, const std::string& Ano) {
  if (cnes.find(',') == std::string::npos) return "";
  return "AA" + Ano + Mes + "X_CONTEUDO.TXT";
}

// The second line spells out the name NomeArquivo gives for several units, so the two must change
// together.
std::vector<std::string> LinhasConteudo(const std::string& cnes, const std::string& Mes, const std::string& Ano) {
  return {"Este arquivo é informativo e não deverá ser importado em nenhuma ferramenta",
          "O arquivo gerado (AA" + Ano + Mes + "X.RAS) contém produção das seguintes Unidades/CNES: " + cnes,
          "Ele poderá ser importado somente no RAAS"};
}

std::vector<std::string> MontaArquivo(const CabecalhoRaas& cabecalho, std::vector<UnidadeRaas>& unidades,
                                      const std::set<std::string>& lista036) {
  std::vector<std::string> linhas{MontaRegistro(Registro01(), cabecalho, "cabeçalho")};
  for (UnidadeRaas& u : unidades) {
    // Skipped before the municipality check, so a unit without production cannot stop the file for
    // lack of a code.
    if (u.Linhas.empty()) continue;
    const std::string ibge = Trim(u.Municipio);
    if (ibge.size() < 2 || !std::isdigit(static_cast<unsigned char>(ibge[0])) ||
        !std::isdigit(static_cast<unsigned char>(ibge[1])))
      throw ERecusaArquivo(MensagemRecusa("CNES " + u.Cnes, "a unidade não tem o código IBGE do município (CD_MUNICIPIO)."));
    // Each row's key worked out once: CNES, patient, admission date, CNS_MEDICO, CD_CBO.
    using Chave = std::tuple<std::string, std::string, std::string, std::string, std::string>;
    std::vector<Chave> chaves;
    chaves.reserve(u.Linhas.size());
    for (const LinhaRaas& l : u.Linhas)
      chaves.emplace_back(Trim(l.Texto("CNES")), Paciente(l), Admissao(l), Trim(l.Texto("CNS_MEDICO")),
                          Trim(l.Texto("CD_CBO")));
    // Places are sorted instead of rows, so each row moves once and the keys stay put: keys B, A,
    // C give the order 1, 0, 2.
    std::vector<size_t> ordem(u.Linhas.size());
    std::iota(ordem.begin(), ordem.end(), size_t{0});
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) { return chaves[a] < chaves[b]; });
    std::vector<LinhaRaas> ordenadas;
    ordenadas.reserve(u.Linhas.size());
    for (size_t i : ordem) ordenadas.push_back(std::move(u.Linhas[i]));
    u.Linhas = std::move(ordenadas);
    // Key of the RAAS being written. It points into chaves, which no longer changes, and starts
    // null in each unit, so the unit's first row opens a "15" line.
    const Chave* raas = nullptr;
    for (size_t i = 0; i < u.Linhas.size(); ++i) {
      LinhaRaas& l = u.Linhas[i];
      // The rows have moved but the keys have not, so row i finds its key through ordem[i].
      const Chave& k = chaves[ordem[i]];
      const std::string &cnes = std::get<0>(k), &paciente = std::get<1>(k), &admissao = std::get<2>(k);
      l.Competencia = cabecalho.Competencia;
      l.Uf = ibge.substr(0, 2);
      l.Dono = "CNES " + cnes + ", paciente " + paciente.substr(1) + ", admissão " + admissao;
      // CNS_MEDICO and CD_CBO order the "16" lines but are not compared here: a second
      // professional stays in the same RAAS, while a second admission date opens another.
      const bool nova = !raas || cnes != std::get<0>(*raas) || paciente != std::get<1>(*raas) ||
                        admissao != std::get<2>(*raas);
      if (nova) {
        const std::string proced = Trim(l.Texto("CD_PROCED"));
        // The first row in key order decides for the whole RAAS. Later rows need no value, because
        // the "16" record has no authorisation field.
        l.Autorizacao = lista036.empty() || lista036.count(proced) ? Trim(l.Texto("CD_AUTORIZACAO")) : "";
        linhas.push_back(MontaRegistro(Registro15(), l, l.Dono));
        raas = &k;
      }
      // The row that opened the RAAS gets its own "16" too: three rows of one RAAS give one "15"
      // and three "16" lines.
      linhas.push_back(MontaRegistro(Registro16(), l, l.Dono));
    }
  }
  return linhas;
}

}  // namespace orv::raas
