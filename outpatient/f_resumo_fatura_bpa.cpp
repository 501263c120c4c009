/*
 * Lists the outpatient production of one period for the working unit and lets the user filter,
 * launch, and print it. The filter boxes become a set of flags and parameters, from which one SQL
 * text per production source is made; the results are joined in memory into cdsLista, which feeds
 * the grid, the position label and both printouts. Launching opens the record of the current line
 * and repeats the search when it reports a change. A period must be given before anything is read,
 * and the combos' item order must match the enums their indexes are compared with.
 */
#include "outpatient/f_resumo_fatura_bpa.h"

#include <optional>

#include "model/u_classe_base.h"
#include "model/u_producao_extracao.h"
#include "outpatient/u_cores_producao.h"
#include "outpatient/u_registro_ambulatorial.h"
#include "outpatient/u_resumo_producao.h"
#include "patients/f_pesquisa_paciente.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/report/report.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_procedimento_sus.h"
#include "tables/f_pesq_profissional.h"
#include "tables/u_lista_impressa.h"
#include "reporting/u_relatorio_padrao.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_ambulatorial_files();
}

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;
using extracao::FonteLista;

// Values are the item indexes of cbTipo, so an item added or moved in the combo must be matched
// here.
enum Tipo { kTodos, kInternacoes, kConsultas, kServicos, kVigilancia };
// Values are the item indexes of cbSituacao. kFaturadasC and kFaturadasI are not part of the SQL
// filter; they are applied to the lines already loaded.
enum Situacao { kTodas, kAFaturar, kFaturadas, kFaturadasC, kFaturadasI, kAConferir, kConferidas };

const char* const kTituloRelatorio = "Orvalune Ambulatorial-SUS (BPA)";
const char* const kLayoutResumoFaturaBpa = "resumo_bpa.json";

// The tick columns: the picture index of each is read from its flag.
struct Marca {
  // The calculated field that holds the picture index; campo is the S/N flag it is worked out
  // from, and must be a column of the source queries.
  const char* imagem;
  const char* campo;
  const char* titulo;
};
// The first entry is placed beside the type column and the others after the procedure's
// description; the constructor relies on that position.
const Marca kMarcas[] = {{"IMG_OK", "FLG_OK", "Ok"},
                         {"IMG_VALIDA_SEXO", "FLG_VALIDA_SEXO", "Valida Sexo"},
                         {"IMG_VALIDA_IDADE", "FLG_VALIDA_IDADE", "Valida Idade"},
                         {"IMG_EXIGE_CID", "FLG_EXIGE_CID", "Exige CID"},
                         {"IMG_EXIGE_SC", "FLG_EXIGE_SC", "Exige Serv./Class."}};

std::vector<FonteLista> Fontes(int tipo, int situacao) {
  if (situacao == kAFaturar) return {FonteLista::FA};
  switch (tipo) {
    case kInternacoes: return {FonteLista::FA, FonteLista::FAProducao};
    case kConsultas: return {FonteLista::PROD};
    case kServicos: return {FonteLista::SADT};
    case kVigilancia: return {FonteLista::VISA};
    default: return {FonteLista::FA, FonteLista::FAProducao, FonteLista::PROD, FonteLista::SADT, FonteLista::VISA};
  }
}

}  // namespace

TfrmResumo_BPA& frmResumo_BPA() { return web::Session::Current().Single<TfrmResumo_BPA>(); }

