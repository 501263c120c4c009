/*
 * Totals quantities per procedure over four competences. The form's dataset arrives open on the
 * chosen competence's rows, which are summed into a map; the form's query is then built again for
 * each of the three earlier competences and summed into the same map. Last, the dataset is
 * stripped of its rows and columns and refilled from the map.
 */
#include "reports/forms/f_rel_comparativo_bpamag.h"

#include <map>

#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "shell/u_sessao.h"

namespace orv {

void MontaComparativo(TfrmRel_Padrao& form) {
  data::TClientDataSet& rel = form.cdsRel;
  const std::string competencia = form.Valor("edRefer");
  struct Linha {
    std::string nome;
    int64_t qtd[4] = {0, 0, 0, 0};
  };
  // Keyed by procedure code, so rows come out in code order, and a procedure found in one
  // competence alone still gets a row with 0 elsewhere.
  std::map<std::string, Linha> linhas;
  auto soma = [&linhas](data::TClientDataSet& ds, int coluna) {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      Linha& l = linhas[ds.FieldByName("CD_PROCED").AsString()];
      if (l.nome.empty()) l.nome = ds.FieldByName("NOME").AsString();
      l.qtd[coluna] += ds.FieldByName("QTD").AsInteger();
    }
  };
  soma(rel, 0);
  const std::vector<int> unidades = form.UnidadesSelecionadas();
  for (int n = 1; n <= 3; ++n) {
    const std::string anterior = CompetenciaAnterior(competencia, n);
    // Only edRefer is answered with the earlier competence; the other filters keep their typed
    // values.
    TConsultaMontada c = MontaConsulta(
        form.Definicao, [&](const std::string& controle) { return controle == "edRefer" ? anterior : form.Valor(controle); },
        &unidades);
    data::TClientDataSet leitura("cdsLeitura");
    dm().AbreConsulta(leitura, c.sql, std::move(c.params));
    soma(leitura, n);
  }
  // Column 0 must be summed before this, as its rows go here.
  rel.Close();
  while (rel.FieldCount() > 0) rel.RemoveField(rel.Fields(rel.FieldCount() - 1));
  rel.FieldDefs.clear();
  rel.AddField("CD_PROCED", data::FieldType::String, 11);
  rel.AddField("NOME", data::FieldType::String, 250);
  for (const char* q : {"QTD", "QTD_1", "QTD_2", "QTD_3", "SOMA"}) rel.AddField(q, data::FieldType::Integer);
  rel.CreateDataSet();
  for (const auto& [codigo, l] : linhas) {
    rel.Append();
    rel.FieldByName("CD_PROCED").SetAsString(codigo);
    rel.FieldByName("NOME").SetAsString(l.nome);
    rel.FieldByName("QTD").SetAsInteger(l.qtd[0]);
    rel.FieldByName("QTD_1").SetAsInteger(l.qtd[1]);
    rel.FieldByName("QTD_2").SetAsInteger(l.qtd[2]);
    rel.FieldByName("QTD_3").SetAsInteger(l.qtd[3]);
    rel.FieldByName("SOMA").SetAsInteger(l.qtd[0] + l.qtd[1] + l.qtd[2] + l.qtd[3]);
    rel.Post();
  }
  rel.First();
}

}  // namespace orv
