// The grids of the production launch form: the sheet professional's procedures, the other professionals'
// production rows and the SADT sheet's procedures, with their toolbars, keys, field rules, the defaults
// of a new row, the checks before a row is posted and the pre-launch of a professional's standard
// procedures.
#include <algorithm>
#include <functional>

#include "billing/u_change_orvalune.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_medico_proced.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_producao.h"
#include "outpatient/f_lancar_bpa.h"
#include "outpatient/u_lancamento_comum.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "shell/f_pesquisa_simples.h"
#include "shell/u_change_principal.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_unidade_trabalho.h"
#include "tables/f_especialidades.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::TField;
using data::Variant;
using web::ColumnEditor;

// One grid column: the field shown, its heading, its editor, and whether typing in it is barred.
// The defaults let a two-value entry stand for an editable text column.
struct ColunaLancarBpaGrades {
  const char* campo;
  const char* titulo;
  ColumnEditor editor = ColumnEditor::kText;
  bool leitura = false;
};

const ColunaLancarBpaGrades kColunasProFic[] = {
    {"CD_PROCED", "Procedim."}, {"PROCED", "Descrição do Procedimento", ColumnEditor::kText, true},
    {"CD_CID", "CID"},          {"CD_GRUPOATEND", "Grupo Atend."},
    {"CD_SERVICO", "Srv./"},    {"CD_CLASS", "Class."},
};

// Unlike the other two grids, these rows carry their own professional and speciality, which is why
// the checks and lookups for this grid read them from the row and not from the sheet.
const ColunaLancarBpaGrades kColunasEnf[] = {
    {"CD_MEDICO", "Prof."},
    {"MEDICO", "Nome do Profissional", ColumnEditor::kText, true},
    {"CD_ESPEC", "Espec."},
    {"CD_PROCED", "Procedim."},
    {"PROCED", "Descrição do Procedimento", ColumnEditor::kText, true},
    {"QTD", "Qtde.", ColumnEditor::kNumber},
    {"CD_CID", "CID"},
    {"CD_SERVICO", "Srv./"},
    {"CD_CLASS", "Classif."},
};

const ColunaLancarBpaGrades kColunasSADT[] = {
    {"CD_PROCED", "Procedim."},
    {"PROCED", "Descrição do Procedimento", ColumnEditor::kText, true},
    {"QTD", "Quant.", ColumnEditor::kNumber},
    {"CD_CID", "CID"},
    {"CD_SERVICO", "Srv./"},
    {"CD_CLASS", "Class."},
};

// A toolbar button stands for a key: clicking it passes `tecla` to the grid's key handler, so
// button and keyboard run the same code.
struct Botao {
  const char* nome;
  const char* titulo;
  int tecla;
};

const Botao kBotoesFicha[] = {
    {"Incluir", "[Insert] - Incluir", web::kKeyInsert},  {"Proced", "[F2] - Proced.", web::kKeyF2},
    {"Excluir", "[Delete] - Excluir", web::kKeyDelete},  {"CID", "[F4] - CID", web::kKeyF4},
    {"ServClass", "[F7] - Serv./Classif.", web::kKeyF7},
};
// Added after the common buttons for the grid of other professionals only, as no other grid has a
// professional or speciality to choose.
const Botao kBotoesOutros[] = {
    {"Profissional", "[F8] - Profissional", web::kKeyF8},
    {"Espec", "[F3] - Espec.", web::kKeyF3},
};

void Colunas(web::DBGrid* grid, const ColunaLancarBpaGrades* inicio, const ColunaLancarBpaGrades* fim) {
  grid->SetReadOnly(false);
  grid->SetPaged(false);
  for (const ColunaLancarBpaGrades* c = inicio; c != fim; ++c) {
    web::GridColumn& col = grid->AddColumn(c->campo, c->titulo);
    col.Editor = c->editor;
    col.ReadOnly = c->leitura;
  }
}

// Does not return: Abort raises EAbort after the message, so the checks below can be written one
// after another without an else. Called from BeforePost, it stops the post.
void Recusa(const std::string& mensagem) {
  MostraMensagem(mensagem, 2);
  data::Abort();
}