// Builds the filters, grid and footer and sets up cdsLista, which stays closed until a search. The
// picture fields are declared now because calculated fields have to exist before the dataset is
// opened.
TfrmResumo_BPA::TfrmResumo_BPA() : web::Form("frmResumo_BPA") {
  SetCaption(".: Orvalune Ambulatorial-SUS (BPA)");
  auto* filtros = Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  // The shared helper creates the common filter boxes and buttons and hands them back through
  // these members, so they can be used only after this call.
  MontaCaixasProducao(*filtros, {edCompetencia, edProfissional, btnBusca_Profissional, edPaciente, btnBusca_Paciente,
                                 edCBO, btnBusca_CBO, edProcedimento, btnBusca_Procedimento});
  cbTipo = ComboFiltro(*filtros, "cbTipo", "Tipo/Origem",
                         {"Todos", "Internações", "Consultas", "Serviços", "Vigilância"}, kTodos);
  edCodigo = CaixaFiltro(*filtros, "edCodigo", "Código");
  cbSituacao = ComboFiltro(*filtros, "cbSituacao", "Situação",
                           {"Todas", "À Faturar", "Faturadas", "Faturadas - BPA-C", "Faturadas - BPA-I",
                            "À Conferir", "Conferidas"},
                           kTodas);
  btnPesquisa = filtros->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");

  auto* principal = Add<web::Panel>("pnPrincipal", web::Panel::Direction::kColumn);
  principal->SetAlign(web::Align::Client);
  dbgLista = MontaGradeLista(*principal, "dbgLista", 16, false);
  // Tick columns are bound to the calculated picture field, not to the flag itself.
  auto tick = [&](const Marca& m) {
    ColunaMarca(*dbgLista, m.imagem, m.titulo, 40).Alignment = data::TAlignment::Center;
  };
  auto coluna = [&](const char* campo, const char* titulo, bool centro = false) {
    web::GridColumn& c = dbgLista->AddColumn(campo, titulo, 0);
    c.Sortable = true;
    if (centro) c.Alignment = data::TAlignment::Center;
  };
  coluna("TIPO", "Tipo");
  tick(kMarcas[0]);
  coluna("CODIGO", "Código");
  coluna("DATA", "Data");
  coluna("ORIGEM", "Origem");
  coluna("NOME", "Paciente");
  coluna("SEXO", "Sexo", true);
  coluna("IDADE", "Idade");
  coluna("NCARTAO", "CNS");
  coluna("MEDICO", "Profissional");
  coluna("CNS", "CNS");
  coluna("CD_CBO", "CBO");
  coluna("CD_PROCED", "Procedimento");
  coluna("CD_BPA", "Código Exp.");
  coluna("FLG_BPA_ORIGINAL", " TR", true);
  coluna("FLG_BPA", " TP", true);
  coluna("CD_CID", "CID");
  coluna("CD_SERVICO", "Serv.");
  coluna("CD_CLASS", "Class.");
  coluna("DE_PROCED", "Descrição do Procedimento");
  // Starts at 1 because the Ok column was already added near the start of the grid.
  for (size_t i = 1; i < std::size(kMarcas); ++i) tick(kMarcas[i]);
  coluna("DE_CBO", "Descrição do CBO");
  dbgLista->SetDataSet(&cdsLista);
  // The colour depends on the column and on the line's fields, read through the callback so that
  // the shared rule needs no dataset of its own.
  dbgLista->OnCellColor = [](TClientDataSet& d, const web::GridColumn& col, int& fundo, int& fonte) {
    const CorCelula c =
        CorCelulaProducao(col.FieldName, [&d](std::string_view campo) { return data::FieldText(d, campo); });
    fundo = c.fundo;
    fonte = c.fonte;
  };
  for (const Marca& m : kMarcas) {
    data::TField& img = cdsLista.AddField(m.imagem, data::FieldType::Integer, 0, data::FieldKind::Calculated);
    img.DisplayLabel = m.titulo;
  }
  cdsLista.OnCalcFields = [](TClientDataSet& d) {
    // The comparison gives 1 for "S" and 0 for anything else, an empty flag included; that number
    // is the picture index.
    for (const Marca& m : kMarcas) d.FieldByName(m.imagem).SetAsInteger(d.FieldByName(m.campo).AsString() == "S");
  };
  cdsLista.AfterScroll = [this](TClientDataSet&) { AposMover(); };
  // Opening is handled as well as moving, so the label is also right for a search that returns no
  // line.
  cdsLista.AfterOpen = [this](TClientDataSet&) { AposMover(); };

  web::Panel* rodape =
      MontaNavegacaoLista(*this, cdsLista, {btnPrimeiro, btnAnterior, lblRegistro, btnProximo, btnUltimo});
  btnLancar = rodape->Add<web::Button>("btnLancar", "Lançar/Conferir");
  btnLancar->SetWaitText("Aguarde ...");
  btnEspelho = rodape->Add<web::Button>("btnEspelho", "Espelho do BPA");
  btnLista = rodape->Add<web::Button>("btnLista", "Lista");
  btnSair = rodape->Add<web::Button>("btnSair", "Sair");

  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  btnLancar->OnClick = [this] { btnLancarClick(); };
  btnEspelho->OnClick = [this] { btnEspelhoClick(); };
  btnLista->OnClick = [this] { btnListaClick(); };
  btnSair->OnClick = [this] { Close(); };
  btnBusca_Profissional->OnClick = [this] { btnBusca_ProfissionalClick(); };
  btnBusca_Paciente->OnClick = [this] { btnBusca_PacienteClick(); };
  btnBusca_CBO->OnClick = [this] { btnBusca_CBOClick(); };
  btnBusca_Procedimento->OnClick = [this] { btnBusca_ProcedimentoClick(); };
  OnShow = [this] { UniFormShow(); };
  // Sets the label for the still closed list, before the first search.
  AposMover();
}

