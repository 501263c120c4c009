/*
 * Splits one typed launch of a procedure into a launch per member of the medical team. LancaEquipe
 * copies the typed launch into dmOvlu().cdsContaAux, cancels it in its own dataset and shows the
 * dialog; OK checks the codes, then GeraLancamentosEquipe appends a launch to the account form's
 * cdsContaLan for each row with a code. cdsContaAux is the template for both the dialog's header
 * and the new launches, so it must stay open until the last member is written. The lookups share
 * dm().cdsGet_Data, so each copies its values out and closes it before another read.
 */
#include "insurer/f_fatura_convenio_prof.h"

#include <algorithm>
#include <optional>

#include "insurer/f_fatura_convenio.h"
#include "insurer/u_valoracao.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_medico_convenio.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/data/field_values.h"
#include "platform/web/session.h"
#include "shell/u_dm_principal.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "tables/f_pesq_profissional.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::Variant;

constexpr const char* kNaoEncontrado = "Profissional não encontrado!";
constexpr const char* kSemCirurgiao = "Informe o profissional/prestador que realizou o procedimento!";
// Codes whose third and fourth rows are the room and first-consultation paediatricians.
constexpr const char* kPediatria = "-00030015-00030031";

struct DadosProfissional {
  Variant codigo, nome, cpf;
};

// The professional `codigo` (TCadmedico index 2, the code as text); nullopt when there is none.
std::optional<DadosProfissional> BuscaProfissional(const std::string& codigo) {
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, TCadmedico::Classe().Get_SQL(kSGBD, 2), {{"CD_MEDICO", Variant(codigo)}});
  std::optional<DadosProfissional> p;
  if (!d.cdsGet_Data.IsEmpty())
    p = DadosProfissional{d.cdsGet_Data.FieldByName("CD_MEDICO").Value(), d.cdsGet_Data.FieldByName("NOME").Value(),
                     d.cdsGet_Data.FieldByName("CPF").Value()};
  Tdm::FechaLeitor(d.cdsGet_Data);
  return p;
}

// The fee flag of the professional's accreditation row with the insurer; nullopt without a row.
std::optional<Variant> Credenciamento(const std::string& codigo, const TClientDataSet& convenio) {
  // Without an insurer row there is no CD_CONVENIO to look up, and the professional counts as not
  // accredited. An accreditation row whose flag is null still gives a value, a null Variant, which
  // the caller can tell from having no row.
  if (!convenio.Active() || convenio.IsEmpty()) return std::nullopt;
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, TMedico_convenio::Classe().Get_SQL(kSGBD, 3),
               {{"CD_MEDICO", Variant(codigo)}, {"CD_CONVENIO", convenio.FieldByName("CD_CONVENIO").Value()}});
  std::optional<Variant> flag;
  if (!d.cdsGet_Data.IsEmpty()) flag = d.cdsGet_Data.FieldByName("FLG_HONORARIO").Value();
  Tdm::FechaLeitor(d.cdsGet_Data);
  return flag;
}

// CH of the AMB anaesthetic size class `porte`; nullopt without its row.
std::optional<Variant> ChPorteAnestesico(int64_t porte) {
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, "SELECT QTD_CH FROM PORTE_AMB WHERE CD_PORTE_AMB = :CD_PORTE_AMB",
               {{"CD_PORTE_AMB", Variant(porte)}});
  // A row with a null QTD_CH counts as found, so the caller writes that null instead of falling
  // back to the procedure's CH.
  std::optional<Variant> ch;
  if (!d.cdsGet_Data.IsEmpty()) ch = d.cdsGet_Data.FieldByName("QTD_CH").Value();
  Tdm::FechaLeitor(d.cdsGet_Data);
  return ch;
}

}  // namespace

TfrmFatura_Convenio_Prof& frmFatura_Convenio_Prof() {
  return web::Session::Current().Single<TfrmFatura_Convenio_Prof>();
}