// The arrows post a row being edited; a refused row keeps the cursor.
void SetasPostam(web::DBGrid* grid, TClientDataSet& ds) {
  // Only EAbort is absorbed, since whoever raised it has already dealt with the message; a
  // database error still reaches the caller. The dataset is held by reference and must outlive the
  // grid.
  grid->OnArrowKey = [grid, &ds](int, bool& mover) {
    if (grid->ReadOnly() || !ds.Active() || !Editando(ds)) return;
    try {
      ds.Post();
    } catch (const data::EAbort&) {
      mover = false;
    }
  };
}

}  // namespace

// Builds the pages, toolbars and grids and ties them to their datasets. The row events hang on the
// datasets and are set once here; the field rules need the fields of an open dataset, so
// PreparaGrade sets those after each opening.
void TfrmLancar_BPA::MontaGrades() {
  // Names are composed from `nome`: for "SADT" the panel is pnBotoesSADT and the insert button
  // btnIncluir_SADT. Each button keeps its own copy of the handler and of its key, because
  // `botoes` is gone once the bar is built.
  auto barra = [](web::Container* pai, const std::string& nome, std::vector<Botao> botoes,
                  std::function<void(int)> tecla) {
    auto* pn = pai->Add<web::Panel>("pnBotoes" + nome, web::Panel::Direction::kRow);
    for (const Botao& b : botoes)
      pn->Add<web::Button>(std::string("btn") + b.nome + "_" + nome, b.titulo)->OnClick = [tecla, k = b.tecla] {
        tecla(k);
      };
  };
  pcFicha = tsFicha->Add<web::PageControl>("pcFicha");
  tsFicha_Profissional =
      pcFicha->Add<web::TabSheet>("tsFicha_Profissional", "Procedimentos realizados pelo Profissional");
  tsFicha_Outros = pcFicha->Add<web::TabSheet>("tsFicha_Outros", "Outros Procedimentos");
  std::vector<Botao> ficha(std::begin(kBotoesFicha), std::end(kBotoesFicha));
  barra(tsFicha_Profissional, "Ficha_Profissional", ficha, [this](int k) { dbgFicha_ProfissionalKeyDown(k); });
  // A copy, so the five common buttons stay as they are for the SADT bar below; this one ends up
  // with seven.
  std::vector<Botao> outros = ficha;
  outros.insert(outros.end(), std::begin(kBotoesOutros), std::end(kBotoesOutros));
  barra(tsFicha_Outros, "Ficha_Outros", outros, [this](int k) { dbgFicha_OutrosKeyDown(k); });
  auto* pnSADT = tsSADT->Add<web::Panel>("pnSADT_Procedimentos", web::Panel::Direction::kColumn);
  pnSADT->SetTitle("  Procedimentos");
  barra(pnSADT, "SADT", ficha, [this](int k) { dbgSADT_ProcedimentosKeyDown(k); });

  dbgFicha_Profissional = tsFicha_Profissional->Add<web::DBGrid>("dbgFicha_Profissional");
  Colunas(dbgFicha_Profissional, std::begin(kColunasProFic), std::end(kColunasProFic));
  dbgFicha_Profissional->SetDataSet(&cdsProFic);
  dbgFicha_Profissional->OnKeyDown = [this](int k, bool, bool) { dbgFicha_ProfissionalKeyDown(k); };
  SetasPostam(dbgFicha_Profissional, cdsProFic);
  dbgFicha_Outros = tsFicha_Outros->Add<web::DBGrid>("dbgFicha_Outros");
  Colunas(dbgFicha_Outros, std::begin(kColunasEnf), std::end(kColunasEnf));
  dbgFicha_Outros->SetDataSet(&cdsEnf);
  dbgFicha_Outros->OnKeyDown = [this](int k, bool, bool) { dbgFicha_OutrosKeyDown(k); };
  SetasPostam(dbgFicha_Outros, cdsEnf);
  dbgSADT_Procedimentos = pnSADT->Add<web::DBGrid>("dbgSADT_Procedimentos");
  Colunas(dbgSADT_Procedimentos, std::begin(kColunasSADT), std::end(kColunasSADT));
  dbgSADT_Procedimentos->SetDataSet(&cdsProSADT);
  dbgSADT_Procedimentos->OnKeyDown = [this](int k, bool, bool) { dbgSADT_ProcedimentosKeyDown(k); };
  SetasPostam(dbgSADT_Procedimentos, cdsProSADT);

  // OnNewRecord fills the defaults and BeforePost may refuse the row by raising EAbort, so typed,
  // looked-up and pre-launched rows all pass the same checks.
  cdsProFic.OnNewRecord = [this](TClientDataSet& d) { NovaLinhaFicha(d); };
  cdsProFic.BeforePost = [this](TClientDataSet& d) { VerificaLinhaFicha(d); };
  cdsEnf.OnNewRecord = [this](TClientDataSet& d) { NovaLinhaEnf(d); };
  cdsEnf.BeforePost = [this](TClientDataSet& d) { VerificaLinhaEnf(d); };
  cdsProSADT.OnNewRecord = [this](TClientDataSet& d) { NovaLinhaSADT(d); };
  cdsProSADT.BeforePost = [this](TClientDataSet& d) { VerificaLinhaSADT(d); };
}

