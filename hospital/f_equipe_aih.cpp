/*
 * Asks for the surgical team of one procedure and leaves the answer in the form's own fields when
 * the dialog ends with mrOk. The caller fills the procedure label, and cdsAux for a re-edit,
 * before showing it; UniFormShow then picks the visible rows and loads the stored members. Leaving
 * a code field looks the professional up, and saving looks the filled codes of the visible rows up
 * again. The entries of membros share one layout and one set of handlers, told apart by their
 * place in the array.
 */
#include "hospital/f_equipe_aih.h"

#include "billing/u_dm_ovlu.h"
#include "hospital/u_regras_aih.h"
#include "model/u_classe_cadmedico.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_dm_principal.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "tables/f_pesq_espec_prof.h"

namespace orv {

namespace {

using data::Variant;

constexpr const char* kNaoEncontrado = "Profissional não encontrado!";

struct Linha {
  const char* nome;
  const char* rotulo;
  const char* equipe;
};
// The order must match membros, since Anestesista() takes entry 1 and UniFormShow handles the
// auxiliaries as 2 to 5. The role code does not follow the position: the anaesthetist is second
// but has role 6, and the first auxiliary, third, has role 2.
const Linha kLinhas[] = {
    {"Cirurgiao", "Cirurgião:", "1"}, {"Anestesista", "Anestesísta:", "6"}, {"Aux1", "1º Auxiliar:", "2"},
    {"Aux2", "2º Auxiliar:", "3"},    {"Aux3", "3º Auxiliar:", "4"},        {"Aux4", "4º Auxiliar:", "5"},
};

struct Profissional {
  std::string codigo, nome, tipo;
};

// TCadmedico index 2; nullopt when the code is no professional.
std::optional<Profissional> LeProfissional(const std::string& codigo) {
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, TCadmedico::Classe().Get_SQL(kSGBD, 2), {{"CD_MEDICO", Variant(codigo)}});
  std::optional<Profissional> p;
  // The values are copied out before the shared cdsGet_Data is closed; an empty result leaves p as
  // nullopt.
  if (!d.cdsGet_Data.IsEmpty())
    p = Profissional{d.cdsGet_Data.FieldByName("CD_MEDICO").AsString(), d.cdsGet_Data.FieldByName("NOME").AsString(),
                     Trim(d.cdsGet_Data.FieldByName("FLG_TIPO").AsString())};
  Tdm::FechaLeitor(d.cdsGet_Data);
  return p;
}

}  // namespace

TfrmEquipe& frmEquipe() { return web::Session::Current().Single<TfrmEquipe>(); }

TfrmEquipe::TfrmEquipe() : web::Form("frmEquipe") {
  SetCaption(".: Equipe Médica");
  auto* cabecalho = Add<web::Panel>("pnProcedimento", web::Panel::Direction::kRow);
  cabecalho->Add<web::Label>("lbProcedimento", "Procedimento:");
  cdProced = cabecalho->Add<web::Label>("cdProced");
  deProced = cabecalho->Add<web::Label>("deProced");
  auto* equipe = Add<web::Panel>("pnProfissionais");
  equipe->SetTitle("Profissionais:");
  for (size_t i = 0; i < membros.size(); ++i) {
    const Linha& l = kLinhas[i];
    const std::string nome = l.nome;
    // The handlers below keep this reference after the loop ends. It stays valid because membros
    // is a fixed array inside the form.
    Membro& m = membros[i];
    m.linha = equipe->Add<web::Panel>("pn" + nome, web::Panel::Direction::kRow);
    m.rotulo = m.linha->Add<web::Label>("lb" + nome, l.rotulo);
    m.edCodigo = m.linha->Add<web::Edit>("ed" + nome);
    m.edCodigo->SetMaxLength(7);
    m.btnProfissional = m.linha->Add<web::Button>("btnPesq" + nome, "...");
    m.edNome = m.linha->Add<web::Edit>("de" + nome);
    m.edNome->SetReadOnly(true);
    m.edCBO = m.linha->Add<web::Edit>("cbo" + nome);
    m.edCBO->SetFieldLabel("CBO");
    m.btnCBO = m.linha->Add<web::Button>("btnCBO" + nome, "...");
    m.equipe = l.equipe;
    m.edCodigo->OnExit = [this, &m] { Validar_Profissional(*m.edCodigo, *m.edNome, *m.edCBO); };
    // The surgeon's search finds professionals as the other rows' do.
    m.btnProfissional->OnClick = [&m] {
      PesquisaEdit("Profissional", "CADMEDICO", "CD_MEDICO", "NOME", *m.edCodigo);
    };
    m.btnCBO->OnClick = [&m] {
      PesquisaEditFiltro("CBO", "TU_CBO", "CD_CBO", "DE_CBO", "(FLG_ATIVO <> 'F')", *m.edCBO);
      m.edCBO->SetFocus();
    };
  }
  edCMPT = Add<web::Edit>("edCMPT");
  edCMPT->SetFieldLabel("Compet. Realização:");
  edCMPT->SetMask("99/9999");
  auto* barra = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnSalvar = barra->Add<web::Button>("btnSalvarEquipe", "Salvar");
  btnCancelar = barra->Add<web::Button>("btnCancelarEquipe", "Cancelar");
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  OnShow = [this] { UniFormShow(); };
  // The team comes back only through "Salvar": the stored rows of a re-edit were taken out before.
  OnClose = [this](web::CloseAction& acao) {
    // None keeps the dialog open, so the caller gets an answer only once btnSalvarClick has
    // accepted the team.
    if (GetModalResult() != web::mrOk) {
      acao = web::CloseAction::None;
      return;
    }
    // The copy served this re-edit only.
    cdsAux.Close();
  };
}

