// The launch grids of the insurer account form: columns, panels, buttons and keys, the item counters kept
// in the datasets' Tag, the carried times and expense type, the defaults of a new launch and the checks
// before a launch is posted. The group totals after post and delete are TotalizaLancamentos.
#include <climits>
#include <functional>

#include "insurer/f_fatura_convenio.h"
#include "insurer/f_pesq_produto_generica.h"
#include "billing/u_dm_ovlu.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/web/data_field.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tables/f_pesq_profissional.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::TField;
using web::ColumnEditor;

// One grid column as static data. The default editor lets a row leave it out, so {"HR_INI", " Hr.
// Início"} is a text column.
struct ColunaLancamento {
  const char* campo;
  const char* titulo;
  ColumnEditor editor = ColumnEditor::kText;
};

// The columns are added to the grid in this order. VALOR_TOTAL has to stay in the table, because
// Colunas looks it up by name and uses the result directly.
const ColunaLancamento kColunasProcedimento[] = {
    {"DATA", " Data", ColumnEditor::kDate},
    {"HR_INI", " Hr. Início"},
    {"HR_FIM", " Hr. Fim"},
    {"CD_MEDICO", " Profissional"},
    {"CD_TISS_TABELA", " Tabela"},
    {"ID_PROCED", " Procedimento"},
    {"CD_GRAU_PARTICIPACAO", " Particip."},
    {"QTD_SOLIC", "Solicitados", ColumnEditor::kNumber},
    {"QTD_REAL", "Realizados", ColumnEditor::kNumber},
    {"CD_VIA", " Via"},
    {"CD_TECNICA", "Téc."},
    {"VALOR_ACRES_DESC", "% Acr./Red.", ColumnEditor::kNumber},
    {"VALOR_UNIT", "$ Unitário", ColumnEditor::kNumber},
    {"VALOR_TOTAL", "$ Total"},
};

// The expense type decides what F7 and F8 search for in dbgContaOutKeyDown. There is no
// professional or participation column here, and VerificaLancamento does not ask for a
// professional in this grid. VALOR_TOTAL is required here as well.
const ColunaLancamento kColunasOutras[] = {
    {"CD_TIPO_DESPESA", " Tipo"},
    {"DATA", " Data", ColumnEditor::kDate},
    {"HR_INI", " Hr. Início"},
    {"HR_FIM", " Hr. Fim"},
    {"CD_TISS_TABELA", " Tabela"},
    {"ID_PROCED", " Procedimento"},
    {"CADPRO", " Medic./Mat."},
    {"FLG_MEDMAT_UTILIZACAO", " Uso"},
    {"QTD_REAL", "Qtde.", ColumnEditor::kNumber},
    {"CD_VIA", " Via"},
    {"CD_TECNICA", " Téc."},
    {"VALOR_ACRES_DESC", "% Acr./Red.", ColumnEditor::kNumber},
    {"VALOR_UNIT", "$ Unitário", ColumnEditor::kNumber},
    {"VALOR_TOTAL", "$ Total"},
    {"FABRICANTE", " Fabricante Medicamento/Material"},
};

// The fields Backspace empties in the other-expenses grid.
const char* const kApagaveis[] = {"CD_TIPO_DESPESA", "ID_PROCED", "CADPRO", "CD_TISS_TABELA"};

// The digit before the semicolon is the stored code. It is also the position in kTabelaDoTipo, is
// listed again among the valid codes of VerificaLancamento, and its values 2 and 3 are tested by
// F8, so a new type has to be carried through those places.
const std::vector<std::string> kTiposDespesa = {"1;GASES MEDICINAIS", "2;MEDICAMENTOS", "3;MATERIAIS",
                                                "4;TAXAS DIVERSAS",   "5;DIARIAS",      "6;ALUGUEIS"};

// The insurer's table for each expense type, 1 to 6.
const char* const kTabelaDoTipo[] = {"CD_TAB_GAS", "CD_TAB_MED", "CD_TAB_MAT", "CD_TAB_TAXA", "CD_TAB_DIA",
                                     "CD_TAB_ALUG"};