// The grid lets go of cdsLista while both still exist, so neither refers to the other during
// destruction.
TfrmResumo_BPA::~TfrmResumo_BPA() { dbgLista->SetDataSet(nullptr); }

void TfrmResumo_BPA::UniFormShow() { MostraResumoProducao(*this, *edCompetencia, *dbgLista); }

void TfrmResumo_BPA::AposMover() { MostraPosicao(cdsLista, *lblRegistro); }

// Turns the filters into the SQL texts and their shared parameters. Returns false after a message
// when the period is missing or a number is malformed, or when the period cannot be opened; the
// caller must then leave the list as it is.
bool TfrmResumo_BPA::MontaPesquisa(std::vector<std::string>& textos, std::vector<data::TParam>& params) {
  const std::string competencia = CompetenciaDigitada(*edCompetencia);
  if (competencia.empty()) {
    MostraMensagem("Informe uma competência para pesquisa!", 2);
    return false;
  }
  if (!AbreCompetenciaProducao(cdsComp, *edCompetencia)) return false;
  Tdm& d = dm();
  extracao::FiltroLista f;
  // The unit and the period's first and last dates go to every source; the optional filters are
  // added after them.
  params = {{"CD_UNIDADE", Variant(d.cdsUA.FieldByName("CD_UNIDADE").AsInteger())},
            {"DATA1", Variant(cdsComp.FieldByName("DT_INI").AsDate())},
            {"DATA2", Variant(cdsComp.FieldByName("DT_FIM").AsDate())}};
  // Handles one numeric filter. Blank is accepted and leaves the filter off; "12a" shows the
  // message and returns false, which stops the search. The flag and the parameter are set
  // together, so the SQL is told of a filter exactly when its value is supplied.
  auto numero = [&](const web::Edit& e, const char* rotulo, const char* parametro, bool& usa) {
    const std::string t = Trim(e.Text());
    if (t.empty()) return true;
    const std::optional<int> n = TryStrToInt(t);
    if (!n) {
      MostraMensagem(std::string("Informe somente números no campo ") + rotulo + "!", 2);
      return false;
    }
    usa = true;
    params.push_back({parametro, Variant(*n)});
    return true;
  };
  // These codes stay as text, so leading zeros typed by the user are kept.
  auto texto = [&](const web::Edit& e, const char* parametro, bool& usa) {
    const std::string t = Trim(e.Text());
    if (t.empty()) return;
    usa = true;
    params.push_back({parametro, Variant(t)});
  };
  if (!numero(*edCodigo, "Código", "CODIGO", f.codigo) || !numero(*edPaciente, "Paciente", "NMATRICULA", f.paciente))
    return false;
  texto(*edProfissional, "CD_MEDICO", f.profissional);
  texto(*edCBO, "CD_CBO", f.cbo);
  texto(*edProcedimento, "CD_PROCED", f.procedimento);
  const int situacao = cbSituacao->ItemIndex();
  // At most one of these applies. Todas and the two BPA kinds set nothing here, so their searches
  // read lines of any situation; the kinds are then narrowed in btnPesquisaClick.
  if (situacao == kAFaturar) f.posconsulta = "N";
  if (situacao == kFaturadas) f.posconsulta = "S";
  if (situacao == kAConferir) f.conferido = "N";
  if (situacao == kConferidas) f.conferido = "S";
  textos.clear();
  // All texts come from the same filter, which is why one parameter list can serve them all.
  for (FonteLista fonte : Fontes(cbTipo->ItemIndex(), situacao)) textos.push_back(extracao::ListaProducao(fonte, f));
  return true;
}

