// The parts the hospitalisation summary and SP/SADT guides share: the beneficiary, a provider unit, a
// procedure line with its professional and the guide totals, each written in schema order and listing
// the account's missing data against the guide.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/datetime.h"
#include "platform/base/decimal.h"

namespace pugi {
class xml_node;
}

namespace orv {

class TMensagemTiss;
struct TFormaGuiaTiss;
struct TVersaoTiss;
namespace data {
class TClientDataSet;
class TField;
}

// A column's number and date; nullopt when null or absent.
std::optional<Decimal> NumeroGuia(const data::TClientDataSet& d, std::string_view nome);
std::optional<Date> DataGuia(const data::TClientDataSet& d, std::string_view nome);

// Writes `valor` at `caminho` when it is not blank, else lists `motivo` against the guide.
void EscreveOuLista(TMensagemTiss& m, pugi::xml_node pai, std::string_view caminho, const std::string& valor,
                    const std::string& motivo);

// dadosBeneficiario of the account row: card, newborn flag, then the name and CNS (3.x) or tipoIdent.
void EscreveBeneficiario(TMensagemTiss& m, pugi::xml_node guia, const data::TClientDataSet& conta,
                         const TFormaGuiaTiss& forma);

// The provider's choice at `caminho` (a ct_contratadoDados) as IdentificaContratado names it.
void EscreveContratado(TMensagemTiss& m, pugi::xml_node guia, const std::string& caminho,
                       std::string_view cd_convenio_tiss, std::string_view cd_hosp_convenio, std::string_view cgc);

// Where the professionals' blank council states come from.
struct TUnidadeGuia {
  std::string uf;
  std::string municipio;
};

// The columns of a procedure query (23, 28, 37) the lines are written from, found once per query; a
// column the query lacks is null.
struct TColunasProcedimento {
  explicit TColunasProcedimento(const data::TClientDataSet& linhas);
  const data::TField *item, *data, *hora_inicial, *hora_final, *tabela, *procedimento, *descricao, *quantidade,
      *via, *tecnica, *acres_desc, *unitario, *total, *grau, *prof_convenio, *cpf, *medico, *conselho, *numero_cr,
      *uf, *cbo;
};

// A column's text as stored ("" when null or absent) and number.
std::string TextoColuna(const data::TField* f);
std::optional<Decimal> NumeroColuna(const data::TField* f);

// The current procedure line into `procedimento`, up to valorTotal; `sequencial` is its sequencialItem
// (0 writes none), null times are "00:00:00" when `hora_zero`, else left out.
void EscreveProcedimento(TMensagemTiss& m, pugi::xml_node procedimento, const TColunasProcedimento& linha,
                         int sequencial, bool hora_zero);

// The line's professional into `membro` (identificacaoEquipe or equipeSadt) with participation `grau`:
// identified by the insurer's code, else the CPF; council, number, state and the version's CBO.
void EscreveMembroEquipe(TMensagemTiss& m, pugi::xml_node membro, const TColunasProcedimento& linha,
                         const std::string& grau, const TUnidadeGuia& unidade);

// The groups of valorTotal, each rounded to cents as written.
struct TTotaisGuia {
  Decimal procedimentos, diarias, taxas_alugueis, materiais, medicamentos, opme, gases;
  Decimal Geral() const;
};
// valorTotal of the guide; its valorTotalGeral is the sum of the groups written.
void EscreveTotais(TMensagemTiss& m, pugi::xml_node guia, const TTotaisGuia& totais);

}  // namespace orv