const char* const kFora = "A data informada está fora do período de internação!\rDeseja continuar mesmo assim?";

// Takes a begin and an end pointer, so the two tables of different length share one setup. The
// total is locked after the loop because the column must exist before FindColumn can return it.
void Colunas(web::DBGrid* grid, const ColunaLancamento* inicio, const ColunaLancamento* fim) {
  grid->SetReadOnly(false);
  grid->SetPaged(false);
  grid->SetTag(88);
  for (const ColunaLancamento* c = inicio; c != fim; ++c) grid->AddColumn(c->campo, c->titulo).Editor = c->editor;
  grid->FindColumn("VALOR_TOTAL")->ReadOnly = true;
}

// The day of a date field; an empty one comes before every date.
int32_t Dia(const TField& f) { return f.IsNull() ? INT32_MIN : f.AsDate().Days(); }

// Reads a field of the current record, trimmed. A closed or empty dataset, or a column it does not
// have, gives an empty string, so callers can read the insurer's settings without testing cdsConv
// first.
std::string Texto(const TClientDataSet& ds, const char* campo) {
  if (!ds.Active() || ds.IsEmpty()) return "";
  const TField* f = ds.FindField(campo);
  return f ? Trim(f->AsString()) : "";
}

// The callers in VerificaLancamento put no return after a refusal: they count on Abort to leave
// the handler, which keeps the record from being posted.
void Recusa(const std::string& mensagem) {
  MostraMensagem(mensagem, 2);
  data::Abort();
}

// [F4] of both grids.
void PesquisaTabelaTiss(TClientDataSet& ds) {
  // Done before the lookup opens, because the lookup is handed the field itself as its target.
  EditaDataSet(ds);
  PesquisaCampoSimples("TISS", "TISS_TABELA", "CD_TISS_TABELA", "DE_TISS_TABELA", ds.FieldByName("CD_TISS_TABELA"));
}

// [F7] of both grids: the procedure lookup on `tabela` with the hospital modality; on OK, ID_PROCED.
void PesquisaProcedimento(TClientDataSet& ds, const std::string& tabela) {
  // The form is obtained by reference and not created here, so its table and modality are set on
  // each call instead of relying on what it last held.
  TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
  f.vTabela = tabela;
  f.vModalidade = "H";
  // A cancelled dialog or an empty result leaves before EditaDataSet, so the launch is not put
  // into edit for nothing.
  if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return;
  EditaDataSet(ds);
  ds.FieldByName("ID_PROCED").SetValue(f.cdsLista.FieldByName("ID_PROCED").Value());
}

}  // namespace

