/*
 * Turns the production of one or more units into the fixed-width lines of a BPA file. MontaArquivo
 * sorts each unit's consolidated and individualized lines, numbers them by sheet and line, and
 * writes them through the layouts of Registro02 and Registro03. The header of Registro01 is built
 * last, because it carries the totals, and is then put first. A line's Competencia, Folha, Linha,
 * Dono and Cid must be set before its record is built, since the field readers take them from the
 * line. Bad numbers, procedure codes or sheet numbers throw ERecusaArquivo with the line's Dono,
 * so no partial list is returned.
 */
#include "outpatient/u_arquivo_bpa.h"

#include <algorithm>

#include "platform/base/text.h"
#include "shell/u_funcoes.h"

namespace orv::bpa {

namespace {

using T = TipoSaida;
using V = data::Variant;
using CampoLinha = CampoSaida<LinhaBpa>;

// Reads a column that may hold only digits; a refusal names the line through l.Dono, which
// therefore has to be set already.
V Numero(const LinhaBpa& l, std::string_view nome) { return NumeroOuRecusa(l.Dono, nome, l.Texto(nome)); }

// Used both by the CD_PROCED field and by the control sum, so the sum is made from the same ten
// digits that are written.
std::string CodigoProcedimento(const LinhaBpa& l) { return ProcedimentoOuRecusa(l.Dono, l.Texto("CD_PROCED")); }

V Procedimento(const LinhaBpa& l) { return V(CodigoProcedimento(l)); }
V CompetenciaArquivoBpa(const LinhaBpa& l) { return V(l.Competencia); }
V Folha(const LinhaBpa& l) { return V(int64_t{l.Folha}); }
V LinhaArquivoBpa(const LinhaBpa& l) { return V(int64_t{l.Linha}); }
V CidArquivoBpa(const LinhaBpa& l) { return V(l.Cid); }
// Joins the two trimmed parts into one value: "11" and "55551234" give "1155551234". The TELEFONE
// field has 11 positions.
V Telefone(const LinhaBpa& l) {
  return V(Trim(l.Texto("PRD_DDTEL_PCNTE")) + Trim(l.Texto("PRD_TEL_PCNTE")));
}

V CompetenciaCab(const CabecalhoBpa& c) { return V(c.Competencia); }
V Controle(const CabecalhoBpa& c) { return V(int64_t{c.Controle}); }
V LinhasCab(const CabecalhoBpa& c) { return V(int64_t{c.Linhas}); }
V FolhasCab(const CabecalhoBpa& c) { return V(int64_t{c.Folhas}); }
V ClienteArquivoBpa(const CabecalhoBpa& c) { return V(c.Cliente); }
V CgcArquivoBpa(const CabecalhoBpa& c) { return V(c.Cgc); }
V MunicipioArquivoBpa(const CabecalhoBpa& c) { return V(c.Municipio); }

// Lenient reading for sums, sorting and flags: null, blank or non-numeric text counts as 0 instead
// of being refused, and " 007 " gives 7.
int64_t InteiroArquivoBpa(const V& v) {
  if (v.IsNull()) return 0;
  if (v.kind() == V::Kind::String) {
    std::optional<int> n = TryStrToInt(Trim(v.StringRef()));
    return n ? *n : 0;
  }
  return v.AsInt64();
}

std::string Dono(const std::string& cnes, int folha, int linha) {
  return "CNES " + cnes + ", folha " + ComZeros(folha, 3) + ", linha " + ComZeros(linha, 2);
}

// FOLHA is three positions wide in both detail records, so a sheet number over the limit is
// refused before the record is built.
void ConfereFolha(const LinhaBpa& l) {
  if (l.Folha > kMaximoFolhas)
    throw ERecusaArquivo(MensagemRecusa(l.Dono, "FOLHA com 4 posições, o campo tem 3."));
}

}  // namespace

}  // namespace orv::bpa