// Reads the sources, joins their lines and replaces the list, keeping the user's sort and place.
// The old list stays untouched until everything has been read, so a query that fails leaves it on
// screen.
void TfrmResumo_BPA::btnPesquisaClick() {
  std::vector<std::string> textos;
  std::vector<data::TParam> params;
  if (!MontaPesquisa(textos, params)) return;
  // Taken before the list is replaced, because closing it loses the current line;
  // PosicionaRegistro uses it at the end.
  const int atual = RegistroAtual(cdsLista);
  // Each source is read on its own and the lines follow one another in the sources' order: one
  // statement of all five would hold more tables than the server takes.
  Tdm& d = dm();
  data::TDataPacket linhas;
  for (const std::string& sql : textos) {
    TClientDataSet parte("cdsParte");
    d.AbreConsulta(parte, sql, params);
    // The joined list takes its columns from a source read while it is still empty. Values are
    // then copied by position, so each source has to return the same columns in the same order.
    if (linhas.Empty()) linhas = data::TDataPacket::FromColumns(parte.Data().Columns());
    std::vector<Variant> linha(parte.FieldCount());
    for (parte.First(); !parte.Eof(); parte.Next()) {
      for (size_t i = 0; i < parte.FieldCount(); ++i) linha[i] = parte.Fields(i).Value();
      linhas.AppendRow(linha);
    }
  }
  cdsLista.Close();
  cdsLista.SetData(linhas);
  // The grid is held still while filter and order change, and released once both are in place.
  cdsLista.DisableControls();
  const int situacao = cbSituacao->ItemIndex();
  if (situacao == kFaturadasC || situacao == kFaturadasI) {
    cdsLista.SetFilter(situacao == kFaturadasC ? "FLG_BPA = 'C'" : "FLG_BPA = 'I'");
    cdsLista.SetFiltered(true);
  } else {
    // The filter of an earlier search remains on the dataset, so it has to be cleared for the
    // other situations.
    cdsLista.SetFiltered(false);
    cdsLista.SetFilter("");
  }
  // The default order is set only when there is none, so a column the user sorted by survives a
  // new search.
  if (cdsLista.IndexFieldNames().empty()) cdsLista.SetIndexFieldNames("DATA;CODIGO;TIPO");
  cdsLista.EnableControls();
  PosicionaRegistro(cdsLista, atual);
  AposMover();
}

// Opens the record of the current line and searches again only when the launch returns true, so a
// cancelled launch costs no new reading.
void TfrmResumo_BPA::btnLancarClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  const std::string tipo = Trim(cdsLista.FieldByName("TIPO").AsString());
  // The numbers are the record kinds the launch form takes as its Tag: 1 sheet, 2 production, 3
  // SADT, 4 surveillance. Both "FA" and "FA*" open the sheet, and any type not named here goes to
  // 4.
  const int tag = tipo == "FA" || tipo == "FA*" ? 1 : tipo == "PROD" ? 2 : tipo == "SADT" ? 3 : 4;
  if (MostraLancamentoBpa(cdsLista.FieldByName("ID").AsInteger(), tag)) btnPesquisaClick();
}

// The filter lines printed on the list. A combo left on its first item adds nothing; with
// Conferidas chosen the line is "Situação = Conferidas".
std::vector<std::string> TfrmResumo_BPA::LinhasFiltro() const {
  std::vector<std::string> linhas =
      LinhasFiltroProducao(cdsLista, *edCompetencia, *edProfissional, *edPaciente, *edCBO, *edProcedimento);
  if (cbSituacao->ItemIndex() != kTodas) linhas.push_back("Situação = " + cbSituacao->Text());
  if (cbTipo->ItemIndex() != kTodos) linhas.push_back("Tipo de Atendimento = " + cbTipo->Text());
  return linhas;
}

void TfrmResumo_BPA::btnListaClick() {
  ImprimeListaProducao(cdsLista, kTituloRelatorio, kLayoutResumoFaturaBpa, LinhasFiltro());
}

