// The SISAIH01 import file's records "01", "03", "04" and "07" as tables of the fixed-width writer, the
// rules of a procedure line over plain values, and the writing of one AIH's records.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/data/variant.h"
#include "tables/u_arquivo_saida.h"

namespace orv::sisaih {

// Most AIHs one file numbers (three digits).
constexpr int kMaximoAihs = 999;

// What every record of one run shares.
struct Execucao {
  int TotalAihs = 0;
  std::string Competencia;     // presentation month as YYYYMM
  std::string MunicipioUnidade;  // the working unit's CD_MUNICIPIO
  std::string CnesUnidade;       // the working unit's CNES
  std::string CepUnidade;
  std::string CpfDiretorClinico;
  bool SolicitanteResponsavel = false;  // chSolicitante
  std::string Justificativa;            // for patients without CNS
  std::string ColunaProntuario = "PRONTUARIO_INICIAL";
  std::set<std::string> Check10008;  // procedure codes with the team detail
  std::set<std::string> Cids;        // CD_CID of table CID
};

// A realised procedure row as the line rules read it.
struct LinhaProcedimento {
  std::string FLG_TIPO, MEDICO_CPF, MEDICO_CNS, CD_CBO, CD_EQUIPE, VINC_PROF, FLG_CREDOR, CD_PROCED, CMPT,
      CD_SERVICO, CD_CLASS, REGISTRO_ANVISA, OPM_SERIE, OPM_LOTE, NOTA_FISCAL, OPM_CNPJ_FORN, OPM_CNPJ_FABR;
  data::Variant QTD_ATO;
  std::string LINHA_AIH;  // set by the writer: the line's number in the AIH, "001" first
  // Filled by the writer from the run and the admission.
  bool Check10008 = false;
  std::string CnesUnidade;
  std::optional<Date> DT_INTERNA;
  data::Variant Coluna(std::string_view nome) const;
};

// One birth declaration of an admission.
struct Nascimento {
  std::string NRO_DECL_NASCTO;
  data::Variant DATA_EMISSAO_RN;
  std::string NRO_MATRICULA_RN;
  data::Variant Coluna(std::string_view nome) const;
};

// The admission row (a column reader) with its place in the file and the record being built.
struct ContextoAih {
  const Execucao* Exec = nullptr;
  std::function<data::Variant(std::string_view)> Leitor;
  int Posicao = 0;
  std::string Tipo;   // "01", "03", "04", "07"
  std::string Bloco;  // the record's procedure lines, birth slots or OPM slots, built already
  // The values cut or left out to fit their fields, one text each (none twice), when given.
  std::vector<std::string>* Avisos = nullptr;
  data::Variant Coluna(std::string_view nome) const { return Leitor(nome); }
  std::string Texto(std::string_view nome) const;
};

const LayoutSaida<ContextoAih>& Registro01();
const LayoutSaida<ContextoAih>& Registro03();
const LayoutSaida<ContextoAih>& Registro04();
const LayoutSaida<ContextoAih>& Registro07();
const LayoutSaida<LinhaProcedimento>& LinhaRegistro();
const LayoutSaida<Nascimento>& SlotNascimento();
const LayoutSaida<LinhaProcedimento>& SlotOpm();

// A document: kind and number.
struct Documento {
  std::string Tipo, Numero;
  bool operator==(const Documento&) const = default;
};

// Professional of a line: kind "2" with the CNS (15 digits) or "1" with the CPF for a person whose CPF has
// 10 or 11 digits; else kind "0" and no number. `cbo` gets the line's CBO, or empty for kind "0".
Documento ProfissionalLinha(const LinhaProcedimento& l, std::string* cbo = nullptr);
// Provider of a line (number of 14): "5"/"3" with the CPF column of a provider, "0" for a PA bond, else "5" and the unit's CNES.
Documento PrestadorLinha(const LinhaProcedimento& l);
// Executor of a line (number of 15): the unit for a hospital credit, else CNS, else the CPF column's kind by its length.
Documento ExecutorLinha(const LinhaProcedimento& l);
// Team role: CD_EQUIPE ("0" when blank) for a procedure with the detail 10008, else "0".
std::string PapelLinha(const LinhaProcedimento& l);
// YYYYMM from CMPT (or from DT_INTERNA when CMPT is blank) for an admission on or after 01/05/2011, else 6 blanks.
std::string CompetenciaLinha(const LinhaProcedimento& l);
// The CID form: the code without its first "." filled with "0" to four when the dotted code is in `cids`;
// else the code without the dot as it is; empty for a blank code.
std::string FormaCid(std::string_view codigo, const std::set<std::string>& cids);
// A requesting or responsible professional, an auditor: kind "2" with 15 CNS digits, else "1" with the CPF.
Documento DocumentoCnsCpf(std::string_view cns, std::string_view cpf);

// "AIH <number> (internação <code>)".
std::string DonoAih(const ContextoAih& aih);

// Writes the records of one AIH: "01" with lines 1 to 9, a "03" for each further nine, "04" when NRO_VIVOS is
// above 0, "07" when a line's procedure begins with "07". Sets each line's LINHA_AIH. A phone, a house number
// or a complement too wide keeps its first characters, and a birth registration its first 32 digits; a birth
// declaration that does not fit is left out; each of these goes to the AIH's notices. Any other value that
// does not fit throws ERecusaArquivo before anything of the AIH is written.
void GravaAih(TArquivoSaida& arquivo, ContextoAih& aih, std::vector<LinhaProcedimento>& linhas);

}  // namespace orv::sisaih