void TfrmLancar_BPA::ConfiguraGrades() {
  for (web::DBGrid* g : {dbgFicha_Profissional, dbgFicha_Outros, dbgSADT_Procedimentos}) SelecionaTextoAoFocar(g);
}

// Must run after the dataset is opened, as it works on the fields the query brought. The class's
// general field properties come first, so that the origin and rules set by `liga` are the ones
// that remain.
void TfrmLancar_BPA::PreparaGrade(TClientDataSet& ds, const std::string& grade) {
  const std::string origem = Name() + "." + grade;
  // A field absent from the query is passed over. The origin is the form's name, a dot and the
  // grid's name, which tells a rule shared by several grids where the field belongs.
  auto liga = [&](const char* campo, std::function<void(TField&)> regra, bool cid = false) {
    TField* f = ds.FindField(campo);
    if (!f) return;
    f->Origin = origem;
    f->OnChange = std::move(regra);
    if (cid) f->OnSetText = TChange_principal::CorrigeCID;
  };
  using O = TChange_Orvalune;
  // The dataset is recognised by its address; anything other than cdsProFic and cdsEnf is treated
  // as the SADT rows.
  if (&ds == &cdsProFic) {
    TProcedficha::Classe().SetFieldsProperties(ds);
    liga("CD_PROCED", O::CD_PROCED_RAAS_OnChange);
  } else if (&ds == &cdsEnf) {
    TProducao::Classe().SetFieldsProperties(ds);
    liga("CD_PROCED", O::Cd_Proced_OnChange);
    liga("CD_ESPEC", O::CD_ESPEC_OnChange);
    // The professional's rule is a member function because it needs the form's state: the
    // provisional counters and the pre-launch flag.
    liga("CD_MEDICO", [this](TField& f) { CD_MEDICO_Enf_OnChange(f); });
  } else {
    TProcedsadt::Classe().SetFieldsProperties(ds);
    liga("CD_PROCED", O::Cd_Proced_OnChange);
  }
  liga("CD_CID", O::CD_CID_OnChange, true);
  liga("CD_SERVICO", O::CD_SERV_CLASS_OnChange);
  liga("CD_CLASS", O::CD_SERV_CLASS_OnChange);
}