// Builds both launch tabs in the same sequence: button bar, grid, details panel, and last the
// dataset events. The tab sheets must already exist. Buttons and keys end in the same KeyDown
// methods, so clicking [F7] does what pressing it does. The events have to be attached before the
// datasets are opened; otherwise LancamentosAbertos misses the load and the item counter does not
// continue from the stored items.
void TfrmLancar_Conta::MontaLancamentos() {
  // Holds the address of the form's member pointer, so one loop can create the button and also
  // store it where the other methods find it.
  struct Botao {
    web::Button** botao;
    const char* nome;
    const char* titulo;
    int tecla;
  };
  // The click handlers outlive this call, so they copy both the key function and the key code; a
  // reference to the loop's element would dangle once the bar is built.
  auto barra = [](web::TabSheet* aba, const std::string& nome, std::initializer_list<Botao> botoes,
                  std::function<void(int)> tecla) {
    auto* pn = aba->Add<web::Panel>(nome, web::Panel::Direction::kRow);
    for (const Botao& b : botoes) {
      *b.botao = pn->Add<web::Button>(b.nome, b.titulo);
      (*b.botao)->SetTag(88);
      (*b.botao)->OnClick = [tecla, k = b.tecla] { tecla(k); };
    }
  };
  // These capture just the form's this, so their copies inside the buttons refer to no local
  // variable.
  auto teclaLan = [this](int k) { dbgContaLanKeyDown(k); };
  auto teclaOut = [this](int k) { dbgContaOutKeyDown(k); };
  barra(tsServicosProfissionais, "pnBotoesContaLan",
        {{&btnProfissional_Proc, "btnProfissional_Proc", "[F2] - Profissional", web::kKeyF2},
         {&btnTabela_Proc, "btnTabela_Proc", "[F4] - Tabela", web::kKeyF4},
         {&btnProcedimento_Proc, "btnProcedimento_Proc", "[F7] - Procedimento", web::kKeyF7},
         {&btnParticipacao_Proc, "btnParticipacao_Proc", "[F8] - Participação", web::kKeyF8},
         {&btnIncluir_Proc, "btnIncluir_Proc", "[Insert] - Incluir", web::kKeyInsert},
         {&btnExcluir_Proc, "btnExcluir_Proc", "[Delete] - Excluir", web::kKeyDelete}},
        teclaLan);
  barra(tsOutrasDespesas, "pnBotoesContaOut",
        {{&btnTipo_Out, "btnTipo_Out", "[F2] - Tipo", web::kKeyF2},
         {&btnTabela_Out, "btnTabela_Out", "[F4] - Tabela", web::kKeyF4},
         {&btnProcedimento_Out, "btnProcedimento_Out", "[F7] - Procedimento", web::kKeyF7},
         {&btnMedMat_Out, "btnMedMat_Out", "[F8] - Medicam./Material", web::kKeyF8},
         {&btnIncluir_Out, "btnIncluir_Out", "[Insert] - Incluir", web::kKeyInsert},
         {&btnExcluir_Out, "btnExcluir_Out", "[Delete] - Excluir", web::kKeyDelete}},
        teclaOut);

  dbgContaLan = tsServicosProfissionais->Add<web::DBGrid>("dbgContaLan");
  Colunas(dbgContaLan, std::begin(kColunasProcedimento), std::end(kColunasProcedimento));
  dbgContaLan->SetDataSet(&cdsContaLan);
  // The two bool arguments are ignored: the handler decides on the key code alone.
  dbgContaLan->OnKeyDown = [this](int k, bool, bool) { dbgContaLanKeyDown(k); };
  dbgContaOut = tsOutrasDespesas->Add<web::DBGrid>("dbgContaOut");
  Colunas(dbgContaOut, std::begin(kColunasOutras), std::end(kColunasOutras));
  dbgContaOut->SetDataSet(&cdsContaOut);
  dbgContaOut->OnKeyDown = [this](int k, bool, bool) { dbgContaOutKeyDown(k); };

  // The current launch's details below each grid.
  struct Detalhe {
    // Kept per detail because one panel mixes datasets: VALOR_COE_UCO and VALOR_COE_F come from
    // cdsConv, beside the fields of the launch.
    TClientDataSet* ds;
    const char* campo;
    const char* rotulo;
  };
  // Control names derive from the panel's name without its "pn": the fourth detail of pnContaLan
  // gets the label lbContaLan4 and the text dbtContaLan4. The number also advances for details
  // with an empty caption, which get no label, so inserting a detail renames those after it.
  auto painel = [](web::TabSheet* aba, const std::string& nome, std::initializer_list<Detalhe> detalhes) {
    auto* pn = aba->Add<web::Panel>(nome, web::Panel::Direction::kRow);
    int n = 0;
    for (const Detalhe& d : detalhes) {
      const std::string sufixo = nome.substr(2) + std::to_string(++n);
      if (*d.rotulo) pn->Add<web::Label>("lb" + sufixo, d.rotulo);
      pn->Add<web::DBText>("dbt" + sufixo)->SetField(web::DataField(*d.ds, d.campo));
    }
    return pn;
  };
  pnContaLan = painel(tsServicosProfissionais, "pnContaLan",
                      {{&cdsContaLan, "CD_PROCED", ""},
                       {&cdsContaLan, "DE_PROCED", ""},
                       {&cdsContaLan, "MEDICO", ""},
                       {&cdsContaLan, "QTD_CH", "CH:"},
                       {&cdsContaLan, "VALOR_CUSTOOPER", "CO:"},
                       {&cdsConv, "VALOR_COE_UCO", "UCO:"},
                       {&cdsContaLan, "VALOR_CH", "$ CH:"},
                       {&cdsContaLan, "VALOR_PORTE", "$ Porte:"},
                       {&cdsContaLan, "VALOR_PORTE_ANEST", "$ Porte Anest.:"},
                       {&cdsContaLan, "VALOR_FILME", "Filme:"},
                       {&cdsConv, "VALOR_COE_F", "X"}});
  pnContaOut = painel(tsOutrasDespesas, "pnContaOut",
                      {{&cdsContaOut, "CD_PROCED", ""},
                       {&cdsContaOut, "DE_PROCED", ""},
                       {&cdsContaOut, "CD_TABELA", ""},
                       {&cdsContaOut, "DISC1", ""},
                       {&cdsContaOut, "UNID1", ""},
                       {&cdsContaOut, "CD_CADEST_TISS", ""},
                       {&cdsContaOut, "CD_CADEST_TUSS", ""},
                       {&cdsContaOut, "CD_CADEST_SIMPRO", ""}});

  // Both datasets share the handlers, which tell them apart by comparing the address received with
  // that of cdsContaLan.
  for (TClientDataSet* ds : {&cdsContaLan, &cdsContaOut}) {
    ds->AfterOpen = [this](TClientDataSet& d) { LancamentosAbertos(d); };
    ds->OnNewRecord = [this](TClientDataSet& d) { NovoLancamento(d); };
    // The checks sit in the Before event, while the post can still be stopped; the totals wait for
    // the After events, when the rows already reflect the change.
    ds->BeforePost = [this](TClientDataSet& d) { VerificaLancamento(d); };
    ds->BeforeDelete = [this](TClientDataSet& d) { ExcluiLancamento(d); };
    ds->AfterPost = [this](TClientDataSet& d) { TotalizaLancamentos(d); };
    ds->AfterDelete = [this](TClientDataSet& d) { TotalizaLancamentos(d); };
  }
}

