#include "insurer/u_totais_conta.h"

#include <utility>

#include "model/u_classe_contas_lanctos.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/transaction_scope.h"
#include "shell/u_dm_principal.h"

namespace orv {
namespace {

bool PreenchidoTotaisConta(const data::TField* f) { return f && !f->IsNull() && !f->AsString().empty(); }

}  // namespace

valoracao::LinhaTotal LinhaTotalDe(const data::TClientDataSet& lancamentos, bool procedimento) {
  valoracao::LinhaTotal l;
  l.procedimento = procedimento;
  l.tem_medico = PreenchidoTotaisConta(lancamentos.FindField("CD_MEDICO"));
  if (const data::TField* f = lancamentos.FindField("CREDENCIADO"); f && !f->IsNull()) l.flg_honorario = f->AsString();
  if (const data::TField* f = lancamentos.FindField("CD_TIPO_DESPESA")) l.tipo_despesa = Trim(f->AsString());
  if (const data::TField* f = lancamentos.FindField("VALOR_TOTAL"); f && !f->IsNull()) l.valor_total = f->AsDecimal();
  return l;
}

valoracao::Totais TotaisDaConta(Tdm& dm, int cd_conta) {
  std::vector<valoracao::LinhaTotal> linhas;
  data::TClientDataSet& lancamentos = dm.cdsGet_Data;
  for (const int indice : {4, 5}) {
    dm.AbreLeitor(lancamentos, TContas_lanctos::Classe().Get_SQL(kSGBD, indice),
                  {data::TParam{"CD_CONTA", data::Variant(cd_conta)}});
    for (lancamentos.First(); !lancamentos.Eof(); lancamentos.Next())
      linhas.push_back(LinhaTotalDe(lancamentos, indice == 4));
    Tdm::FechaLeitor(lancamentos);
  }
  return valoracao::TotaisDosGrupos(linhas);
}

bool RecalculaTotaisConta(Tdm& dm, data::TClientDataSet& conta) {
  if (PreenchidoTotaisConta(conta.FindField("LOTE_ENVIO_TISS"))) return false;
  const int cd_conta = conta.FieldByName("CD_CONTA").AsInteger();
  const valoracao::Totais t = TotaisDaConta(dm, cd_conta);
  const std::pair<const char*, Decimal> totais[] = {
      {"TOTAL_PROCEDIMENTO", t.procedimento}, {"TOTAL_DIARIA", t.diaria},     {"TOTAL_TAXAS", t.taxas},
      {"TOTAL_MATERIAL", t.material},         {"TOTAL_MEDICAMENTO", t.medicamento}, {"TOTAL_GASES", t.gases},
      {"TOTAL_HONORARIO", t.honorario},       {"TOTAL_ALUGUEL", t.aluguel},   {"TOTAL_GERAL", t.Geral()},
  };
  // An empty stored total counts as zero, as the guides read it.
  std::string sets;
  std::vector<data::TParam> params;
  for (const auto& [campo, valor] : totais) {
    const data::TField* f = conta.FindField(campo);
    if (f && (f->IsNull() ? Decimal() : f->AsDecimal()) == valor) continue;
    sets += std::string(sets.empty() ? "" : ", ") + campo + " = :" + campo;
    params.push_back({campo, data::Variant(valor)});
  }
  if (sets.empty()) return false;
  params.push_back({"CD_CONTA", data::Variant(cd_conta)});
  {
    data::TTransactionScope transacao(dm.Conexao);
    dm.Conexao.ExecuteDirect("UPDATE CONTAS SET " + sets + " WHERE CD_CONTA = :CD_CONTA AND LOTE_ENVIO_TISS IS NULL",
                             params);
    transacao.Commit();
  }
  conta.Edit();
  for (const auto& [campo, valor] : totais)
    if (data::TField* f = conta.FindField(campo)) f->SetAsDecimal(valor);
  conta.Post();
  return true;
}

}  // namespace orv