// Opens only the grids of the current kind of launch, for the working unit and sheet `Ficha`: two
// datasets for a care sheet, one for a SADT sheet. The provisional counters belong to the care
// sheet's second grid and start afresh with each opening.
void TfrmLancar_BPA::AbreGrades() {
  Tdm& d = dm();
  const int unidade = UnidadeAtual();
  if (Tag() == kFicha) {
    const std::vector<data::TParam> params = {{"CD_UNIDADE", Variant(unidade)}, {"NFICHA", Variant(Ficha)}};
    d.AbreConsulta(cdsProFic, TProcedficha::Classe().Get_SQL(kSGBD, 2), params);
    cdsProFic.ProviderName = "dmOvlu.dspProFic";
    PreparaGrade(cdsProFic, dbgFicha_Profissional->Name());
    d.AbreConsulta(cdsEnf, TProducao::Classe().Get_SQL(kSGBD, 2), params);
    cdsEnf.ProviderName = "dmOvlu.dspEnf";
    PreparaGrade(cdsEnf, dbgFicha_Outros->Name());
    NumeroProvisorio = 0;
    ContadorProvisorio = 0;
    if (!cdsEnf.IsEmpty()) {
      // The two counters start from different rows. With stored numbers 5, 9, 7 in query order,
      // NumeroProvisorio becomes 7 and ContadorProvisorio 9, so the next new row is numbered 10.
      // Taking the last row alone would give 8 and later repeat 9.
      cdsEnf.Last();
      NumeroProvisorio = cdsEnf.FieldByName("NPRODUCAO").AsInteger();
      for (int r = 1; r <= cdsEnf.RecordCount(); ++r)
        cdsEnf.PeekRecord(
            r, [&] { ContadorProvisorio = std::max(ContadorProvisorio, cdsEnf.FieldByName("NPRODUCAO").AsInteger()); });
      // Last moved the cursor, so the grid is put back on its first row.
      cdsEnf.First();
    }
  } else {
    d.AbreConsulta(cdsProSADT, TProcedsadt::Classe().Get_SQL(kSGBD, 2),
                   {{"CD_UNIDADE", Variant(unidade)}, {"NFICHA", Variant(Ficha)}});
    cdsProSADT.ProviderName = "dmOvlu.dspProSADT";
    PreparaGrade(cdsProSADT, dbgSADT_Procedimentos->Name());
  }
  ConfiguraGrades();
}

// Takes the unit and sheet number from the current record of cdsPos, which must therefore stand on
// the sheet being launched.
void TfrmLancar_BPA::NovaLinhaFicha(TClientDataSet& ds) {
  TClientDataSet& ficha = dmOvlu().cdsPos;
  ds.FieldByName("CODIGO").SetAsInteger(0);
  ds.FieldByName("CD_UNIDADE").SetValue(ficha.FieldByName("CD_UNIDADE").Value());
  ds.FieldByName("NFICHA").SetValue(ficha.FieldByName("NFICHA").Value());
  ds.FieldByName("VALOR").SetAsInteger(0);
}

void TfrmLancar_BPA::NovaLinhaEnf(TClientDataSet& ds) {
  TClientDataSet& ficha = dmOvlu().cdsPos;
  // NumeroProvisorio only decides whether a professional's standard procedures are offered and
  // goes back to 0 after a pre-launch; ContadorProvisorio gives the row its number and is not
  // reset there, so numbers do not repeat within an opening.
  ++NumeroProvisorio;
  ds.FieldByName("NPRODUCAO").SetAsInteger(++ContadorProvisorio);
  ds.FieldByName("QTD").SetAsInteger(1);
  ds.FieldByName("VALOR").SetAsInteger(0);
  // The patient's data and the date are copied from the sheet into the production row. A column
  // missing from the row's query is skipped, but the sheet must have each one that is present.
  for (const char* c : {"CD_UNIDADE", "NFICHA", "NMATRICULA", "IDADE", "SEXO", "DATA", "CD_CARATER_ATEND"})
    if (TField* f = ds.FindField(c)) f->SetValue(ficha.FieldByName(c).Value());
  ds.FieldByName("FLG_ORIGEM").SetAsString("F");
}

// The defaults come from cdsSADT, not cdsPos, and the provisional CODIGO is -1 where the care
// sheet's rows use 0. The quantity starts at 1, the least VerificaLinhaSADT accepts.
void TfrmLancar_BPA::NovaLinhaSADT(TClientDataSet& ds) {
  TClientDataSet& ficha = dmOvlu().cdsSADT;
  ds.FieldByName("CODIGO").SetAsInteger(-1);
  ds.FieldByName("QTD").SetAsInteger(1);
  ds.FieldByName("CD_UNIDADE").SetValue(ficha.FieldByName("CD_UNIDADE").Value());
  ds.FieldByName("NFICHA").SetValue(ficha.FieldByName("NFICHA").Value());
}