void TfrmEquipe::UniFormShow() {
  TdmOvlu& ovlu = dmOvlu();
  const std::string codigo = Trim(cdProced->Caption());
  Parto = TdmOvlu::Procedimento_de_Parto(codigo);
  // The captions are set on every show because the form can be shown again for another procedure,
  // and a delivery would otherwise leave its labels for the next.
  membros[4].rotulo->SetCaption(Parto ? "Ped. Sala:" : "3º Auxiliar:");
  membros[5].rotulo->SetCaption(Parto ? "Ped. 1ª Cons.:" : "4º Auxiliar:");
  for (int i : {4, 5}) membros[i].rotulo->SetBold(Parto);
  Anestesista().linha->SetVisible(ovlu.Validar_Procedimento_Check(codigo, 1));
  const bool sem_auxiliares = ovlu.Validar_Procedimento_Check(codigo, 10029);
  for (int i = 2; i < 6; ++i) membros[i].linha->SetVisible(!sem_auxiliares);
  // A new team finds the members the last one left (a hidden row is not written); a re-edit starts blank
  // and gets exactly its stored members back from the copy.
  if (cdsAux.Active()) {
    for (Membro& m : membros)
      for (web::Edit* e : {m.edCodigo, m.edNome, m.edCBO}) e->SetText("");
    // Only Next or Delete moves the loop on: Delete leaves the cursor on the following row, and a
    // Next after it would skip one. Rows of other procedures stay in the copy; this procedure's
    // are taken out once shown.
    for (cdsAux.First(); !cdsAux.Eof();) {
      if (Trim(cdsAux.FieldByName("CD_PROCED").AsString()) != codigo) {
        cdsAux.Next();
        continue;
      }
      const std::string papel = Trim(cdsAux.FieldByName("CD_EQUIPE").AsString());
      for (Membro& m : membros)
        if (papel == m.equipe) {
          m.edCodigo->SetText(cdsAux.FieldByName("CD_MEDICO").AsString());
          m.edNome->SetText(cdsAux.FieldByName("MEDICO").AsString());
          m.edCBO->SetText(cdsAux.FieldByName("CD_CBO").AsString());
        }
      cdsAux.Delete();
    }
  }
  btnCancelar->SetEnabled(false);
  btnSalvar->SetFocus();
}

void TfrmEquipe::Validar_Profissional(web::Edit& Codigo, web::Edit& Nome, web::Edit& CBO) {
  const std::string codigo = Trim(Codigo.Text());
  // An empty code is a valid answer, an unused role, so it clears the name and CBO without a
  // message.
  if (codigo.empty()) {
    Nome.SetText("");
    CBO.SetText("");
    return;
  }
  const std::optional<Profissional> p = LeProfissional(codigo);
  if (!p) {
    MostraMensagem(kNaoEncontrado, 2);
    Nome.SetText("");
    Codigo.SetFocus();
    return;
  }
  Codigo.SetText(p->codigo);
  Nome.SetText(p->nome);
  // Only type P goes on to the specialty search; leaving that search without a choice keeps the
  // CBO already in the field.
  if (p->tipo != "P") return;
  TfrmPesq_Espec_Prof& f = frmPesq_Espec_Prof();
  f.vProfissional = p->codigo;
  if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty())
    CBO.SetText(f.cdsPesquisa.FieldByName("CD_CBO").AsString());
}

bool TfrmEquipe::ProfissionalExiste(Membro& m) {
  // A hidden row may still hold a code from the last team, so it passes unchecked, as does an
  // empty one.
  if (!m.linha->Visible() || Trim(m.edCodigo->Text()).empty()) return true;
  if (LeProfissional(Trim(m.edCodigo->Text()))) return true;
  MostraMensagem(kNaoEncontrado, 2);
  m.edNome->SetText("");
  m.edCodigo->SetFocus();
  return false;
}

void TfrmEquipe::btnSalvarClick() {
  for (Membro& m : membros)
    if (!ProfissionalExiste(m)) return;
  const std::string competencia = Trim(edCMPT->Text());
  // The mask can leave a lone slash in an untouched field, which counts as empty: the competence
  // is optional.
  if (!competencia.empty() && competencia != "/" && !aih::InicioMesApresentacao(competencia)) {
    MostraMensagem("Competência inválida!", 2);
    edCMPT->SetFocus();
    return;
  }
  SetModalResult(web::mrOk);
}

}  // namespace orv