// Needs both grids, so MontaLancamentos must have run first.
void TfrmLancar_Conta::ConfiguraEditoresGrid() {
  SelecionaTextoAoFocar(dbgContaLan);
  SelecionaTextoAoFocar(dbgContaOut);
}

// Restores the running state after a load. The item with the highest CD_ITEM supplies the times to
// carry, the expense type for the other-expenses grid, and the counter in Tag. With procedures 11,
// 12 and 13 the Tag becomes 3, and the next launch gets 14. An empty dataset clears the carried
// times.
void TfrmLancar_Conta::LancamentosAbertos(TClientDataSet& DataSet) {
  const bool procedimentos = &DataSet == &cdsContaLan;
  // These are references: assigning to them below changes the form's own members for the grid
  // concerned.
  std::string& inicio = procedimentos ? ProcInicio : OutInicio;
  std::string& fim = procedimentos ? ProcFim : OutFim;
  if (DataSet.IsEmpty()) {
    inicio.clear();
    fim.clear();
    return;
  }
  // The last item by number is the last row of the index CD_CONTA;CD_ITEM, whatever order the grid shows.
  int64_t ultimo = -1;
  std::string hr_ini, hr_fim, tipo;
  for (int r = 1; r <= DataSet.RecordCount(); ++r)
    DataSet.PeekRecord(r, [&] {
      const TField& item = DataSet.FieldByName("CD_ITEM");
      // Compared as numbers, because as text "19" would come after "110", the tenth item. Rows
      // without a number are skipped.
      if (item.IsNull() || item.AsLargeInt() <= ultimo) return;
      ultimo = item.AsLargeInt();
      hr_ini = DataSet.FieldByName("HR_INI").AsString();
      hr_fim = DataSet.FieldByName("HR_FIM").AsString();
      if (!procedimentos) tipo = DataSet.FieldByName("CD_TIPO_DESPESA").AsString();
    });
  // Still -1 when no row had a usable number; the carried values and the counter then stay as they
  // were.
  if (ultimo < 0) return;
  inicio = hr_ini;
  fim = hr_fim;
  if (!procedimentos) TipoDespesa = tipo;
  const std::string texto = std::to_string(ultimo);
  // The first digit marks the grid and the rest is the counter: 112 gives 12. A one-digit number
  // has no counter part, and stoi would throw on the empty rest.
  if (texto.size() > 1) DataSet.Tag = std::stoi(texto.substr(1));
}