// The procedure, CID, service and class come from the row; the occupation, the professional's CNS
// and the patient's data come from the sheet. The sheet must thus be filled in before its rows can
// pass.
void TfrmLancar_BPA::VerificaLinhaFicha(TClientDataSet& ds) {
  TdmOvlu& o = dmOvlu();
  TClientDataSet& ficha = o.cdsPos;
  if (!o.Validar_Procedimento(TextoLinha(ficha, "CD_CBO"), TextoLinha(ds, "CD_PROCED"),
                              TextoLinha(ficha, "IDADE"), TextoLinha(ficha, "SEXO"),
                              TextoLinha(ficha, "CNS_MEDICO"), TextoLinha(ds, "CD_CID"),
                              TextoLinha(ficha, "CD_CARATER_ATEND"),
                              TextoLinha(ficha, "NMATRICULA")))
    data::Abort();
  if (!o.Validar_Proc_Serv_Class(TextoLinha(ds, "CD_PROCED"), TextoLinha(ds, "CD_SERVICO"),
                                 TextoLinha(ds, "CD_CLASS")))
    data::Abort();
  // Last, and only for rows flagged "S": this check looks at the sheet as a whole, so one
  // incomplete sheet can hold back an otherwise valid row.
  if (TextoLinha(ds, "FLG_RAAS") == "S" && !o.Validar_Proc_RAAS(ficha)) data::Abort();
}

// Required fields are tested first, so the later checks have a professional, speciality and
// procedure to work on. The occupation and CNS are the row's own, while age, sex, character of
// care and registration are still the sheet's.
void TfrmLancar_BPA::VerificaLinhaEnf(TClientDataSet& ds) {
  TdmOvlu& o = dmOvlu();
  TClientDataSet& ficha = o.cdsPos;
  if (TextoLinha(ds, "CD_MEDICO").empty()) Recusa("Informe o profissional responsável pelo procecimento!");
  if (TextoLinha(ds, "CD_ESPEC").empty()) Recusa("Informe a especialidade do responsável!");
  if (TextoLinha(ds, "CD_PROCED").empty()) Recusa("Informe o procedimento realizado!");
  // A blank value is posted as 0 rather than refused.
  TField& valor = ds.FieldByName("VALOR");
  if (valor.IsNull() || Trim(valor.AsString()).empty()) valor.SetAsInteger(0);
  // The check that the professional is assigned to the unit with this speciality runs only while
  // vValidarLotacao is on.
  if (o.vValidarLotacao &&
      !dm().Validar_Lotacao(TextoLinha(ds, "CD_UNIDADE"), TextoLinha(ds, "CD_MEDICO"),
                            TextoLinha(ds, "CD_ESPEC")))
    data::Abort();
  if (o.Validar_Proc_Registro(TextoLinha(ds, "CD_PROCED"), "AA"))
    Recusa("Este tipo de procedimento (PSI) só pode ser lançado para o profissional da ficha!");
  if (!o.Validar_Procedimento(TextoLinha(ds, "CD_CBO"), TextoLinha(ds, "CD_PROCED"),
                              TextoLinha(ficha, "IDADE"), TextoLinha(ficha, "SEXO"),
                              TextoLinha(ds, "CNS_MEDICO"), TextoLinha(ds, "CD_CID"),
                              TextoLinha(ficha, "CD_CARATER_ATEND"),
                              TextoLinha(ficha, "NMATRICULA")))
    data::Abort();
  if (!o.Validar_Proc_Serv_Class(TextoLinha(ds, "CD_PROCED"), TextoLinha(ds, "CD_SERVICO"),
                                 TextoLinha(ds, "CD_CLASS")))
    data::Abort();
}

