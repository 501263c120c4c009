/*
 * Fills a row of a launch dataset from modal lookups, and keeps combos in step with coded fields.
 * Each lookup hands its form the filters taken from the row or the caller, shows it, and writes to
 * the row only after an OK with a record under the cursor, so a cancelled lookup never puts the
 * row into edit. EspecialidadeDoProfissional instead queries the database and opens a dialog only
 * when the answer is ambiguous. TextoLinha is the shared reader that makes a closed dataset, a
 * missing field and a blank value look alike.
 */
#include "outpatient/u_lancamento_comum.h"

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_base.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes_dataset.h"
#include "tables/f_especialidade_profissional.h"
#include "tables/f_pesq_cid.h"
#include "tables/f_pesq_procedimento_sus.h"
#include "tables/f_pesq_profissional.h"
#include "tables/f_pesquisa_servico_classificacao.h"

namespace orv {

using data::TClientDataSet;
using data::Variant;

std::string TextoLinha(const TClientDataSet& ds, const char* campo) {
  if (!ds.Active() || (ds.IsEmpty() && ds.State() != data::dsInsert)) return "";
  const data::TField* f = ds.FindField(campo);
  return f ? Trim(f->AsString()) : "";
}

bool PesquisaProcedimentoLinha(TClientDataSet& ds, const std::string& cbo, bool nome, bool valor) {
  TfrmPesq_Procedimento_SUS& f = frmPesq_Procedimento_SUS();
  f.vCBO = cbo;
  if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return false;
  EditaDataSet(ds);
  // The code goes in before PROCED and VALOR, so the lookup's own name and value stand over
  // whatever a change rule on CD_PROCED put there.
  ds.FieldByName("CD_PROCED").SetValue(f.cdsPesquisa.FieldByName("CD_PROCED").Value());
  if (nome) ds.FieldByName("PROCED").SetValue(f.cdsPesquisa.FieldByName("NOME").Value());
  // VALOR is copied only if the lookup's query brought that column; otherwise the row keeps the
  // value it has.
  if (valor)
    if (const data::TField* v = f.cdsPesquisa.FindField("VALOR")) ds.FieldByName("VALOR").SetValue(v->Value());
  return true;
}

bool PesquisaCidLinha(TClientDataSet& ds) {
  TfrmPesq_CID& f = frmPesq_CID();
  f.vProcedimento = TextoLinha(ds, "CD_PROCED");
  if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return false;
  EditaDataSet(ds);
  ds.FieldByName("CD_CID").SetValue(f.cdsPesquisa.FieldByName("CD_CID").Value());
  return true;
}

bool PesquisaServicoClassificacaoLinha(TClientDataSet& ds, const std::string& especialidade) {
  TfrmPesq_Servico_Classificacao& f = frmPesq_Servico_Classificacao();
  f.Servico = TextoLinha(ds, "CD_SERVICO");
  f.Procedimento = TextoLinha(ds, "CD_PROCED");
  f.Especialidade = especialidade;
  if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return false;
  EditaDataSet(ds);
  // Service and class are checked as a pair and written one at a time. Going from 115/002 to
  // 131/001 without this clear, the row would briefly hold 131/002, a pair nobody chose.
  ds.FieldByName("CD_CLASS").Clear();
  ds.FieldByName("CD_SERVICO").SetValue(f.cdsPesquisa.FieldByName("CD_SERVICO").Value());
  ds.FieldByName("CD_CLASS").SetValue(f.cdsPesquisa.FieldByName("CD_CLASS").Value());
  return true;
}

bool PesquisaProfissionalLinha(TClientDataSet& ds, std::string* generico) {
  TfrmPesq_Profissional& f = frmPesq_Profissional();
  if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return false;
  EditaDataSet(ds);
  ds.FieldByName("CD_MEDICO").SetValue(f.cdsPesquisa.FieldByName("CD_MEDICO").Value());
  if (generico) *generico = TextoLinha(f.cdsPesquisa, "FLG_GENERICO");
  return true;
}

// On an early return `generico` keeps its old value; past that point it is overwritten, with ""
// when the professional is not found.
void EspecialidadeDoProfissional(TClientDataSet& r, std::string& generico) {
  if (!r.Active() || r.IsEmpty() || r.FieldByName("CD_MEDICO").IsNull()) return;
  const std::string medico = Trim(r.FieldByName("CD_MEDICO").AsString());
  Tdm& d = dm();
  TClientDataSet gen("cdsGenerico");
  d.AbreConsulta(gen, "SELECT FLG_GENERICO FROM CADMEDICO WHERE CD_MEDICO = :CD_MEDICO",
                 {{"CD_MEDICO", Variant(medico)}});
  generico = TextoLinha(gen, "FLG_GENERICO");
  TClientDataSet& esp = dmOvlu().cdsMedEsp;
  d.AbreConsulta(
      esp, TUnidade_prof_espec::Classe().Get_SQL(kSGBD, 3),
      {{"CD_UNIDADE", Variant(d.cdsUA.FieldByName("CD_UNIDADE").AsInteger())}, {"CD_MEDICO", Variant(medico)}});
  if (esp.RecordCount() == 1) {
    EditaDataSet(r);
    r.FieldByName("CD_ESPEC").SetValue(esp.FieldByName("CD_ESPEC").Value());
  } else if (esp.RecordCount() > 1) {
    TfrmEspecialidade_Profissional& f = frmEspecialidade_Profissional();
    esp.First();
    f.dsLista(&esp);
    if (f.ShowModal() == web::mrOk && !esp.IsEmpty()) {
      EditaDataSet(r);
      r.FieldByName("CD_ESPEC").SetValue(esp.FieldByName("CD_ESPEC").Value());
    }
    // The dialog is unhooked from the shared cdsMedEsp before that dataset is closed below.
    f.dsLista(nullptr);
  }
  esp.Close();
}

// `itens` and `codigos` run in parallel. The change handler holds `ds` by reference, so the
// dataset must outlive the combo, and the binding put into `ligacoes` must not outlive it either,
// since its refresh writes to the combo.
void LigaComboCodigo(web::ComboBox* combo, std::vector<std::string> itens, std::vector<std::string> codigos,
                     TClientDataSet& ds, const std::string& campo,
                     std::vector<std::unique_ptr<web::FieldBinding>>& ligacoes) {
  combo->SetItems(itens);
  // Shared because both lambdas need the codes after this function has returned.
  auto cod = std::make_shared<std::vector<std::string>>(std::move(codigos));
  combo->OnChange = [combo, cod, &ds, campo] {
    const int i = combo->ItemIndex();
    if (i < 0 || i >= static_cast<int>(cod->size()) || !ds.Active() || ds.IsEmpty()) return;
    EditaDataSet(ds);
    ds.FieldByName(campo).SetAsString((*cod)[i]);
  };
  auto link = web::DataField(ds, campo);
  web::FieldLink* l = link.get();
  auto ligacao = std::make_unique<web::FieldBinding>();
  ligacao->Bind(link, [combo, cod, l] {
    // With codes 1, 2, 3 the value 2 selects index 1, while 9 or a blank gives -1 and leaves the
    // combo unselected. A repeated code selects its last position.
    const std::string v = Trim(l->Text());
    int indice = -1;
    for (size_t i = 0; i < cod->size(); ++i)
      if ((*cod)[i] == v) indice = static_cast<int>(i);
    combo->SetItemIndex(indice);
  });
  ligacoes.push_back(std::move(ligacao));
}

// A closed or empty `ficha` is refused too, with blanks for the number and the unit.
std::string SemTipoFicha(const data::TClientDataSet& ficha) {
  if (!TextoLinha(ficha, "CD_TIPOFICHA").empty()) return "";
  return "A ficha " + TextoLinha(ficha, "NFICHA") + " da unidade " + TextoLinha(ficha, "CD_UNIDADE") +
         " não tem o tipo de ficha (CD_TIPOFICHA) e não pode ser conferida. O tipo é dado pelo atendimento que "
         "registrou a ficha: corrija-a lá.";
}

}  // namespace orv