// Fills in the defaults of a fresh record. The counter is raised first, so CD_ITEM uses the new
// value: with Tag at 4, a procedure becomes 15 and another expense 25. Without an open account the
// record gets no CD_CONTA and no date, and the percentage starts at zero.
void TfrmLancar_Conta::NovoLancamento(TClientDataSet& DataSet) {
  const bool procedimentos = &DataSet == &cdsContaLan;
  TClientDataSet& conta = dmOvlu().cdsConta;
  const bool com_conta = ContaAberta(conta);
  ++DataSet.Tag;
  if (com_conta) DataSet.FieldByName("CD_CONTA").SetValue(conta.FieldByName("CD_CONTA").Value());
  // The leading digit keeps the numbers of the two grids apart within one account.
  // LancamentosAbertos and ExcluiLancamento rely on this form, so the three must change together.
  DataSet.FieldByName("CD_ITEM").SetAsInteger(std::stoi((procedimentos ? "1" : "2") + std::to_string(DataSet.Tag)));
  TField& acres = DataSet.FieldByName("VALOR_ACRES_DESC");
  // The account's percentage is carried to procedures alone. Other expenses, a null percentage or
  // an account dataset without the column start at zero, not null.
  const TField* perc = com_conta ? conta.FindField("PERC_ACRES_DESC") : nullptr;
  if (procedimentos && perc && !perc->IsNull())
    acres.SetAsDecimal(perc->AsDecimal());
  else
    acres.SetAsDecimal(Decimal());
  const std::string& inicio = procedimentos ? ProcInicio : OutInicio;
  const std::string& fim = procedimentos ? ProcFim : OutFim;
  if (!procedimentos) {
    for (const char* c : {"NROAUX", "PORTEANEST"})
      if (TField* f = DataSet.FindField(c)) f->SetAsInteger(0);
    if (!IsBlank(TipoDespesa)) DataSet.FieldByName("CD_TIPO_DESPESA").SetAsString(TipoDespesa);
  }
  // Blank carried times leave the fields untouched, so the first launch of an account starts
  // without them.
  if (!IsBlank(inicio)) DataSet.FieldByName("HR_INI").SetAsString(inicio);
  if (!IsBlank(fim)) DataSet.FieldByName("HR_FIM").SetAsString(fim);
  if (com_conta) {
    const TField& internacao = conta.FieldByName("DT_INTERNA");
    // The admission date is preferred; an account without one uses its own date.
    DataSet.FieldByName("DATA").SetValue(internacao.IsNull() ? conta.FieldByName("DT_CONTA").Value() : internacao.Value());
  }
}