// Prints the current record alone, with all its lines that share the same procedure. The matching
// lines are gathered into cdsRel and go through the same layout as the full list, under another
// title.
void TfrmResumo_BPA::btnEspelhoClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  try {
    // The lines of the current record: same kind, number, unit and procedure.
    const std::vector<std::string> chave = {"TIPO", "CODIGO", "CD_UNIDADE", "CD_PROCED"};
    std::vector<std::string> valores;
    for (const auto& c : chave) valores.push_back(cdsLista.FieldByName(c).AsString());
    TClientDataSet copia("cdsCopia");
    // The search runs on a copy so that the grid's current line does not move.
    copia.SetData(cdsLista.Data());
    data::TDataPacket linhas = data::TDataPacket::FromColumns(copia.Data().Columns());
    for (copia.First(); !copia.Eof(); copia.Next()) {
      bool igual = true;
      // Keys are compared as text and the loop stops at the first difference; a line is kept only
      // when all four agree.
      for (size_t i = 0; i < chave.size() && igual; ++i) igual = copia.FieldByName(chave[i]).AsString() == valores[i];
      if (!igual) continue;
      std::vector<Variant> linha;
      for (size_t i = 0; i < copia.FieldCount(); ++i) linha.push_back(copia.Fields(i).Value());
      linhas.AppendRow(linha);
    }
    cdsRel.Close();
    cdsRel.SetData(linhas);
    const std::string tipo = valores[0];
    // Both sheet types share a title; SADT and surveillance lines fall under the last one.
    const std::string titulo = tipo == "FA" || tipo == "FA*" ? "FICHA DE ATENDIMENTO"
                               : tipo == "PROD"             ? "PRODUÇÃO"
                                                            : "OUTROS ATENDIMENTOS";
    ImprimeListaLayout(cdsRel, kTituloRelatorio,
                       ArquivoEmbutido(embedded::relatorios_ambulatorial_files(), kLayoutResumoFaturaBpa),
                       [&](report::Report& rel) {
                         // Components are looked up by name in the layout, and one that is absent
                         // is simply left out. The filter caption is emptied because this printout
                         // shows one record, not the result of a filter.
                         if (report::Component* c = rel.FindComponent("lblTitulo")) c->caption = titulo;
                         if (report::Component* c = rel.FindComponent("ppFiltro")) c->caption = "";
                       });
  } catch (const std::exception&) {
    MostraMensagem("Não há nada para imprimir!", 0);
  }
}

void TfrmResumo_BPA::btnBusca_ProfissionalClick() {
  // The code is copied only when the dialog was confirmed on an actual line; otherwise the box
  // keeps what it had. Focus returns to the box in either case.
  TfrmPesq_Profissional& f = frmPesq_Profissional();
  if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty())
    edProfissional->SetText(f.cdsPesquisa.FieldByName("CD_MEDICO").AsString());
  edProfissional->SetFocus();
}

void TfrmResumo_BPA::btnBusca_PacienteClick() {
  edPaciente->SetFocus();
  TfrmPesq_Paciente& f = frmPesq_Paciente();
  f.MostraBotoesCadastro();
  if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty())
    edPaciente->SetText(f.cdsLista.FieldByName("NMATRICULA").AsString());
}

void TfrmResumo_BPA::btnBusca_CBOClick() {
  edCBO->SetFocus();
  // A CBO whose FLG_ATIVO is null counts as active, since COALESCE turns it into T; only those
  // marked F are left out.
  PesquisaEditFiltro("CBO", "TU_CBO", "CD_CBO", "DE_CBO", "COALESCE(FLG_ATIVO, 'T') <> 'F'", *edCBO);
}

void TfrmResumo_BPA::btnBusca_ProcedimentoClick() {
  TfrmPesq_Procedimento_SUS& f = frmPesq_Procedimento_SUS();
  // Same rule as for the professional: a cancelled or empty lookup leaves the typed procedure
  // alone.
  if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty())
    edProcedimento->SetText(f.cdsPesquisa.FieldByName("CD_PROCED").AsString());
  edProcedimento->SetFocus();
}

}  // namespace orv