// Quantity and kind of procedure are tested before the two general validations. As in the care
// sheet's first grid, the professional is the sheet's, here that of cdsSADT.
void TfrmLancar_BPA::VerificaLinhaSADT(TClientDataSet& ds) {
  TdmOvlu& o = dmOvlu();
  TClientDataSet& ficha = o.cdsSADT;
  // Below 1 too: a negative quantity would reach the bulletin's quantity field.
  const TField& qtd = ds.FieldByName("QTD");
  if (qtd.IsNull() || qtd.AsInteger() < 1) Recusa("A quantidade de procedimentos realizados não pode ser 0 (zero)!");
  if (o.Validar_Proc_Registro(TextoLinha(ds, "CD_PROCED"), "AA"))
    Recusa("Este tipo de procedimento (PSI) só pode ser atribuído à uma Ficha de Atendimento (FA)!");
  if (!o.Validar_Procedimento(TextoLinha(ficha, "CD_CBO"), TextoLinha(ds, "CD_PROCED"),
                              TextoLinha(ficha, "IDADE"), TextoLinha(ficha, "SEXO"),
                              TextoLinha(ficha, "CNS_MEDICO"), TextoLinha(ds, "CD_CID"),
                              TextoLinha(ficha, "CD_CARATER_ATEND"),
                              TextoLinha(ficha, "NMATRICULA")))
    data::Abort();
  if (!o.Validar_Proc_Serv_Class(TextoLinha(ds, "CD_PROCED"), TextoLinha(ds, "CD_SERVICO"),
                                 TextoLinha(ds, "CD_CLASS")))
    data::Abort();
}

// Checks the typed professional, refuses one who is inactive or tied only to other units, then
// proposes a speciality and may start the pre-launch. A refusal empties the field instead of
// raising, and VerificaLinhaEnf will not post the row until a professional is given.
void TfrmLancar_BPA::CD_MEDICO_Enf_OnChange(TField& Sender) {
  // The pre-launch's rows take the register's plain rule.
  if (pre_lancando_) {
    TChange_Orvalune::CD_MEDICO_OnChange(Sender);
    return;
  }
  TClientDataSet& ds = Sender.DataSet();
  // The lists pair up by position: NOME goes to MEDICO and CNS to CNS_MEDICO. When the row also
  // has a NOME field, both lists gain an entry in front, so the name is written twice, to NOME and
  // to MEDICO.
  std::string busca = "NOME, CNS", recebe = "MEDICO, CNS_MEDICO";
  if (ds.FindField("NOME")) {
    busca = "NOME, " + busca;
    recebe = "NOME, " + recebe;
  }
  ValidaCampoTabela("CADMEDICO", "CD_MEDICO", busca, recebe, "Código do profissional não encontrado!", "S", &Sender,
                    "S");
  // Nothing more to check when the field is blank, whether the user emptied it or the table lookup
  // did.
  if (Sender.IsNull() || Trim(Sender.AsString()).empty()) return;
  const std::string medico = Trim(Sender.AsString());
  const int unidade = UnidadeAtual();
  Tdm& d = dm();
  TClientDataSet cad("cdsProfissional");
  // The left join gives one record per unit of the professional, and a single one with a null
  // CD_UNIDADE when there is none, so the active flag and CARGO are still read for someone tied to
  // no unit.
  d.AbreConsulta(cad,
                 "SELECT M.FLG_ATIVO, M.CARGO, UP.CD_UNIDADE FROM CADMEDICO M "
                 "LEFT JOIN UNIDADE_PROF UP ON UP.CD_MEDICO = M.CD_MEDICO WHERE M.CD_MEDICO = :CD_MEDICO",
                 {{"CD_MEDICO", Variant(medico)}});
  // Being tied to no unit at all is accepted. In working unit 5, a professional of units 3 and 7
  // is refused, one of 3 and 5 passes, and one without units passes.
  bool vinculado = false, na_unidade = false;
  std::string cargo;
  for (cad.First(); !cad.Eof(); cad.Next()) {
    cargo = Trim(cad.FieldByName("CARGO").AsString());
    if (cad.FieldByName("CD_UNIDADE").IsNull()) continue;
    vinculado = true;
    if (cad.FieldByName("CD_UNIDADE").AsInteger() == unidade) na_unidade = true;
  }
  // Shows the message and clears the field but does not stop the method, so each use must be
  // followed by a return.
  auto recusa = [&](const char* mensagem) {
    MostraMensagem(mensagem, 0);
    Sender.Clear();
  };
  // Only the value "F" blocks; a blank flag counts as active.
  if (!cad.IsEmpty() && TextoLinha(cad, "FLG_ATIVO") == "F") {
    recusa("Este Profissional está inativo!\rNão é permitido realizar lançamentos para ele!");
    return;
  }
  if (vinculado && !na_unidade) {
    recusa("Este Profissional não está vinculado à unidade atual!\rNão é permitido realizar lançamentos para ele!");
    return;
  }
  TClientDataSet esp("cdsEspecProf");
  d.AbreConsulta(esp,
                 "SELECT CD_ESPEC FROM UNIDADE_PROF_ESPEC WHERE CD_UNIDADE = :CD_UNIDADE AND CD_MEDICO = :CD_MEDICO "
                 "ORDER BY CD_ESPEC",
                 {{"CD_UNIDADE", Variant(unidade)}, {"CD_MEDICO", Variant(medico)}});
  // The lowest speciality code held in this unit is proposed, and CARGO when there is none. With
  // 225125 and 225142 registered the row gets 225125; the user can change it afterwards.
  std::string especialidade = esp.IsEmpty() ? cargo : Trim(esp.FieldByName("CD_ESPEC").AsString());
  TField& campo_esp = ds.FieldByName("CD_ESPEC");
  if (especialidade.empty())
    campo_esp.Clear();
  else
    campo_esp.SetAsString(especialidade);
  // Offered only on a row being inserted, and only while NumeroProvisorio is below 2: the first
  // new row of an empty sheet counts 1 and qualifies, whereas a sheet whose last stored row is
  // number 7 brings the new row to 8 and does not.
  if (!especialidade.empty() && ds.State() == data::dsInsert && NumeroProvisorio < 2)
    PreLancamento(medico, especialidade);
}