// Works in two stages: a question about the date, which the user can override with Yes, then field
// rules that cannot be overridden. Procedures need a procedure and a professional and end there;
// other expenses have their codes checked and need a procedure or a product. The first refusal
// leaves the method, so one message appears at a time.
void TfrmLancar_Conta::VerificaLancamento(TClientDataSet& DataSet) {
  const bool procedimentos = &DataSet == &cdsContaLan;
  // The date against the account's attendance: the admission's period, or the order's or sheet's day.
  const int32_t dia = Dia(DataSet.FieldByName("DATA"));
  std::string pergunta;
  // The open dataset tells what the account belongs to, and the admission takes precedence. An
  // open but empty cdsInterna asks nothing and does not fall through to the other two.
  if (cdsInterna.Active()) {
    // Both limits count as inside: for a stay from the 3rd to the 7th, the 3rd and the 7th pass
    // and the 8th raises the question. A null DT_SAIDA ranks before every date, so a dated launch
    // is asked about.
    if (!cdsInterna.IsEmpty() &&
        (dia < Dia(cdsInterna.FieldByName("DT_INTERNA")) || dia > Dia(cdsInterna.FieldByName("DT_SAIDA"))))
      pergunta = kFora;
  } else {
    // The order is looked at before the sheet; with neither open the pointer is null and no
    // question is raised.
    TClientDataSet* atendimento = cdsSADT.Active() ? &cdsSADT : cdsFicAte.Active() ? &cdsFicAte : nullptr;
    if (atendimento && !atendimento->IsEmpty() && dia != Dia(atendimento->FieldByName("DATA"))) {
      if (!procedimentos)
        pergunta = "A data informada está diferente da data do atendimento!\rDeseja continuar mesmo assim?";
      else if (atendimento == &cdsSADT)
        pergunta = "A data informada está diferente da data do Atendimento!\rDeseja continuar mesmo assim?";
      else
        pergunta = "A data informada está diferente da data do Atendimento!Deseja continuar mesmo assim?";
    }
  }
  // Any answer other than Yes aborts the post.
  if (!pergunta.empty() && MostraPergunta(pergunta, 3, 3, false) != web::mrYes) data::Abort();

  auto vazio = [&](const char* campo) { return IsBlank(DataSet.FieldByName(campo).AsString()); };
  if (procedimentos) {
    if (vazio("ID_PROCED")) Recusa("Informe o procedimento realizado!");
    if (vazio("CD_MEDICO")) Recusa("Informe o profissional/prestador que realizou o procedimento!");
    return;
  }
  // A blank value passes, so these codes are checked for being valid and not for being filled in.
  // The match is exact after trimming: " U " is accepted as an access route and "u" is refused.
  auto um_de = [&](const char* campo, std::initializer_list<const char*> validos) {
    const std::string v = Trim(DataSet.FieldByName(campo).AsString());
    if (v.empty()) return true;
    for (const char* ok : validos)
      if (v == ok) return true;
    return false;
  };
  if (!um_de("CD_TIPO_DESPESA", {"1", "2", "3", "4", "5", "6"})) Recusa("Tipo de Despesa Inválido! Deve ser de 1 à 6");
  if (!um_de("CD_VIA", {"U", "M", "D"}))
    Recusa("Via de Acesso inválida! Deve ser U - Única, M - Mesma via ou D - Diferentes vias");
  if (!um_de("CD_TECNICA", {"C", "V"}))
    Recusa("Técnica utilizada inválida! Deve ser C - Convencional ou V - Vídeolaparoscopia");
  // One of the two is enough; the row is refused when both are blank.
  if (vazio("ID_PROCED") && vazio("CADPRO"))
    Recusa("Informe um Procedimento ou Medicamento ou Material ou \"exclua\" esta linha!");
}

// Gives the number back when the newest item is deleted: with Tag at 5, deleting procedure 15
// lowers it to 4 and the next launch is 15 again. Deleting 13 leaves the counter alone, since
// lowering it would hand out 15 a second time.
void TfrmLancar_Conta::ExcluiLancamento(TClientDataSet& DataSet) {
  // A Tag of -99 is a marker, not a count; deletes made under it leave the Tag unchanged.
  if (DataSet.Tag == -99) return;
  const std::string digito = &DataSet == &cdsContaLan ? "1" : "2";
  if (DataSet.FieldByName("CD_ITEM").AsString() == digito + std::to_string(DataSet.Tag)) --DataSet.Tag;
}