TfrmFatura_Convenio_Prof::TfrmFatura_Convenio_Prof() : web::Form("frmFatura_Convenio_Prof") {
  SetCaption(".: Equipe Médica");
  auto* procedimento = Add<web::Panel>("pnProcedimento", web::Panel::Direction::kRow);
  auto leitura = [&](const char* nome, const char* rotulo) {
    auto* e = procedimento->Add<web::Edit>(nome);
    if (*rotulo) e->SetFieldLabel(rotulo);
    e->SetReadOnly(true);
    return e;
  };
  edCD_PROCED = leitura("edCD_PROCED", "Procedimento");
  edDE_PROCED = leitura("edDE_PROCED", "");
  edQTD_CH = leitura("edQTD_CH", "CH");
  edNROAUX = leitura("edNROAUX", "Nro. Auxiliares");
  edPORTEANEST = leitura("edPORTEANEST", "Porte Anestésico");

  struct Linha {
    const char* nome;
    const char* rotulo;
    const char* grau;
    int percentual;
  };
  // The order is fixed: UniFormShow and EquipeValida address the surgeon as 0, the anaesthetist as
  // 1 and the assistants as 2 to 5. The table needs a row for every element of membros, since the
  // loop below indexes it by the same i.
  static const Linha kLinhas[] = {
      {"Cirurgiao", "Cirurgião:", "00", 100},   {"Anestesista", "Anestesísta:", "06", 100},
      {"Auxiliar1", "1º Auxiliar:", "01", 30}, {"Auxiliar2", "2º Auxiliar:", "02", 20},
      {"Auxiliar3", "3º Auxiliar:", "03", 20}, {"Auxiliar4", "4º Auxiliar:", "04", 20},
  };
  auto* equipe = Add<web::Panel>("pnEquipe");
  for (size_t i = 0; i < membros.size(); ++i) {
    const Linha& l = kLinhas[i];
    const std::string nome = l.nome;
    auto* linha = equipe->Add<web::Panel>("pn" + nome, web::Panel::Direction::kRow);
    // The handlers below capture this element by reference, so membros must not be resized or
    // moved once they are set.
    Membro& m = membros[i];
    m.rotulo = linha->Add<web::Label>("lb" + nome, l.rotulo);
    m.edCodigo = linha->Add<web::Edit>("edCodigo" + nome);
    m.edCodigo->SetMaxLength(7);
    m.edNome = linha->Add<web::Edit>("edNome" + nome);
    m.edNome->SetReadOnly(true);
    m.btnProfissional = linha->Add<web::Button>("btnProfissional" + nome, "...");
    m.edGrau = linha->Add<web::Edit>("edGrau" + nome);
    m.edGrau->SetFieldLabel("Grau Particip.");
    m.edGrau->SetMaxLength(2);
    m.btnGrau = linha->Add<web::Button>("btnGrau" + nome, "...");
    m.grau = l.grau;
    m.percentual = l.percentual;
    // Leaving an emptied code clears the old name without a message; a typed code is looked up at
    // once, and EquipeValida looks it up again on OK.
    m.edCodigo->OnExit = [this, &m] {
      if (Trim(m.edCodigo->Text()).empty())
        m.edNome->SetText("");
      else
        LeProfissional(m);
    };
    m.btnProfissional->OnClick = [&m] {
      TfrmPesq_Profissional& f = frmPesq_Profissional();
      // Closing the search without a choice, or with an empty result, leaves the row's code and
      // name as they were.
      if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return;
      m.edCodigo->SetText(f.cdsPesquisa.FieldByName("CD_MEDICO").AsString());
      m.edNome->SetText(f.cdsPesquisa.FieldByName("NOME").AsString());
    };
    m.btnGrau->OnClick = [&m] {
      PesquisaEdit("Grau Particip.", "TISS_GRAU_PARTICIPACAO", "CD_GRAU_PARTICIPACAO", "DE_GRAU_PARTICIPACAO", *m.edGrau);
    };
  }

  auto* barra = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnOK = barra->Add<web::Button>("btnOKEquipe", "OK");
  btnCancelar = barra->Add<web::Button>("btnCancelarEquipe", "Cancelar");
  btnOK->OnClick = [this] { btnOKClick(); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  OnShow = [this] { UniFormShow(); };
}

void TfrmFatura_Convenio_Prof::UniFormShow() {
  // The header fields are filled from the template launch; a closed or empty set, or a field it
  // lacks, gives blank text.
  const TClientDataSet& aux = dmOvlu().cdsContaAux;
  const bool linha = aux.Active() && !aux.IsEmpty();
  auto texto = [&](const char* campo) {
    const data::TField* f = linha ? aux.FindField(campo) : nullptr;
    return f ? f->AsString() : std::string();
  };
  edCD_PROCED->SetText(texto("CD_PROCED"));
  edDE_PROCED->SetText(texto("DE_PROCED"));
  edQTD_CH->SetText(texto("QTD_CH"));
  edNROAUX->SetText(texto("NROAUX"));
  edPORTEANEST->SetText(texto("PORTEANEST"));
  // Clears what an earlier showing left behind, degrees typed over the defaults included.
  for (Membro& m : membros) {
    m.edCodigo->SetText("");
    m.edNome->SetText("");
    m.edGrau->SetText(m.grau);
  }
  const Decimal auxiliares = linha ? data::FieldDecimal(aux, "NROAUX") : Decimal();
  membros[0].rotulo->SetBold(true);
  membros[1].rotulo->SetBold((linha ? data::FieldDecimal(aux, "PORTEANEST") : Decimal()).Sign() >= 0);
  // Bold marks the assistants the procedure calls for. With NROAUX 2, the tests 2 > 0 and 2 > 1
  // mark the first and second, while 2 > 2 and 2 > 3 leave the third and fourth plain.
  for (int i = 0; i < 4; ++i) membros[2 + i].rotulo->SetBold(auxiliares > Decimal::FromInt(i));
  const std::string codigo = texto("CD_PROCED");
  // The empty code is ruled out first because find locates an empty string at position 0, which
  // would turn every blank procedure into a paediatric one.
  const bool pediatria = !codigo.empty() && std::string_view(kPediatria).find(codigo) != std::string_view::npos;
  // Just the captions change: the two rows keep degrees 03 and 04 and their 20 percent. They are
  // set in both cases so that the paediatric captions do not linger at the next showing.
  membros[4].rotulo->SetCaption(pediatria ? "Ped. Sala:" : "3º Auxiliar:");
  membros[5].rotulo->SetCaption(pediatria ? "Ped. 1ª Cons.:" : "4º Auxiliar:");
  if (pediatria)
    for (int i : {4, 5}) membros[i].rotulo->SetBold(true);
  membros[0].edCodigo->SetFocus();
}

bool TfrmFatura_Convenio_Prof::LeProfissional(Membro& m) {
  const std::optional<DadosProfissional> p = BuscaProfissional(Trim(m.edCodigo->Text()));
  if (!p) {
    MostraMensagem(kNaoEncontrado, 2);
    m.edNome->SetText("");
    m.edCodigo->SetFocus();
    return false;
  }
  // The code is written back as the table holds it, so the launches receive the stored form rather
  // than the typed one.
  m.edCodigo->SetText(p->codigo.AsString());
  m.edNome->SetText(p->nome.AsString());
  return true;
}

// Runs over the whole team before any launch is written, so a missing surgeon or an unknown code
// keeps the dialog open with nothing added to the account. Rows without a code are skipped, except
// the surgeon's.
bool TfrmFatura_Convenio_Prof::EquipeValida() {
  if (Trim(membros[0].edCodigo->Text()).empty()) {
    MostraMensagem(kSemCirurgiao, 2);
    membros[0].edCodigo->SetFocus();
    return false;
  }
  for (Membro& m : membros)
    if (!Trim(m.edCodigo->Text()).empty() && !LeProfissional(m)) return false;
  return true;
}

void TfrmFatura_Convenio_Prof::btnOKClick() {
  if (!EquipeValida()) return;
  // The dialog closes also when a launch's post is refused: the launches after it are not written.
  SetModalResult(web::mrOk);
  for (const Membro& m : membros) {
    const std::string codigo = Trim(m.edCodigo->Text());
    if (!codigo.empty()) GeraLancamentosEquipe(codigo, Trim(m.edGrau->Text()), m.percentual);
  }
  // Closed after the loop, since every GeraLancamentosEquipe call reads the template from it. If a
  // post aborts, this line is not reached and the guard in LancaEquipe closes the set.
  dmOvlu().cdsContaAux.Close();
}

void TfrmFatura_Convenio_Prof::GeraLancamentosEquipe(const std::string& Profissional, const std::string& Grau,
                                                     int Percentual) {
  // Builds one member's launch in layers: the template's values, then the member's degree, code,
  // name and accreditation, then the CH quantity, and last the CH value. The later steps overwrite
  // what the copy brought, so their order matters.
  TfrmLancar_Conta& conta = frmLancar_Conta();
  TClientDataSet& lan = conta.cdsContaLan;
  TClientDataSet& aux = dmOvlu().cdsContaAux;
  const std::optional<DadosProfissional> medico = BuscaProfissional(Profissional);
  const std::optional<Variant> credenciado = Credenciamento(Profissional, conta.cdsConv);
  lan.Append();
  for (const char* c : {"ID_PROCED", "CD_PROCED"}) lan.FieldByName(c).SetValue(aux.FieldByName(c).Value());
  for (size_t i = 0; i < lan.FieldCount(); ++i) {
    data::TField& f = lan.Fields(i);
    // CD_ITEM is left out so the launch keeps the item number given on append instead of repeating
    // the template's. Fields the template lacks keep their defaults, and QTD_REAL becomes 1
    // whatever quantity was typed.
    if (f.ReadOnly || f.Kind == data::FieldKind::Aggregate || f.FieldName == "CD_ITEM") continue;
    if (f.FieldName == "CD_GRAU_PARTICIPACAO")
      f.SetAsString(Grau);
    else if (f.FieldName == "CD_MEDICO")
      f.SetAsString(Profissional);
    else if (f.FieldName == "QTD_REAL")
      f.SetAsDecimal(Decimal::FromInt(1));
    else if (const data::TField* origem = aux.FindField(f.FieldName))
      f.SetValue(origem->Value());
  }
  // The member's own name and accreditation, not those of the launch that was entered.
  auto define = [&](const char* campo, const Variant& v) {
    if (data::TField* f = lan.FindField(campo)) f->SetValue(v);
  };
  if (medico) {
    define("MEDICO", medico->nome);
    define("MEDICO_CPF", medico->cpf);
  }
  // Null is written when there is no accreditation, or the flag copied from the typed launch would
  // stay on this member.
  define("CREDENCIADO", credenciado ? *credenciado : Variant::Null());
  // Assigned also when it keeps the copied value: the unit value is worked out again with this degree.
  data::TField& qtd_ch = lan.FieldByName("QTD_CH");
  const data::TField& ch = aux.FieldByName("QTD_CH");
  std::optional<Variant> anestesico;
  // The degree typed decides, not the row: any member given 06 takes the CH of the anaesthetic
  // size class, with PORTEANEST cut to a whole number, and the anaesthetist's row under another
  // degree goes by its percentage. Without a row for the class, 06 takes the procedure's full CH.
  if (Grau == "06") anestesico = ChPorteAnestesico(data::FieldDecimal(aux, "PORTEANEST").Truncated());
  if (anestesico)
    qtd_ch.SetValue(*anestesico);
  else if (Grau == "06")
    qtd_ch.SetValue(ch.Value());
  else
    qtd_ch.SetAsDecimal(valoracao::ChDaEquipe(ch.IsNull() ? valoracao::Valor() : valoracao::Valor(ch.AsDecimal()),
                                              Percentual));
  data::TField& valor_ch = lan.FieldByName("VALOR_CH");
  // Having an accreditation row is what counts here, whatever its flag holds, and it brings the
  // insurer's VALOR_COE_P. When neither this member nor the typed launch is accredited, the copied
  // VALOR_CH stays.
  if (credenciado) {
    valor_ch.SetValue(conta.cdsConv.FieldByName("VALOR_COE_P").Value());
  } else if (const data::TField* cred = aux.FindField("CREDENCIADO"); cred && !Trim(cred->AsString()).empty()) {
    // The launch typed was an accredited professional's: this member takes the procedure's own CH value.
    if (const auto grupo = conta.ChDoGrupo(aux)) {
      // Two levels of optional: no outer value means no coefficient applies and the field is left
      // alone, while an outer value that is empty inside means the coefficient itself is null, so
      // the field is cleared.
      if (*grupo) valor_ch.SetAsDecimal(**grupo);
      else valor_ch.Clear();
    }
  }
  // The insurer's exception for the procedure wins over the accreditation for every member, as for a typed launch.
  if (const auto excecao = conta.ChDaExcecao(aux.FieldByName("ID_PROCED").AsLargeInt())) {
    if (*excecao) valor_ch.SetAsDecimal(**excecao);
    else valor_ch.Clear();
  }
  lan.Post();
}

void LancaEquipe(TClientDataSet& Lancamento) {
  // Either figure is enough to open the dialog: NROAUX 0 with PORTEANEST 3 goes on, while 0 and 0
  // returns and leaves the typed launch untouched.
  if (data::FieldDecimal(Lancamento, "NROAUX") < Decimal::FromInt(1) &&
      data::FieldDecimal(Lancamento, "PORTEANEST") < Decimal::FromInt(1))
    return;
  TClientDataSet& aux = dmOvlu().cdsContaAux;
  // Every valuation rule but the unit value waits while it is open: it never stays open.
  struct Fecha {
    TClientDataSet& ds;
    ~Fecha() { ds.Close(); }
  } fecha{aux};
  Tdm& d = dm();
  d.cdsGet_Data.Close();
  d.cdsGet_Data.CommandText = TContas_lanctos::Classe().Get_SQL(kSGBD, 1);
  // Emptied so that parameters of an earlier read through the shared dataset do not go along with
  // this query.
  d.cdsGet_Data.Params.clear();
  d.OpenSetDataTo(d.cdsGet_Data, aux);
  Tdm::FechaLeitor(d.cdsGet_Data);
  try {
    aux.Append();
    for (size_t i = 0; i < aux.FieldCount(); ++i) {
      data::TField& f = aux.Fields(i);
      if (f.ReadOnly || f.Kind == data::FieldKind::Aggregate || f.FieldName == "CD_ITEM") continue;
      if (const data::TField* origem = Lancamento.FindField(f.FieldName)) f.SetValue(origem->Value());
    }
    aux.Post();
  } catch (const data::EAbort&) {
    // The account's header checks refused it and said why.
    return;
  }
  // Must follow the copy, as it discards the typed values. From here the launch lives on in the
  // template alone, so cancelling the dialog adds no launch for it.
  Lancamento.Cancel();
  frmFatura_Convenio_Prof().ShowModal();
}

}  // namespace orv