namespace orv {

// Returns the trimmed text, not a number, so leading zeros survive: "0012" stays "0012". Blank
// passes, because all_of is true for an empty range; a sign, a point or an inner space is refused.
data::Variant NumeroOuRecusa(std::string_view dono, std::string_view nome, const std::string& texto) {
  std::string t = Trim(texto);
  if (!std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw ERecusaArquivo(MensagemRecusa(dono, std::string(nome) + " não é um número (" + t + ")."));
  return data::Variant(t);
}

// Exactly ten digits: a shorter or longer code would shift every later column.
std::string ProcedimentoOuRecusa(std::string_view dono, const std::string& texto) {
  std::string t = Trim(texto);
  // Blank is refused here, unlike in NumeroOuRecusa. The check also guarantees that the std::stoll
  // in the control sum gets ten digits, which it can always convert.
  if (t.size() != 10 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw ERecusaArquivo(MensagemRecusa(dono, "CD_PROCED deve ter 10 dígitos (" + t + ")."));
  return t;
}

}  // namespace orv

namespace orv::bpa {

// The non-constant fields of Registro01 have their own readers, so the header has no columns to
// look up. A field added without a reader would find only null here.
V CabecalhoBpa::Coluna(std::string_view) const { return V::Null(); }

// A column the query did not bring reads as null instead of throwing, so a misspelt field name
// shows up as an empty value, not as an error.
V LinhaBpa::Coluna(std::string_view nome) const {
  auto it = Colunas.find(nome);
  return it == Colunas.end() ? V::Null() : it->second;
}

std::string LinhaBpa::Texto(std::string_view nome) const { return Coluna(nome).AsString(); }

// Each entry gives the field's name, its 1-based start and its width. The fields must follow on
// without gaps: CONTROLE starts at 26 and takes 4, so CLIENTE starts at 30, and the last field,
// 121 plus 10, ends at the record length of 130. Changing a width moves every later start and the
// total.
const LayoutSaida<CabecalhoBpa>& Registro01() {
  static const LayoutSaida<CabecalhoBpa> layout{
      "registro 01",
      130,
      {
          {"TIPO", 1, 2, T::Constante, ' ', false, nullptr, "01"},
          {"BPA", 3, 5, T::Constante, ' ', false, nullptr, "#BPA#"},
          {"COMPETENCIA", 8, 6, T::Texto, ' ', false, &CompetenciaCab},
          {"LINHAS", 14, 6, T::Inteiro, '0', true, &LinhasCab},
          {"FOLHAS", 20, 6, T::Inteiro, '0', true, &FolhasCab},
          {"CONTROLE", 26, 4, T::Inteiro, '0', true, &Controle},
          {"CLIENTE", 30, 30, T::Texto, ' ', false, &ClienteArquivoBpa, nullptr, true},
          {"ORGAO", 60, 6, T::Constante, ' ', false, nullptr, "PM    "},
          {"CGC", 66, 14, T::Digitos, ' ', false, &CgcArquivoBpa},
          {"MUNICIPIO", 80, 40, T::Texto, ' ', false, &MunicipioArquivoBpa, nullptr, true},
          {"DESTINO", 120, 1, T::Constante, ' ', false, nullptr, "M"},
          {"VERSAO", 121, 10, T::Constante, ' ', false, nullptr, "ZAVWEB    "},
      }};
  return layout;
}

// The consolidated line, 48 positions. Entries with neither reader nor constant, such as CD_CBO
// and QTD, take the line's column of the same name, so those names must match the query. The unary
// plus turns a lambda into the plain function pointer the layout holds.
const LayoutSaida<LinhaBpa>& Registro02() {
  static const LayoutSaida<LinhaBpa> layout{
      "registro 02",
      48,
      {
          {"TIPO", 1, 2, T::Constante, ' ', false, nullptr, "02"},
          {"CNES", 3, 7, T::Texto, '0', true, +[](const LinhaBpa& l) { return Numero(l, "CNES"); }},
          {"COMPETENCIA", 10, 6, T::Texto, ' ', false, &CompetenciaArquivoBpa},
          {"CD_CBO", 16, 6, T::Texto, '0', true},
          {"FOLHA", 22, 3, T::Inteiro, '0', true, &Folha},
          {"LINHA", 25, 2, T::Inteiro, '0', true, &LinhaArquivoBpa},
          {"CD_PROCED", 27, 10, T::Texto, ' ', false, &Procedimento},
          {"IDADE", 37, 3, T::Inteiro, '0', true},
          {"QTD", 40, 6, T::Inteiro, '0', true},
          {"ORIGEM", 46, 3, T::Constante, ' ', false, nullptr, "EXT"},
      }};
  return layout;
}

// The individualized line, 349 positions. CD_CID is read from l.Cid and not from the column,
// because MontaArquivo strips the dot and may blank the code. The BRANCOS entries hold the unused
// positions so that later fields keep their places.
const LayoutSaida<LinhaBpa>& Registro03() {
  static const LayoutSaida<LinhaBpa> layout{
      "registro 03",
      349,
      {
          {"TIPO", 1, 2, T::Constante, ' ', false, nullptr, "03"},
          {"CNES", 3, 7, T::Texto, '0', true, +[](const LinhaBpa& l) { return Numero(l, "CNES"); }},
          {"COMPETENCIA", 10, 6, T::Texto, ' ', false, &CompetenciaArquivoBpa},
          {"CNS_MEDICO", 16, 15, T::Texto, '0', true,
           +[](const LinhaBpa& l) { return Numero(l, "CNS_MEDICO"); }},
          {"CD_CBO", 31, 6, T::Texto, '0', true},
          {"DATA_ATEND", 37, 8, T::Data, ' ', false},
          {"FOLHA", 45, 3, T::Inteiro, '0', true, &Folha},
          {"LINHA", 48, 2, T::Inteiro, '0', true, &LinhaArquivoBpa},
          {"CD_PROCED", 50, 10, T::Texto, ' ', false, &Procedimento},
          {"CNS_PACIENTE", 60, 15, T::Texto, ' ', true,
           +[](const LinhaBpa& l) { return Numero(l, "CNS_PACIENTE"); }},
          {"SEXO", 75, 1, T::Texto, ' ', false},
          {"CD_MUNICIPIO", 76, 6, T::Texto, ' ', false, nullptr, nullptr, true},
          {"CD_CID", 82, 4, T::Texto, ' ', false, &CidArquivoBpa},
          {"IDADE", 86, 3, T::Inteiro, '0', true},
          {"QTD", 89, 6, T::Inteiro, '0', true},
          {"CD_CARATER_ATEND", 95, 2, T::Texto, '0', true,
           +[](const LinhaBpa& l) { return Numero(l, "CD_CARATER_ATEND"); }},
          {"NAUT", 97, 13, T::Texto, ' ', false},
          {"ORIGEM", 110, 3, T::Constante, ' ', false, nullptr, "EXT"},
          {"PACIENTE", 113, 30, T::Texto, ' ', false, nullptr, nullptr, true},
          {"DTNASCTO", 143, 8, T::Data, ' ', false},
          {"CD_RACA", 151, 2, T::Texto, ' ', false, +[](const LinhaBpa& l) { return Numero(l, "CD_RACA"); }},
          {"CD_ETNIA", 153, 4, T::Texto, ' ', false,
           +[](const LinhaBpa& l) { return Numero(l, "CD_ETNIA"); }},
          {"CD_NACIONALIDADE", 157, 3, T::Texto, ' ', false,
           +[](const LinhaBpa& l) { return Numero(l, "CD_NACIONALIDADE"); }},
          {"PRD_SERVICO", 160, 3, T::Texto, ' ', false,
           +[](const LinhaBpa& l) { return Numero(l, "PRD_SERVICO"); }},
          {"PRD_CLASS", 163, 3, T::Texto, ' ', false,
           +[](const LinhaBpa& l) { return Numero(l, "PRD_CLASS"); }},
          {"PRD_EQUIPE", 166, 8, T::Texto, ' ', false},
          {"BRANCOS", 174, 4, T::Constante, ' ', false, nullptr, "    "},
          {"BRANCOS", 178, 14, T::Constante, ' ', false, nullptr, "              "},
          {"PRD_CEP_PCNTE", 192, 8, T::Texto, '0', true,
           +[](const LinhaBpa& l) { return Numero(l, "PRD_CEP_PCNTE"); }},
          {"PRD_LOGRAD_PCNTE", 200, 3, T::Texto, '0', true,
           +[](const LinhaBpa& l) { return Numero(l, "PRD_LOGRAD_PCNTE"); }},
          {"PRD_END_PCNTE", 203, 30, T::Texto, ' ', false, nullptr, nullptr, true},
          {"PRD_COMPL_PCNTE", 233, 10, T::Texto, ' ', false, nullptr, nullptr, true},
          {"PRD_NUM_PCNTE", 243, 5, T::Texto, ' ', false, nullptr, nullptr, true},
          {"PRD_BAIRRO_PCNTE", 248, 30, T::Texto, ' ', false, nullptr, nullptr, true},
          {"TELEFONE", 278, 11, T::Digitos, ' ', false, &Telefone},
          {"PRD_EMAIL_PCNTE", 289, 40, T::Texto, ' ', false, nullptr, nullptr, true},
          {"BRANCOS", 329, 10, T::Constante, ' ', false, nullptr, "          "},
          {"CPF_PACIENTE", 339, 11, T::Digitos, ' ', false},
      }};
  return layout;
}

// The remainder runs from 0 to 1110 for a sum that is not negative, so the result lies between
// 1111 and 2221 and always fills the four positions of CONTROLE. A sum of 5000 leaves 556 and
// gives 1667.
int CampoControle(int64_t soma) { return static_cast<int>(soma % 1111) + 1111; }

// A comma in cnes means a list of units, which gets X instead of the code: year 2024 and month 05
// give "PA202405X.BPA" for a list and "PA202405_1234567.BPA" for the single unit 1234567.
std::string NomeArquivo(const std::string& cnes, const std::string& Mes, const std::string& Ano) {
  if (cnes.find(',') != std::string::npos) return "PA" + Ano + Mes + "X.BPA";
  return "PA" + Ano + Mes + "_" + cnes + ".BPA";
}

// Empty for a single unit, whose code is already in the file name; only a list of units needs the
// companion text.
std::string NomeConteudo(const std::string& cnes, const std::string& Mes, const std::string& Ano) {
  if (cnes.find(',') == std::string::npos) return "";
  return "PA" + Ano + Mes + "X_CONTEUDO.TXT";
}

// Repeats the name NomeArquivo gives to a list of units, so the two must change together.
std::vector<std::string> LinhasConteudo(const std::string& cnes, const std::string& Mes, const std::string& Ano) {
  return {"Este arquivo é informativo e não deverá ser importado em nenhuma ferramenta",
          "O arquivo gerado (PA" + Ano + Mes + "X.BPA) contém produção das seguintes Unidades/CNES: " + cnes,
          "Ele poderá ser importado tanto no BPAMAG quanto no SIA32"};
}

// The header is a copy, but the units are changed in place: their lines are sorted and receive
// their numbers, Dono and Cid. A refusal leaves the units partly numbered.
std::vector<std::string> MontaArquivo(CabecalhoBpa cabecalho, std::vector<ProducaoBpa>& unidades, bool IgnorarCID) {
  std::vector<std::string> linhas;
  int64_t soma = 0;
  int folhas = 0;
  // Each line adds to the control sum; the first line of a sheet counts the sheet.
  auto soma_linha = [&](const LinhaBpa& l) {
    // Procedure 0301010010 with quantity 2 adds 301010012.
    soma += std::stoll(CodigoProcedimento(l)) + InteiroArquivoBpa(l.Coluna("QTD"));
    // Numbering restarts within the file, so the last sheet number is not the total; counting the
    // lines numbered 1 gives it.
    if (l.Linha == 1) ++folhas;
  };
  for (ProducaoBpa& u : unidades) {
    // Puts each CNES together, which the numbering below relies on. Age compares as a number, so 9
    // comes before 10, and equal keys keep their incoming order.
    std::stable_sort(u.Consolidadas.begin(), u.Consolidadas.end(), [](const LinhaBpa& a, const LinhaBpa& b) {
      auto chave = [](const LinhaBpa& l) {
        return std::make_tuple(Trim(l.Texto("CNES")), Trim(l.Texto("CD_PROCED")), Trim(l.Texto("CD_CBO")),
                               InteiroArquivoBpa(l.Coluna("IDADE")));
      };
      return chave(a) < chave(b);
    });
    int folha = 1, linha = 0;
    std::string atual = u.Consolidadas.empty() ? "" : Trim(u.Consolidadas.front().Texto("CNES"));
    for (LinhaBpa& l : u.Consolidadas) {
      if (++linha > kLinhasPorFolha) {
        ++folha;
        linha = 1;
      }
      std::string cnes = Trim(l.Texto("CNES"));
      if (cnes != atual) {
        atual = cnes;
        folha = linha = 1;
      }
      l.Competencia = cabecalho.Competencia;
      l.Folha = folha;
      l.Linha = linha;
      l.Dono = Dono(cnes, folha, linha);
      ConfereFolha(l);
      linhas.push_back(MontaRegistro(Registro02(), l, l.Dono));
      soma_linha(l);
    }

    // Sorts by the same three fields that start a new numbering below; without it one
    // professional's lines could be scattered and the same sheet and line numbers would repeat.
    std::stable_sort(u.Individualizadas.begin(), u.Individualizadas.end(), [](const LinhaBpa& a, const LinhaBpa& b) {
      auto chave = [](const LinhaBpa& l) {
        return std::make_tuple(Trim(l.Texto("CNES")), Trim(l.Texto("CNS_MEDICO")), Trim(l.Texto("CD_CBO")));
      };
      return chave(a) < chave(b);
    });
    const LinhaBpa* anterior = nullptr;
    for (LinhaBpa& l : u.Individualizadas) {
      if (!anterior || Trim(l.Texto("CNES")) != Trim(anterior->Texto("CNES")) ||
          Trim(l.Texto("CNS_MEDICO")) != Trim(anterior->Texto("CNS_MEDICO")) ||
          Trim(l.Texto("CD_CBO")) != Trim(anterior->Texto("CD_CBO")))
        folha = linha = 1;
      l.Competencia = cabecalho.Competencia;
      l.Folha = folha;
      l.Linha = linha;
      l.Dono = Dono(Trim(l.Texto("CNES")), folha, linha);
      ConfereFolha(l);
      // The field has four positions, so the dot is taken out: "F32.0" becomes "F320".
      std::string cid = Trim(l.Texto("CD_CID"));
      cid.erase(std::remove(cid.begin(), cid.end(), '.'), cid.end());
      // IgnorarCID drops the code only where EXIGE_CID reads as 0, which includes null; a
      // procedure that requires the CID keeps it.
      l.Cid = IgnorarCID && InteiroArquivoBpa(l.Coluna("EXIGE_CID")) == 0 ? "" : cid;
      linhas.push_back(MontaRegistro(Registro03(), l, l.Dono));
      soma_linha(l);
      // Here the counters advance after writing and hold the next line's number. A full last sheet
      // moves folha on, but ConfereFolha and the sheet count look only at lines actually written.
      if (++linha > kLinhasPorFolha) {
        ++folha;
        linha = 1;
      }
      anterior = &l;
    }
  }
  // The totals are known only now. Linhas is taken before the header is inserted, so it counts
  // detail lines alone.
  cabecalho.Controle = CampoControle(soma);
  cabecalho.Linhas = static_cast<int>(linhas.size());
  cabecalho.Folhas = folhas;
  linhas.insert(linhas.begin(), MontaRegistro(Registro01(), cabecalho, "cabeçalho"));
  return linhas;
}

// Conclui comes after the last line; if a write throws, it is not reached.
void GravaLinhas(const std::filesystem::path& destino, const std::vector<std::string>& linhas) {
  TArquivoSaida arquivo(destino);
  for (const std::string& l : linhas) arquivo.Grava(l);
  arquivo.Conclui(false);
}

}  // namespace orv::bpa