// Serves the grid's keys and the bar's buttons alike, and ignores them while the grid is read-only
// or the dataset closed. The lookups change the current record without calling Post;
// VerificaLancamento judges the result when the record is posted.
void TfrmLancar_Conta::dbgContaLanKeyDown(int Key) {
  TClientDataSet& ds = cdsContaLan;
  if (dbgContaLan->ReadOnly() || !ds.Active()) return;
  switch (Key) {
    case web::kKeyF2: {
      TfrmPesq_Profissional& f = frmPesq_Profissional();
      if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return;
      EditaDataSet(ds);
      ds.FieldByName("CD_MEDICO").SetValue(f.cdsPesquisa.FieldByName("CD_MEDICO").Value());
      break;
    }
    case web::kKeyF4: PesquisaTabelaTiss(ds); break;
    // The search uses the insurer's table for professional services; without an insurer record
    // Texto passes an empty table name.
    case web::kKeyF7: PesquisaProcedimento(ds, Texto(cdsConv, "CD_TAB_PROF")); break;
    case web::kKeyF8:
      EditaDataSet(ds);
      PesquisaCampoSimples("Grau de Participação", "TISS_GRAU_PARTICIPACAO", "CD_GRAU_PARTICIPACAO",
                           "DE_GRAU_PARTICIPACAO", ds.FieldByName("CD_GRAU_PARTICIPACAO"));
      break;
    case web::kKeyInsert: ds.Append(); break;
    case web::kKeyDelete:
      // Deleting fires ExcluiLancamento and then TotalizaLancamentos, so the counter and the
      // totals need no handling here.
      if (!ds.IsEmpty()) ds.Delete();
      break;
    default: break;
  }
}

// The expense type of the current row steers this handler: F7 needs it to find the insurer's table
// and F8 to choose between medicines and materials. It is read on entry, so a call that changes
// the row must enter again to see the new one.
void TfrmLancar_Conta::dbgContaOutKeyDown(int Key) {
  TClientDataSet& ds = cdsContaOut;
  if (dbgContaOut->ReadOnly() || !ds.Active()) return;
  const std::string tipo = Trim(ds.FieldByName("CD_TIPO_DESPESA").AsString());
  switch (Key) {
    case web::kKeyF2: PesquisaLista(".: Pesquisa Tipo de Despesa", kTiposDespesa, ds.FieldByName("CD_TIPO_DESPESA")); break;
    case web::kKeyF4: PesquisaTabelaTiss(ds); break;
    case web::kKeyF7: {
      if (tipo.empty()) {
        MostraMensagem("Primeiro informe o tipo de despesa!", 2);
        return;
      }
      // Type "2" gives index 1, CD_TAB_MED. A longer text becomes 0 and a character other than 1
      // to 6 falls outside the range, so the lookup gets an empty table name and kTabelaDoTipo is
      // not indexed out of bounds.
      const int n = tipo.size() == 1 ? tipo[0] - '0' : 0;
      PesquisaProcedimento(ds, n >= 1 && n <= 6 ? Texto(cdsConv, kTabelaDoTipo[n - 1]) : "");
      break;
    }
    case web::kKeyF8: {
      // Types other than medicines and materials have no product to look up, so the key does
      // nothing, without a message.
      if (tipo != "2" && tipo != "3") return;
      TfrmPesq_Produto_Generica& f = frmPesq_Produto_Generica();
      f.vSomenteAtivos = "T";
      f.vTipoProduto = tipo == "2" ? "P" : "M";
      if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return;
      EditaDataSet(ds);
      ds.FieldByName("CADPRO").SetValue(f.cdsPesquisa.FieldByName("CADPRO").Value());
      break;
    }
    case web::kKeyInsert:
      ds.Append();
      // Runs after Append, so the picker works on the new record, where NovoLancamento has already
      // placed the carried type. Calling the handler again also rereads the type from that record.
      dbgContaOutKeyDown(web::kKeyF2);
      break;
    case web::kKeyDelete:
      if (!ds.IsEmpty()) ds.Delete();
      break;
    case web::kKeyBackspace: {
      // The whole field is emptied, not one character, and just for the columns in kApagaveis; in
      // QTD_REAL, for example, this handler does nothing.
      const std::string campo = dbgContaOut->CurrentField();
      for (const char* c : kApagaveis) {
        if (campo != c) continue;
        // An exception from entering edit or clearing the field ends here, so the keystroke shows
        // no error.
        try {
          EditaDataSet(ds);
          ds.FieldByName(campo).Clear();
        } catch (const std::exception&) {
        }
      }
      break;
    }
    default: break;
  }
}

}  // namespace orv
