/*
 * Sums an account's launches into group totals and brings the account's row, and where allowed
 * CONTAS, in line with them. Launch rows become LinhaTotal values, TotaisDosGrupos adds them up,
 * and the result is compared with the loaded row. An unsent account is updated in the database
 * first and then in the row; for a printout or a sent account's guides only the row changes.
 * Callers already holding the totals pass them in and spare the read through the shared
 * dm.cdsGet_Data.
 */
#include "insurer/u_totais_conta.h"

#include <utility>

#include "model/u_classe_contas_lanctos.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/field_values.h"
#include "platform/data/transaction_scope.h"
#include "shell/u_dm_principal.h"

namespace orv {

valoracao::LinhaTotal LinhaTotalDe(const data::TClientDataSet& lancamentos, bool procedimento) {
  valoracao::LinhaTotal l;
  l.procedimento = procedimento;
  l.tem_medico = !data::FieldEmpty(lancamentos, "CD_MEDICO");
  if (const data::TField* f = lancamentos.FindField("CREDENCIADO"); f && !f->IsNull()) l.flg_honorario = f->AsString();
  // TotaisDosGrupos compares the type exactly with "1" to "6", so padding left here would keep the
  // value out of its group.
  if (const data::TField* f = lancamentos.FindField("CD_TIPO_DESPESA")) l.tipo_despesa = Trim(f->AsString());
  if (const data::TField* f = lancamentos.FindField("VALOR_TOTAL"); f && !f->IsNull()) l.valor_total = f->AsDecimal();
  return l;
}

valoracao::Totais TotaisDasSomas(data::TClientDataSet& somas) {
  // A row per grid, professional, fee flag and expense type, its lines summed.
  std::vector<valoracao::LinhaTotal> linhas;
  const data::TField& grade = somas.FieldByName("GRADE");
  // The GRADE reference is taken once and follows the cursor; the loop leaves `somas` past its
  // last row.
  for (somas.First(); !somas.Eof(); somas.Next()) linhas.push_back(LinhaTotalDe(somas, grade.AsString() == "1"));
  return valoracao::TotaisDosGrupos(linhas);
}

valoracao::Totais TotaisDaConta(Tdm& dm, int cd_conta) {
  data::TClientDataSet& lancamentos = dm.cdsGet_Data;
  // Replaces whatever a caller had open in the shared dataset, which is closed only once
  // TotaisDasSomas has walked its rows.
  dm.AbreLeitor(lancamentos, TContas_lanctos::Classe().Get_SQL(kSGBD, 46),
                {data::TParam{"CD_CONTA", data::Variant(cd_conta)}});
  const valoracao::Totais t = TotaisDasSomas(lancamentos);
  Tdm::FechaLeitor(lancamentos);
  return t;
}

namespace {

// `campo` is a literal used alike as field name, SQL column and parameter name.
struct TotalConta {
  const char* campo;
  Decimal valor;
};

// The recomputed totals of the current row of `conta` that differ from the row's (an empty stored total
// counting zero, as the guides read it). `lidos`: the account's totals already worked out, else read here.
std::vector<TotalConta> TotaisQueMudam(Tdm& dm, const data::TClientDataSet& conta, std::vector<TotalConta>& todos,
                                       const valoracao::Totais* lidos = nullptr) {
  const valoracao::Totais t = lidos ? *lidos : TotaisDaConta(dm, conta.FieldByName("CD_CONTA").AsInteger());
  todos = {
      {"TOTAL_PROCEDIMENTO", t.procedimento}, {"TOTAL_DIARIA", t.diaria},     {"TOTAL_TAXAS", t.taxas},
      {"TOTAL_MATERIAL", t.material},         {"TOTAL_MEDICAMENTO", t.medicamento}, {"TOTAL_GASES", t.gases},
      {"TOTAL_HONORARIO", t.honorario},       {"TOTAL_ALUGUEL", t.aluguel},   {"TOTAL_GERAL", t.Geral()},
  };
  std::vector<TotalConta> mudam;
  for (const TotalConta& c : todos) {
    const data::TField* f = conta.FindField(c.campo);
    // An empty field against a computed 0 is no change; a total whose column `conta` lacks always
    // counts as one.
    if (!f || (f->IsNull() ? Decimal() : f->AsDecimal()) != c.valor) mudam.push_back(c);
  }
  return mudam;
}

bool Enviada(const data::TClientDataSet& conta) { return !data::FieldEmpty(conta, "LOTE_ENVIO_TISS"); }

void PoeTotais(data::TClientDataSet& conta, const std::vector<TotalConta>& todos) {
  conta.Edit();
  // Sets every total the row has a column for, changed or not, so an empty stored total becomes 0.
  for (const TotalConta& c : todos)
    if (data::TField* f = conta.FindField(c.campo)) f->SetAsDecimal(c.valor);
  conta.Post();
}

}  // namespace

bool RecalculaTotaisConta(Tdm& dm, data::TClientDataSet& conta) {
  // Tested before the transaction opens and the launches are read, so a sent account costs
  // neither.
  if (Enviada(conta)) return false;
  // The launches are read in the transaction that writes the totals.
  data::TTransactionScope transacao(dm.Conexao);
  const bool mudou = RecalculaTotaisConta(dm, conta, TotaisDaConta(dm, conta.FieldByName("CD_CONTA").AsInteger()));
  transacao.Commit();
  return mudou;
}

bool RecalculaTotaisConta(Tdm& dm, data::TClientDataSet& conta, const valoracao::Totais& totais) {
  if (Enviada(conta)) return false;
  data::TTransactionScope transacao(dm.Conexao);
  std::vector<TotalConta> todos;
  const std::vector<TotalConta> mudam = TotaisQueMudam(dm, conta, todos, &totais);
  if (mudam.empty()) return false;
  std::string sets;
  std::vector<data::TParam> params;
  // With only material and the grand total changed, `sets` becomes "TOTAL_MATERIAL =
  // :TOTAL_MATERIAL, TOTAL_GERAL = :TOTAL_GERAL".
  for (const TotalConta& c : mudam) {
    sets += std::string(sets.empty() ? "" : ", ") + c.campo + " = :" + c.campo;
    params.push_back({c.campo, data::Variant(c.valor)});
  }
  params.push_back({"CD_CONTA", data::Variant(conta.FieldByName("CD_CONTA").AsInteger())});
  // Enviada judged the loaded row; the WHERE tests the column again in the database, so an account
  // sent since then keeps its stored totals.
  dm.Conexao.ExecuteDirect("UPDATE CONTAS SET " + sets + " WHERE CD_CONTA = :CD_CONTA AND LOTE_ENVIO_TISS IS NULL",
                           params);
  transacao.Commit();
  // After the commit, so an exception from the UPDATE leaves the row as it was.
  PoeTotais(conta, todos);
  return true;
}

bool MostraTotaisRecalculados(Tdm& dm, data::TClientDataSet& conta, const valoracao::Totais* lidos) {
  std::vector<TotalConta> todos;
  if (TotaisQueMudam(dm, conta, todos, lidos).empty()) return false;
  PoeTotais(conta, todos);
  return true;
}

// True alone does not tell that CONTAS was written: for a sent account only the row changed.
bool TotaisParaGuias(Tdm& dm, data::TClientDataSet& conta) {
  return Enviada(conta) ? MostraTotaisRecalculados(dm, conta) : RecalculaTotaisConta(dm, conta);
}

bool TotaisParaGuias(Tdm& dm, data::TClientDataSet& conta, const valoracao::Totais& totais) {
  return Enviada(conta) ? MostraTotaisRecalculados(dm, conta, &totais) : RecalculaTotaisConta(dm, conta, totais);
}

}  // namespace orv