// Turns the professional's standard procedures for this unit and speciality into posted rows of
// cdsEnf. It is entered from the change rule of CD_MEDICO, with a row already being inserted; with
// no standard procedures that row is left as the user has it.
void TfrmLancar_BPA::PreLancamento(const std::string& medico, const std::string& especialidade) {
  TClientDataSet& pad = dmOvlu().cdsProcPad;
  dm().AbreConsulta(pad, TMedico_proced::Classe().Get_SQL(kSGBD, 3),
                    {{"CD_UNIDADE", Variant(UnidadeAtual())},
                     {"CD_MEDICO", Variant(medico)},
                     {"CD_ESPEC", Variant(especialidade)}});
  // Setting CD_MEDICO below fires its change rule again. The flag sends that call to the plain
  // rule, so it neither repeats the unit checks nor starts another pre-launch inside this one.
  pre_lancando_ = true;
  bool primeira = true;
  for (pad.First(); !pad.Eof(); pad.Next()) {
    // The first procedure fills the row the user is inserting; appending there would leave a row
    // with a professional and no procedure.
    if (!primeira) cdsEnf.Append();
    primeira = false;
    // With `so_nulo` a value already in the row is kept: the professional and speciality of the
    // first row stay, while appended rows, which start without them, take them from the standard
    // record.
    auto copia = [&](const char* c, bool so_nulo) {
      TField& f = cdsEnf.FieldByName(c);
      if (so_nulo && !f.IsNull() && !Trim(f.AsString()).empty()) return;
      f.SetValue(pad.FieldByName(c).Value());
    };
    copia("CD_MEDICO", true);
    copia("CD_ESPEC", true);
    copia("CD_PROCED", false);
    copia("CD_SERVICO", false);
    copia("CD_CLASS", false);
    // A standard procedure that fails the row checks is dropped and the loop goes on with the
    // next. Any other error ends the pre-launch, and the flag is lowered first so that later
    // typing gets the full rule again.
    try {
      cdsEnf.Post();
    } catch (const data::EAbort&) {
      cdsEnf.Cancel();
    } catch (...) {
      pre_lancando_ = false;
      throw;
    }
  }
  pad.Close();
  pre_lancando_ = false;
  // Lets the next inserted row qualify for a pre-launch of its own. After three standard rows on
  // an empty sheet, numbered 1 to 3, the next insert makes NumeroProvisorio 1 again but is itself
  // numbered 4.
  NumeroProvisorio = 0;
}

