/*
 * Merges two records of one patient: the origin is deleted, and the destination is kept and takes
 * over the origin's references. Leaving or searching the boxes edDe and edPara loads the origin
 * into cdsDe, for display, and the destination into cdsPaciente, which can be edited.
 * btnConfirmarClick checks the numbers, the permission and the user's answer before calling
 * Unifica. That method posts the typed edits, then works inside one transaction on the main
 * connection and one on the picture connection. References are moved before the origin is deleted,
 * and a failure inside the transactions brings the screen's record back.
 */
#include "patients/f_unifica_pacientes.h"

#include <map>
#include <optional>

#include "model/u_classe_cadsocial.h"
#include "patients/f_paciente.h"
#include "patients/f_pesquisa_paciente.h"
#include "patients/u_unifica_pacientes.h"
#include "platform/base/text.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_dataset_geral.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"

namespace orv {

namespace {

// nome is the column name in both datasets and also part of the control names: "CPF" gives
// dbeDe_CPF on the origin side and dbeCPF on the kept side.
struct Campo {
  const char* nome;
  const char* rotulo;
};

// The fields shown of both records, in order.
const Campo kCampos[] = {
    {"NOME", "Nome"},         {"NCARTAO", "Nº Cartão SUS"},  {"DATANASCIMENTO", "Nascimento"},
    {"PAI", "Nome do Pai"},   {"MAE", "Nome da Mãe"},        {"RG", "R.G."},
    {"CPF", "CPF"},           {"ENDERECO", "Logradouro"},    {"NUMERO", "Número"},
    {"SEGMENTO", "Segmento"}, {"AREA", "Área"},              {"MICROAREA", "Microárea"},
    {"FAMILIA", "Família"},   {"BAIRRO", "Bairro"},          {"CEP", "CEP"},
    {"FONE", "Telefone Residencial"}, {"FONE2", "Comercial/Celular/Contato"}, {"MUNICIPIO", "Município"},
    {"UF", "UF"},             {"USOMUN", "Uso Municipal"},   {"ESUS_APELIDO", "Nome Social"},
};

// The kept record's fields that take the origin's value when empty, in this order.
const char* const kCopiados[] = {"NCARTAO",  "CPF",          "RG",          "SEGMENTO", "AREA",
                                 "MICROAREA", "FAMILIA",     "CD_RACA",     "ESTADO_CIVIL", "DTEMRG",
                                 "UFRG",     "CD_TIPOIDENT", "MUNNASCTO",   "TIPOCERTIDAO", "NCERTIDAO",
                                 "LIVRO",    "FOLHA",        "TERMO",       "DTEMCERTIDAO"};

constexpr const char* kInvalido = "Nº de matrícula/prontuário inválido!";
// Maximum of the progress bar; the avanca step in Unifica adds one at a time.
constexpr int kPassosProgresso = 40;

// Blank or non-numeric text, or a number outside the range of int, gives no key. Surrounding
// spaces and leading zeros do not matter: " 012 " gives 12.
std::optional<int64_t> Chave(const std::string& texto) {
  std::optional<int> n = TryStrToInt(Trim(texto));
  if (!n) return std::nullopt;
  return *n;
}

// The patient row of `chave` through the shared reader `leitor`.
void LePaciente(Tdm& d, data::TClientDataSet& leitor, int64_t chave, data::TClientDataSet& destino) {
  // Command and parameters of the reader are overwritten, so a caller must not expect an earlier
  // query to survive in it.
  leitor.CommandText = TCadsocial::Classe().Get_SQL(kSGBD, 2);
  leitor.Params = {{"NMATRICULA", data::Variant(chave)}};
  d.OpenSetDataTo(leitor, destino);
  leitor.Params.clear();
}

// Lets Unifica synchronize the page while it is still working; without a current session it does
// nothing.
void Sincroniza() {
  if (web::Session* s = web::Session::CurrentOrNull()) s->Synchronize();
}

}  // namespace

TfrmUnifica_Pacientes::TfrmUnifica_Pacientes() : web::Form("frmUnifica_Pacientes") {
  SetCaption(".: Unificando Pacientes Duplicados ::..");
  SetWidth(900);
  Tdm& d = dm();
  TDataset_geral::Atribui(d, cdsPaciente);
  // The record form's rules: one table, one set of checks.
  cdsPaciente.AfterOpen = [](data::TClientDataSet& p) { Tdm::AplicaRegrasDeCampo(p, "cdsPaciente"); };

  // Builds one side's titled panel with its number row. The edit and the search button are handed
  // back through the reference parameters, which is how the form's four members get their values.
  auto lado = [&](const char* nome, const char* titulo, web::Edit*& caixa, const char* nome_caixa,
                  web::Button*& busca, const char* nome_busca) {
    auto* painel = Add<web::Panel>(nome, web::Panel::Direction::kColumn);
    painel->SetTitle(titulo);
    auto* chave = painel->Add<web::Panel>(std::string(nome) + "Chave", web::Panel::Direction::kRow);
    caixa = chave->Add<web::Edit>(nome_caixa);
    caixa->SetFieldLabel("Matrícula/Prontuário:");
    busca = chave->Add<web::Button>(nome_busca, "");
    busca->SetHint("Localizar paciente");
    return painel;
  };
  web::Panel* pnDe = lado("pnDe", " ..:: ORIGEM - Registro que será excluído do sistema...", edDe, "edDe",
                          btnBusca_Paciente_Origem, "btnBusca_Paciente_Origem");
  btnAlternar = Add<web::Button>("btnAlternar", "");
  btnAlternar->SetHint("Alternar Origem/Destino");
  web::Panel* pnPara = lado("pnPara", " ..:: DESTINO - Registro que será mantido...", edPara, "edPara",
                            btnBusca_Paciente_Destino, "btnBusca_Paciente_Destino");

  auto* camposDe = pnDe->Add<web::Panel>("pnCamposDe", web::Panel::Direction::kColumn);
  // The origin side is bound to cdsDe and fully read-only, since that record is going to be
  // deleted.
  for (const Campo& c : kCampos) {
    auto* e = camposDe->Add<web::DBEdit>(std::string("dbeDe_") + c.nome);
    e->SetFieldLabel(c.rotulo);
    e->SetReadOnly(true);
    e->SetField(web::DataField(cdsDe, c.nome));
  }

  // The kept record: codes editable, their descriptions read-only.
  auto* camposPara = pnPara->Add<web::Panel>("pnCamposPara", web::Panel::Direction::kColumn);
  auto linha = [&](const char* campo, const char* rotulo, bool so_leitura) {
    web::DBEdit* e = camposPara->Add<web::DBEdit>(std::string("dbe") + campo);
    e->SetFieldLabel(rotulo);
    e->SetReadOnly(so_leitura);
    e->SetField(web::DataField(cdsPaciente, campo));
    return e;
  };
  // Local to the constructor despite its trailing underscore. It lets the handlers wired further
  // down find the code boxes by column name; they keep the pointers, not the map.
  std::map<std::string, web::DBEdit*> codigos_;
  // The code box is editable and followed by its search button; its description is a separate
  // read-only field added afterwards.
  auto codigo = [&](const char* campo, const char* rotulo, web::Button*& busca, const char* nome_busca) {
    codigos_[campo] = linha(campo, rotulo, false);
    busca = camposPara->Add<web::Button>(nome_busca, "");
  };
  for (const Campo& c : kCampos) {
    const std::string nome = c.nome;
    // The birth date needs a date control, so it is built here and skips the plain edit below.
    if (nome == "DATANASCIMENTO") {
      auto* data = camposPara->Add<web::DBDateEdit>("dbeDATANASCIMENTO");
      data->SetFieldLabel(c.rotulo);
      data->SetField(web::DataField(cdsPaciente, c.nome));
      continue;
    }
    // The code goes in front of its description: on reaching ENDERECO the loop first adds
    // CD_LOGRADOURO with its button, then the read-only street name.
    if (nome == "ENDERECO") codigo("CD_LOGRADOURO", "Cód. Logradouro", btnBusca_Logradouro, "btnBusca_Logradouro");
    if (nome == "BAIRRO") codigo("CD_BAIRRO", "Cód. Bairro", btnBusca_Bairro, "btnBusca_Bairro");
    if (nome == "MUNICIPIO") codigo("CD_MUNICIPIO", "Cód. Município", btnBusca_Municipio, "btnBusca_Municipio");
    // UF is read-only as well but has no code of its own; the municipality search covers
    // "MUNICIPIO, UF".
    const bool descricao = nome == "ENDERECO" || nome == "BAIRRO" || nome == "MUNICIPIO" || nome == "UF";
    web::DBEdit* e = linha(c.nome, c.rotulo, descricao);
    if (nome == "SEGMENTO") dbeSEGMENTO = e;
    if (nome == "AREA") dbeAREA = e;
    if (nome == "MICROAREA") dbeMICROAREA = e;
    if (nome == "FAMILIA") dbeFAMILIA = e;
  }

  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  lbAguarde = rodape->Add<web::Label>("lbAguarde", "Aguarde...");
  Gauge1 = rodape->Add<web::ProgressBar>("Gauge1");
  Gauge1->SetMax(kPassosProgresso);
  // Hides the progress controls at the start; both must already exist at this point.
  Aguarde(false);
  btnConfirmar = rodape->Add<web::Button>("btnConfirmar", "Confirmar");
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");

  edDe->OnExit = [this] { edDeExit(); };
  edPara->OnExit = [this] { edParaExit(); };
  btnBusca_Paciente_Origem->OnClick = [this] { BuscaPaciente(*edDe, true); };
  btnBusca_Paciente_Destino->OnClick = [this] { BuscaPaciente(*edPara, false); };
  btnAlternar->OnClick = [this] { btnAlternarClick(); };
  struct Picker {
    web::Button* botao;
    const char* descricao;
    const char* tabela;
    const char* campo;
    const char* nome;
  };
  // Must be set before a picker or exit handler runs, as RegraLogradouro and the comparison in the
  // pickers use it.
  dbeCD_LOGRADOURO = codigos_.at("CD_LOGRADOURO");
  for (const Picker& p : {Picker{btnBusca_Bairro, "Bairros", "REGIAO", "CD_BAIRRO", "DESCRICAO"},
                          Picker{btnBusca_Logradouro, "Logradouros", "RUAS", "CD_LOGRADOURO", "NOME"},
                          Picker{btnBusca_Municipio, "Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO, UF"}}) {
    web::DBEdit* caixa = codigos_.at(p.campo);
    // caixa and p are captured by value because the list being looped over is gone once the
    // constructor goes on.
    p.botao->OnClick = [this, caixa, p] {
      // With no kept record loaded there is no field to receive the chosen code.
      if (!cdsPaciente.Active()) return;
      caixa->SetFocus();
      PesquisaCampoSimples(p.descricao, p.tabela, p.campo, p.nome, cdsPaciente.FieldByName(p.campo));
      // The street is the one code here with a follow-up rule, which also runs when the user
      // leaves the box by hand.
      if (caixa == dbeCD_LOGRADOURO) RegraLogradouro();
    };
  }
  dbeCD_LOGRADOURO->OnExit = [this] { RegraLogradouro(); };
  struct Parte {
    web::DBEdit* caixa;
    const char* campo;
    int digitos;
  };
  // The last number is the width to which Territorio pads the code with zeros: 2 for segment and
  // microarea, 4 for area and family.
  for (const Parte& p : {Parte{dbeSEGMENTO, "SEGMENTO", 2}, Parte{dbeAREA, "AREA", 4}, Parte{dbeMICROAREA, "MICROAREA", 2},
                         Parte{dbeFAMILIA, "FAMILIA", 4}})
    p.caixa->OnExit = [this, p] { Territorio(*p.caixa, p.campo, p.digitos); };
  btnConfirmar->OnClick = [this] { btnConfirmarClick(); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  // Escape presses "Cancelar".
  SetShortcuts({"Escape"});
  OnShortcut = [this](const std::string&) { btnCancelar->OnClick(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { cdsPaciente.Close(); };
}

TfrmUnifica_Pacientes::~TfrmUnifica_Pacientes() = default;

// The gauge returns to 0 on showing and on hiding, so a new run does not start from the previous
// position.
void TfrmUnifica_Pacientes::Aguarde(bool mostrar) {
  lbAguarde->SetVisible(mostrar);
  Gauge1->SetVisible(mostrar);
  Gauge1->SetPosition(0);
}

// Supports boxes that already hold numbers when the form opens: the records are loaded and the
// focus moves to the next step. Text that is not a number is skipped without a message, unlike in
// LeCaixa.
void TfrmUnifica_Pacientes::UniFormShow() {
  Tdm& d = dm();
  cdsPaciente.Close();
  if (!Trim(edDe->Text()).empty()) {
    if (std::optional<int64_t> k = Chave(edDe->Text())) LePaciente(d, d.cdsGet_Data, *k, cdsDe);
    edPara->SetFocus();
  }
  if (!Trim(edPara->Text()).empty()) {
    if (std::optional<int64_t> k = Chave(edPara->Text())) LePaciente(d, d.cdsGet_Data, *k, cdsPaciente);
    btnConfirmar->SetFocus();
  }
}

// Reads into a separate dataset, so a wrong number leaves the record on screen untouched. On
// failure the user gets a message and the focus returns to the box; true means that lido holds at
// least one row.
bool TfrmUnifica_Pacientes::LeCaixa(web::Edit& caixa, data::TClientDataSet& leitor, const char* inexistente,
                                    data::TClientDataSet& lido) {
  std::optional<int64_t> k = Chave(caixa.Text());
  if (!k) {
    MostraMensagem(kInvalido, 2);
    caixa.SetFocus();
    return false;
  }
  LePaciente(dm(), leitor, *k, lido);
  if (!lido.IsEmpty()) return true;
  MostraMensagem(inexistente, 1);
  caixa.SetFocus();
  return false;
}

void TfrmUnifica_Pacientes::edDeExit() {
  // An empty box is accepted in silence, so the user can move through the form before filling it
  // in.
  if (Trim(edDe->Text()).empty()) return;
  data::TClientDataSet lido;
  if (LeCaixa(*edDe, dm().cdsGet_Values, "Não existe paciente com esta matrícula!", lido)) cdsDe.SetData(lido.Data());
}

void TfrmUnifica_Pacientes::edParaExit() {
  if (Trim(edPara->Text()).empty()) return;
  Tdm& d = dm();
  data::TClientDataSet lido;
  if (!LeCaixa(*edPara, d.cdsGet_Data, "Não existe paciente com esta matrícula!!", lido)) return;
  // The first read only proves that the patient exists. The second loads cdsPaciente itself, using
  // the number found in the row, and Edit then opens it for corrections that Unifica will post.
  LePaciente(d, d.cdsGet_Data, lido.FieldByName("NMATRICULA").AsLargeInt(), cdsPaciente);
  cdsPaciente.Edit();
}

void TfrmUnifica_Pacientes::BuscaPaciente(web::Edit& caixa, bool origem) {
  caixa.SetFocus();
  TfrmPesq_Paciente& f = frmPesq_Paciente();
  // The search serves only to pick a patient here, so the buttons for other tasks are hidden.
  for (web::Button* b : {f.btnNovo, f.btnNovoFlutuante, f.btnFichaCadastral, f.btnTrocarProntuario})
    b->SetVisible(false);
  if (f.ShowModal() == web::mrOk) {
    // With an empty list the box keeps its text, and the exit handler below then works on that
    // text.
    if (f.cdsLista.Active() && !f.cdsLista.IsEmpty()) caixa.SetText(f.cdsLista.FieldByName("NMATRICULA").AsString());
    origem ? edDeExit() : edParaExit();
  }
  // The focus moves on even when the search was cancelled.
  if (origem) edPara->SetFocus();
  else btnConfirmar->SetFocus();
}

// Swaps the two roles, and with them which record will be deleted: 10 and 25 become 25 and 10.
// Both boxes must be filled first.
void TfrmUnifica_Pacientes::btnAlternarClick() {
  if (Trim(edDe->Text()).empty()) {
    MostraMensagem("Informe o prontuário de origem antes de alternar!", 2);
    edDe->SetFocus();
    return;
  }
  if (Trim(edPara->Text()).empty()) {
    MostraMensagem("Informe o prontuário de destino antes de alternar!", 2);
    edPara->SetFocus();
    return;
  }
  const std::string de = edDe->Text();
  edDe->SetText(edPara->Text());
  edPara->SetText(de);
  // Both sides are read again through the exit handlers, so the fields shown follow the swapped
  // numbers.
  edDeExit();
  edParaExit();
}

void TfrmUnifica_Pacientes::RegraLogradouro() {
  // In browse state nothing has been changed, so the rule is not applied.
  if (!cdsPaciente.Active() || cdsPaciente.State() == data::dsBrowse) return;
  if (!AplicaLogradouroPaciente(cdsPaciente)) dbeCD_LOGRADOURO->SetFocus();
}

// Normalizes a territory code in the record to a fixed width: with 4 digits "7" becomes "0007",
// and with 2 digits "007" becomes "07". An empty code is left alone.
void TfrmUnifica_Pacientes::Territorio(web::DBEdit& caixa, const char* campo, int digitos) {
  if (!cdsPaciente.Active()) return;
  data::TField& f = cdsPaciente.FieldByName(campo);
  const std::string texto = Trim(f.AsString());
  if (texto.empty()) return;
  std::optional<int> n = TryStrToInt(texto);
  // The dataset has to be in edit state before the field can be cleared or rewritten, and both
  // outcomes below need that.
  if (cdsPaciente.State() == data::dsBrowse) cdsPaciente.Edit();
  if (!n || *n < 0) {
    MostraMensagem("Código inválido", 2);
    f.Clear();
    caixa.SetFocus();
    return;
  }
  std::string s = std::to_string(*n);
  // A number already longer than the width is kept whole: "123" with 2 digits stays "123".
  if (static_cast<int>(s.size()) < digitos) s.insert(0, digitos - s.size(), '0');
  f.SetAsString(s);
}

void TfrmUnifica_Pacientes::btnConfirmarClick() {
  const std::string de = Trim(edDe->Text());
  const std::string para = Trim(edPara->Text());
  if (de.empty()) {
    MostraMensagem("Informe o prontuário de origem!", 2);
    edDe->SetFocus();
    return;
  }
  if (para.empty()) {
    MostraMensagem("Informe o prontuário de destino!", 2);
    edPara->SetFocus();
    return;
  }
  // The numbers are compared as parsed values as well as text, and the check for unreadable ones
  // comes after the check for equal ones.
  const std::optional<int64_t> origem = Chave(de), destino = Chave(para);
  // "12" and "012" are one patient too: merged into itself it would be deleted.
  if (de == para || (origem && destino && *origem == *destino)) {
    MostraMensagem("Os prontuários de origem e destino não podem ser iguais!", 2);
    edDe->SetFocus();
    return;
  }
  if (!origem || !destino) {
    MostraMensagem(kInvalido, 2);
    (origem ? edPara : edDe)->SetFocus();
    return;
  }
  // The search's button read the right when clicked; it may have been taken away since.
  if (!PermissaoAtual("Cad_Troca_Prontuario", "VIS")) return;
  // A declined question skips the merge but still reaches the Tag test below, while a failed merge
  // returns and leaves the form open for correction.
  if (MostraPergunta("Deseja realmente unificar os registros informados?", 3, 3, false) == 6) {
    if (!Unifica(*origem, *destino)) return;
  }
  // With Tag 9 the form closes itself once the question has been dealt with.
  if (Tag() == 9) Close();
}

bool TfrmUnifica_Pacientes::Unifica(int64_t origem, int64_t destino) {
  Tdm& d = dm();
  Aguarde(true);
  Sincroniza();
  // Remembered before Post, which ends the edit state, so that restaura can reopen the record for
  // editing.
  const bool editando = cdsPaciente.Active() && cdsPaciente.State() != data::dsBrowse;
  try {
    // The user's own edits go through the record's rules first, before a transaction is opened.
    if (editando) cdsPaciente.Post();
  } catch (const data::EAbort&) {
    // The record's rules refused the edits and showed their message.
    Aguarde(false);
    return false;
  } catch (...) {
    Aguarde(false);
    throw;
  }
  // Snapshot taken after the typed edits are posted and before the merge changes any field. An
  // empty packet means that no record was open.
  const data::TDataPacket guardado = cdsPaciente.Active() ? cdsPaciente.Data() : data::TDataPacket{};
  // A pending edit is cancelled before the snapshot is put back. The record then returns to edit
  // state if the user was editing, so the typed corrections are not lost after a failure.
  auto restaura = [&] {
    if (cdsPaciente.Active() && cdsPaciente.State() != data::dsBrowse) cdsPaciente.Cancel();
    if (guardado.Empty()) cdsPaciente.Close();
    else cdsPaciente.SetData(guardado);
    if (editando && cdsPaciente.Active()) cdsPaciente.Edit();
    Aguarde(false);
  };
  // The save, the references, the chart numbers, the deletes and the pictures are kept together or
  // not at all; the change log follows the commit.
  data::TTransactionScope principal(d.Conexao);
  // The pictures are on another connection and need a transaction of their own, which is why the
  // failure branches below roll back two.
  data::TTransactionScope fotos(d.CnxFoto);
  try {
    // Both records as they are now: a box whose last leave failed may show another patient.
    data::TClientDataSet cdsOrigem;
    LePaciente(d, d.cdsGet_Values, origem, cdsOrigem);
    if (cdsOrigem.IsEmpty()) {
      // The rollback comes before the message, so the transactions are not held open while the
      // user reads it.
      principal.Rollback();
      fotos.Rollback();
      restaura();
      MostraMensagem("Não existe paciente com esta matrícula!", 1);
      edDe->SetFocus();
      return false;
    }
    // The record on screen, with its typed edits, is reused when its number matches and the row
    // still exists in the table. Otherwise it is read afresh, and a row that is gone shows up as
    // an empty dataset below.
    if (!cdsPaciente.Active() || cdsPaciente.FieldByName("NMATRICULA").AsLargeInt() != destino ||
        !d.ExisteLinha(d.cdsGet_Values, "SELECT 1 FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA",
                       {{"NMATRICULA", data::Variant(destino)}}))
      LePaciente(d, d.cdsGet_Data, destino, cdsPaciente);
    if (cdsPaciente.IsEmpty()) {
      principal.Rollback();
      fotos.Rollback();
      restaura();
      MostraMensagem("Não existe paciente com esta matrícula!!", 1);
      edPara->SetFocus();
      return false;
    }

    cdsPaciente.Edit();
    for (const char* campo : kCopiados) {
      data::TField& mantido = cdsPaciente.FieldByName(campo);
      const data::TField& antigo = cdsOrigem.FieldByName(campo);
      // Only gaps are filled. A blank CPF on the kept record takes the origin's, while one already
      // there wins even if the two differ. Spaces alone count as blank, and the value is copied as
      // it is, not as text.
      if (Trim(mantido.AsString()).empty() && !Trim(antigo.AsString()).empty()) mantido.SetValue(antigo.Value());
    }
    cdsPaciente.FieldByName("FLG_REVISAO").SetAsString("*");
    // Leaves the removed record's number on the kept one, with its name in the next field, as a
    // trace of the merge.
    cdsPaciente.FieldByName("NMATRICULA_ANT").SetValue(data::Variant(origem));
    cdsPaciente.FieldByName("NOME_UNIFICOU").SetAsString(cdsOrigem.FieldByName("NOME").AsString());
    cdsPaciente.FieldByName("DT_ALTEROU").SetAsDate(d.Relogio().date);
    try {
      // Triggers the record's rules again, this time on the combined values; a refusal undoes both
      // transactions.
      cdsPaciente.Post();
    } catch (const data::EAbort&) {
      // The record's rules showed their message.
      principal.Rollback();
      fotos.Rollback();
      restaura();
      return false;
    }
    // Nothing is sent when no change is pending; a result other than 0 counts as a failed save.
    if (cdsPaciente.ChangeCount() > 0 && d.GravaDadosNaTransacao({&cdsPaciente}) != 0) {
      principal.Rollback();
      fotos.Rollback();
      restaura();
      return false;
    }

    // One step of progress, passed to ReapontaPaciente and also called once directly after the
    // chart numbers.
    auto avanca = [this] {
      Gauge1->SetPosition(Gauge1->Position() + 1);
      Sincroniza();
    };
    // References must move to the destination before the origin is deleted below; otherwise they
    // would point to a patient who no longer exists.
    ReapontaPaciente(d.Conexao, kPassosUnificacao, origem, destino, avanca);
    UnificaProntuarios(d, origem, destino);
    avanca();
    d.Conexao.ExecuteDirect("DELETE FROM CADSOCIAL WHERE NMATRICULA = :ORIGEM", {{"ORIGEM", data::Variant(origem)}});
    // The same move for the pictures, run on their own connection and within the second
    // transaction.
    ReapontaPaciente(d.CnxFoto, {kPassoFotos}, origem, destino, avanca);
    // Both transactions are confirmed together; if that fails, the screen goes back to the
    // snapshot and the form keeps the two numbers.
    if (!d.ConfirmaGravacao({&principal, &fotos})) {
      restaura();
      return false;
    }
  } catch (const std::exception& e) {
    // Any standard exception from the steps above ends here: both transactions are undone and the
    // screen is restored before the error text is shown.
    principal.Rollback();
    fotos.Rollback();
    restaura();
    MostraMensagemIcone(std::string("Falha ao realizar unificação!\r\rErro: ") + e.what(), 1);
    return false;
  }

  Aguarde(false);
  MostraMensagem("Unificação realizada com sucesso!", 2);
  // Both sides are emptied after success, since the origin's number no longer leads to a patient
  // and the form is ready for another pair.
  cdsDe.Close();
  cdsPaciente.Close();
  edDe->SetText("");
  edPara->SetText("");
  edDe->SetFocus();
  return true;
}

}  // namespace orv