// Serves both the keyboard and the toolbar, so the read-only test must stand here: a button click
// does not pass through the grid. The lookups filter by the sheet professional's occupation and
// speciality.
void TfrmLancar_BPA::dbgFicha_ProfissionalKeyDown(int Key) {
  TClientDataSet& ds = cdsProFic;
  if (dbgFicha_Profissional->ReadOnly() || !ds.Active()) return;
  const TClientDataSet& ficha = dmOvlu().cdsPos;
  switch (Key) {
    case web::kKeyInsert: ds.Append(); break;
    case web::kKeyDelete:
      if (!ds.IsEmpty()) ds.Delete();
      break;
    case web::kKeyF2: PesquisaProcedimentoLinha(ds, TextoLinha(ficha, "CD_CBO"), true, true); break;
    case web::kKeyF4: PesquisaCidLinha(ds); break;
    case web::kKeyF7: PesquisaServicoClassificacaoLinha(ds, TextoLinha(ficha, "CD_ESPEC")); break;
    default: break;
  }
}

// The occupation and speciality that filter the lookups are those of the current row, so the
// professional and speciality should be given before F2 or F7.
void TfrmLancar_BPA::dbgFicha_OutrosKeyDown(int Key) {
  TClientDataSet& ds = cdsEnf;
  if (dbgFicha_Outros->ReadOnly() || !ds.Active()) return;
  switch (Key) {
    case web::kKeyInsert: ds.Append(); break;
    case web::kKeyDelete:
      if (!ds.IsEmpty()) ds.Delete();
      break;
    // Neither the name nor the value is copied from the lookup here; only CD_PROCED is written.
    case web::kKeyF2: PesquisaProcedimentoLinha(ds, TextoLinha(ds, "CD_CBO"), false, false); break;
    case web::kKeyF4: PesquisaCidLinha(ds); break;
    case web::kKeyF7: PesquisaServicoClassificacaoLinha(ds, TextoLinha(ds, "CD_ESPEC")); break;
    case web::kKeyF8: PesquisaProfissionalLinha(ds, nullptr); break;
    case web::kKeyF3:
      // The search receives the field itself to write the choice into, so the row has to be in
      // edit before it opens.
      EditaDataSet(ds);
      PesquisaCampo("Especialidades", "ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO", ds.FieldByName("CD_ESPEC"),
                    ClasseFormulario<TfrmEspecialidades>("TfrmEspecialidades", "F_Especialidades"));
      dbgFicha_Outros->SetFocus();
      break;
    default: break;
  }
}

void TfrmLancar_BPA::dbgSADT_ProcedimentosKeyDown(int Key) {
  TClientDataSet& ds = cdsProSADT;
  if (dbgSADT_Procedimentos->ReadOnly() || !ds.Active()) return;
  const TClientDataSet& ficha = dmOvlu().cdsSADT;
  switch (Key) {
    case web::kKeyInsert: ds.Append(); break;
    case web::kKeyDelete:
      if (!ds.IsEmpty()) ds.Delete();
      break;
    // The name is copied but not the value, unlike in the care sheet's first grid, whose new rows
    // start with a VALOR of 0.
    case web::kKeyF2: PesquisaProcedimentoLinha(ds, TextoLinha(ficha, "CD_CBO"), true, false); break;
    case web::kKeyF4: PesquisaCidLinha(ds); break;
    case web::kKeyF7: PesquisaServicoClassificacaoLinha(ds, TextoLinha(ficha, "CD_ESPEC")); break;
    default: break;
  }
}

}  // namespace orv
