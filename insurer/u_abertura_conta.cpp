// Starting a new insurer account from one attendance of the working unit (a discharged admission, an
// attendance sheet or an SADT order): the refusals, the header copied from the attendance and the patient,
// and what the attendance recorded elsewhere imported as valued launches. Nothing is written here: the
// account stays in insert state with its launches posted in the form's grids until it is saved.
#include "insurer/f_fatura_convenio.h"
#include "insurer/f_input_abertura_conta.h"
#include "insurer/f_input_tipo_conta.h"
#include "insurer/f_pesq_ficha_atendimento.h"
#include "insurer/f_pesq_sadt.h"
#include "insurer/u_valoracao.h"
#include "billing/u_change_orvalune.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_ex_requisicao.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_itens.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_rx_requisicao.h"
#include "model/u_classe_sadt.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_internacao.h"

namespace orv {

namespace {

using data::TClientDataSet;
using data::Variant;

// The order does not matter to the dialogs: TagDoTipo and Nome translate each value by name.
enum class TipoAberturaConta { Internacao, Ficha, Sadt };

// "Internação", "Ficha de Atendimento", "SADT": the attendance as the messages name it.
const char* Nome(TipoAberturaConta t) {
  return t == TipoAberturaConta::Internacao ? "Internação"
         : t == TipoAberturaConta::Ficha    ? "Ficha de Atendimento"
                                            : "SADT";
}

// The number dialog's Tag for the kind.
int TagDoTipo(TipoAberturaConta t) {
  return t == TipoAberturaConta::Internacao ? 0 : t == TipoAberturaConta::Ficha ? 1 : 2;
}

// The table question answered No while importing: the whole start is dropped.
struct Abandono {};

// The reference is to the dataset's own field, so it follows the current row and must not be used
// once the dataset is closed.
const data::TField& Campo(const TClientDataSet& ds, const char* nome) { return ds.FieldByName(nome); }
// Returns the value itself, which callers go on using after the dataset is closed, as Internacao
// does with ID_INTERNACAO.
Variant Conteudo(const TClientDataSet& ds, const char* nome) { return ds.FieldByName(nome).Value(); }

// A null time stays distinct from midnight, so the daily rate count can tell an hour that was not
// recorded.
std::optional<Time> Hora(const TClientDataSet& ds, const char* nome) {
  const data::TField& f = Campo(ds, nome);
  if (f.IsNull()) return std::nullopt;
  return f.AsTime();
}

}  // namespace

// One run of the account start. Executa settles the kind and number, then hands over to
// Internacao, Ficha or Sadt. Each of these makes its refusals first, then opens the empty
// structures, appends the account, copies the header, imports the launches and ends with Abre. The
// datasets belong to the form and the shared modules; the object itself holds just a reference to
// the form.
class TAberturaConta {
 public:
  explicit TAberturaConta(TfrmLancar_Conta& f) : f_(f) {}

  void Executa() {
    // An account already open, whether being edited or just read, is not replaced.
    if (dmOvlu().cdsConta.Active()) return;
    TipoAberturaConta tipo;
    // A caller that sets Tag and one of the numbers skips the kind dialog. If several are set, the
    // admission wins, then the sheet.
    if (f_.Tag() != 0 && (f_._Internacao >= 1 || f_._Ficha > 0 || f_._SADT > 0)) {
      tipo = f_._Internacao >= 1 ? TipoAberturaConta::Internacao
             : f_._Ficha > 0     ? TipoAberturaConta::Ficha
                                 : TipoAberturaConta::Sadt;
    } else {
      TfrmInputTipoConta& escolha = frmInputTipoConta();
      if (escolha.ShowModal() != web::mrOk) return;
      const std::string t = UpperAscii(escolha.TipoConta());
      // "I" is an admission and "A" a sheet; any other letter is taken as an SADT order.
      tipo = t == "I" ? TipoAberturaConta::Internacao : t == "A" ? TipoAberturaConta::Ficha : TipoAberturaConta::Sadt;
    }
    // The number is read for the chosen kind alone. With _Ficha at 314 a sheet start goes ahead
    // with "314"; with 0 the text stays empty and the number dialog opens.
    const int dado = tipo == TipoAberturaConta::Internacao ? f_._Internacao
                     : tipo == TipoAberturaConta::Ficha    ? f_._Ficha
                                                           : f_._SADT;
    std::string numero = dado > 0 ? std::to_string(dado) : "";
    if (numero.empty()) {
      TfrmInputAberturaConta& entrada = frmInputAberturaConta();
      entrada.SetTag(TagDoTipo(tipo));
      if (entrada.ShowModal() == web::mrOk) numero = Trim(entrada.edNumeroInternacao->Text());
      // Both a cancelled dialog and a blank number lead to this question, and the answer 6 opens
      // the search.
      if (IsBlank(numero) &&
          MostraPergunta(std::string("Você não informou o número da ") + Nome(tipo) + "! Deseja pesquisar?", 3, 3,
                         false) == 6)
        numero = Pesquisa(tipo);
    }
    // Nothing has been opened yet, so giving up here needs no cleanup.
    if (IsBlank(numero)) return;
    try {
      switch (tipo) {
        case TipoAberturaConta::Internacao: Internacao(numero); break;
        case TipoAberturaConta::Ficha: Ficha(numero); break;
        case TipoAberturaConta::Sadt: Sadt(numero); break;
      }
    } catch (const Abandono&) {
      // Abandono does not derive from std::exception, so it needs this handler of its own. The
      // user has just refused the table, so no message follows. cdsAux may still hold the copy
      // ImportaProcedimento was comparing with, and btnCancelarClick then drops the half-built
      // account.
      Tdm::FechaLeitor(dm().cdsGet_Data);
      dm().cdsAux.Close();
      f_.btnCancelarClick();
    } catch (const std::exception& e) {
      // Any other failure is reported and the account closed unsaved, together with the work
      // datasets that an interrupted import can leave open.
      MostraMensagem(std::string("Não é possível realizar o lançamento!\r\rErro: ") + e.what(), 1);
      Tdm::FechaLeitor(dm().cdsGet_Data);
      dm().cdsAux.Close();
      dm().cdsRetorno.Close();
      f_.FechaConta();
      f_.LimpaTela();
    }
  }

 private:
  // The attendance search of the kind; the chosen number, empty when none.
  std::string Pesquisa(TipoAberturaConta tipo) {
    // Each search returns the number its kind is looked up by: CD_INTERNACAO for admissions,
    // NFICHA for sheets and SADT orders.
    if (tipo == TipoAberturaConta::Internacao) {
      TfrmPesq_Internacao& p = frmPesq_Internacao();
      p.vModulo = "H";
      if (p.ShowModal() != web::mrOk || !p.cdsLista.Active() || p.cdsLista.IsEmpty()) return "";
      return p.cdsLista.FieldByName("CD_INTERNACAO").AsString();
    }
    if (tipo == TipoAberturaConta::Ficha) {
      TfrmPesq_FichaAtendimento& p = frmPesq_FichaAtendimento();
      p.vUnidade = 0;
      p.vSomenteUnidadeAtual = true;
      const bool ok = p.ShowModal() == web::mrOk;
      // The dialog object is shared, so the restriction is lifted as soon as it closes and does
      // not carry over to other callers.
      p.vSomenteUnidadeAtual = false;
      if (!ok || !p.cdsPesquisa.Active() || p.cdsPesquisa.IsEmpty()) return "";
      return p.cdsPesquisa.FieldByName("NFICHA").AsString();
    }
    TfrmPesq_SADT& p = frmPesq_SADT();
    if (p.ShowModal() != web::mrOk || !p.cdsLista.Active() || p.cdsLista.IsEmpty()) return "";
    return p.cdsLista.FieldByName("NFICHA").AsString();
  }

  // The number as a whole number; otherwise the kind's message and nothing.
  static std::optional<int> Numero(TipoAberturaConta tipo, const std::string& numero) {
    const std::optional<int> n = TryStrToInt(Trim(numero));
    if (!n) MostraMensagem(std::string("Número da ") + Nome(tipo) + " inválido!", 2);
    return n;
  }

  // Looks the attendance up into the form's cdsAux; not found: asks, offers the search and looks again.
  // False when the user stops or a number is not whole.
  bool Procura(TipoAberturaConta tipo, std::string numero, const std::function<void(int)>& le, const char* pergunta,
               const std::function<void()>& nao_achou = {}) {
    std::optional<int> n = Numero(tipo, numero);
    if (!n) return false;
    le(*n);
    if (!f_.cdsAux.IsEmpty()) return true;
    // Runs before the question, so the form's old number is gone even if the user then stops.
    if (nao_achou) nao_achou();
    numero = MostraPergunta(pergunta, 3, 3, false) == 6 ? Pesquisa(tipo) : "";
    if (IsBlank(numero) || !(n = Numero(tipo, numero))) return false;
    // This second lookup is not tested: true can come back with cdsAux empty, so callers must
    // check IsEmpty before reading a field.
    le(*n);
    return true;
  }

  // The empty account and launch structures.
  void Estruturas() {
    // Opening cdsConta makes Executa return at once from then on, so this is called after all the
    // refusals. Procedures and other expenses are two datasets with the same launch structure.
    LeConsulta(dmOvlu().cdsConta, TContas::Classe().Get_SQL(kSGBD, 1), {});
    for (TClientDataSet* ds : {&f_.cdsContaLan, &f_.cdsContaOut})
      LeConsulta(*ds, TContas_lanctos::Classe().Get_SQL(kSGBD, 1), {});
  }

  // The plan of `cd_plano`, or the empty structure without one.
  void Plano(const Variant& convenio, const Variant& cd_plano) {
    // Null is tested before the text is read. Either way cdsPlan ends up open, so callers may ask
    // it IsEmpty.
    if (cd_plano.IsNull() || IsBlank(cd_plano.AsString()))
      LeConsulta(f_.cdsPlan, TPlanos::Classe().Get_SQL(kSGBD, 1), {});
    else
      LeConsulta(f_.cdsPlan, TPlanos::Classe().Get_SQL(kSGBD, 3), {{"CD_CONVENIO", convenio}, {"CD_PLANO", cd_plano}});
  }

  // The patient's plan as the register holds it.
  Variant PlanoDoPaciente(const Variant& matricula) {
    // Borrows the form's cdsAux, so the caller must have finished with it. The value is taken out
    // before the dataset closes; a patient not found gives null, which Plano turns into the empty
    // structure.
    TClientDataSet& aux = f_.cdsAux;
    aux.Close();
    LeConsulta(aux, TCadsocial::Classe().Get_SQL(kSGBD, 23), {{"NMATRICULA", matricula}});
    const Variant plano = aux.IsEmpty() ? Variant::Null() : Conteudo(aux, "CD_PLANO");
    aux.Close();
    return plano;
  }

  // Field rules ready, the account appended.
  void NovaConta() {
    // The rules and the change handler are in place before the append, so they already apply to
    // the first values copied in.
    f_.PreparaLancamentos();
    TClientDataSet& conta = dmOvlu().cdsConta;
    data::TField& proced = conta.FieldByName("ID_PROCED");
    // A handler already set is kept, so repeated starts do not replace it.
    if (!proced.OnChange) proced.OnChange = TChange_Orvalune::Id_Proced_Conta_OnChange;
    // Leaves the account in insert state, which the header copies that follow rely on.
    conta.Append();
    conta.FieldByName("CD_UNIDADE").SetValue(Conteudo(dm().cdsUA, "CD_UNIDADE"));
  }

  // Each pair is destination first, source second: {"CD_CID1", "CD_CID_PRINC"} fills CD_CID1 of
  // the account from CD_CID_PRINC of the attendance.
  static void Copia(const TClientDataSet& origem, std::initializer_list<std::pair<const char*, const char*>> campos) {
    TClientDataSet& conta = dmOvlu().cdsConta;
    for (const auto& [destino, de] : campos) conta.FieldByName(destino).SetValue(Conteudo(origem, de));
  }

  // Sets `campo` of the launch being appended, its change rules running; false when the rules left the
  // launch (the team dialog wrote the launches instead).
  bool Atribui(TClientDataSet& ds, const char* campo, const Variant& valor) {
    // The flag is cleared before each assignment and read after it, so a refusal counts for this
    // value alone. It is turned into an exception here, once the field's change rules have
    // returned.
    f_.tabela_recusada_ = false;
    ds.FieldByName(campo).SetValue(valor);
    if (f_.tabela_recusada_) throw Abandono{};
    return Editando(ds);
  }

  // A procedure launch set field by field in the grid's column order (the professional before the procedure,
  // so that the valuation knows the accreditation), posted unless a launch of the same procedure was posted
  // before.
  void ImportaProcedimento(const Variant& data, const Variant& hora, const Variant& id_proced, const Variant& medico,
                           const Variant& qtd) {
    // The posted launches are copied before the append, so the duplicate check can move through
    // the copy without leaving the new line, and the new line cannot match itself.
    TClientDataSet& lan = f_.cdsContaLan;
    TClientDataSet& copia = dm().cdsAux;
    copia.Close();
    copia.SetData(lan.Data());
    copia.First();
    lan.Append();
    // The single recorded hour fills both the start and the end. Changing this order changes what
    // the rules of each later field can see.
    const std::pair<const char*, const Variant*> campos[] = {{"DATA", &data},        {"HR_INI", &hora},
                                                             {"HR_FIM", &hora},      {"CD_MEDICO", &medico},
                                                             {"ID_PROCED", &id_proced}, {"QTD_REAL", &qtd}};
    for (const auto& [campo, valor] : campos) {
      // The rules have already dealt with the launch, so there is nothing left to post or cancel.
      if (!Atribui(lan, campo, *valor)) {
        copia.Close();
        return;
      }
    }
    // Read back from the line rather than from the argument, so the comparison uses the procedure
    // as the change rules left it. A null procedure is never taken as a repeat.
    const Variant id = Conteudo(lan, "ID_PROCED");
    const bool repetido = !id.IsNull() && copia.Locate("ID_PROCED", id);
    copia.Close();
    // Of several requests for one procedure the first stays; the later ones are cancelled, not
    // added to its quantity.
    if (repetido)
      lan.Cancel();
    else
      lan.Post();
  }

  // An other expense of a stock item; `data` empty keeps the new line's date.
  void ImportaItem(const TClientDataSet& item, const Variant& data) {
    // Unlike procedures, items are not checked for repeats: two requests of one product give two
    // lines.
    TClientDataSet& out = f_.cdsContaOut;
    out.Append();
    if (!data.IsNull() && !Atribui(out, "DATA", data)) return;
    // TIPOPRO "P" becomes expense type "2"; every other value, blank included, becomes "3".
    const char* tipo = Trim(Campo(item, "TIPOPRO").AsString()) == "P" ? "2" : "3";
    // The type is set before the product and the quantity last. The chain stops at the first
    // assignment that ends the edit, and the line is then not posted here.
    if (!Atribui(out, "CD_TIPO_DESPESA", Variant(tipo)) || !Atribui(out, "CADPRO", Conteudo(item, "CADPRO")) ||
        !Atribui(out, "FLG_MEDMAT_UTILIZACAO", Conteudo(item, "FLG_MEDMAT_UTILIZACAO")) ||
        !Atribui(out, "QTD_REAL", Conteudo(item, "QTD")))
      return;
    out.Post();
  }

  // The rows of `sql` into the module's cdsRetorno, each handed to `linha`; false when there was none.
  bool ParaCada(const std::string& sql, std::vector<data::TParam> params,
                const std::function<void(const TClientDataSet&)>& linha) {
    // The callback must not use cdsRetorno, which is being walked; ImportaProcedimento keeps its
    // copy in cdsAux for that reason. Closing first also clears rows left by a run that stopped
    // halfway.
    TClientDataSet& rows = dm().cdsRetorno;
    rows.Close();
    LeConsulta(rows, sql, std::move(params));
    // Tells whether the query had rows, not whether any launch was posted; Ficha chooses its
    // second stock query by it.
    const bool alguma = !rows.IsEmpty();
    for (rows.First(); !rows.Eof(); rows.Next()) linha(rows);
    rows.Close();
    return alguma;
  }

  // The last step of each kind, once header and launches are in place. Deleting is turned off
  // because the account is not saved yet.
  void Abre(char tipo) {
    f_.MostraTipo(tipo);
    f_.btnExcluir->SetEnabled(false);
    f_.Estado(true);
  }

  void Internacao(const std::string& numero) {
    TClientDataSet& aux = f_.cdsAux;
    const Variant unidade = Conteudo(dm().cdsUA, "CD_UNIDADE");
    // Procura calls this once or twice, so it closes the previous result first. The unit is part
    // of the key: an admission of another unit counts as not found.
    auto le = [&](int n) {
      aux.Close();
      LeConsulta(aux, TInternacao::Classe().Get_SQL(kSGBD, 10),
                 {{"CD_UNIDADE", unidade}, {"CD_INTERNACAO", Variant(static_cast<int64_t>(n))}});
    };
    if (!Procura(TipoAberturaConta::Internacao, numero, le, "Internação não encontrada! Deseja pesquisar?")) return;
    // Reached when the number picked in the search is not found either, which Procura leaves to
    // its caller.
    if (aux.IsEmpty()) {
      aux.Close();
      MostraMensagem("Número da Internação inválido!", 2);
      return;
    }
    // The daily rates and the item dates below are worked out from the discharge date, so it has
    // to exist.
    if (Campo(aux, "DT_SAIDA").IsNull()) {
      aux.Close();
      MostraMensagem(
          "Esta Internação ainda está ativa! Não é possível lançar o orvalune antes de ser lançada a Alta do "
          "Paciente!",
          2);
      return;
    }
    // "0" marks SUS, the value the summary list also leaves out. A blank TIPO_CIH passes here,
    // while Ambulatorial refuses it.
    if (Trim(Campo(aux, "TIPO_CIH").AsString()) == "0") {
      aux.Close();
      MostraMensagem("Esta internação está lançada para o SUS! Verifique o convênio da Internação!", 2);
      return;
    }
    // The user typed CD_INTERNACAO; from here on the internal ID_INTERNACAO is the key.
    const Variant id = Conteudo(aux, "ID_INTERNACAO");
    aux.Close();
    f_.Internacao = id.AsString();
    // Checked before Estruturas, so a refusal leaves no account open.
    if (ContaDoAtendimentoExiste(TContas::Classe().Get_SQL(kSGBD, 11), {{"ID_INTERNACAO", id}}, "internação")) return;

    Estruturas();
    TClientDataSet& interna = f_.cdsInterna;
    LeConsulta(interna, TInternacao::Classe().Get_SQL(kSGBD, 2), {{"ID_INTERNACAO", id}});
    LeConsulta(f_.cdsConv, TConvenios::Classe().Get_SQL(kSGBD, 2), {{"CD_CONVENIO", Conteudo(interna, "CD_CONVENIO")}});
    Plano(Conteudo(interna, "CD_CONVENIO"), Conteudo(interna, "CD_PLANO"));
    NovaConta();
    // The account date is the admission date, and the principal, secondary and associated
    // diagnoses go to CD_CID1, CD_CID2 and CD_CID3.
    Copia(interna, {{"ID_INTERNACAO", "ID_INTERNACAO"},
                    {"CD_CONVENIO", "CD_CONVENIO"},
                    {"TIPO_CIH", "TIPO_CIH"},
                    {"CONVENIO", "CONVENIO"},
                    {"CD_PLANO", "CD_PLANO"},
                    {"DE_PLANO", "DE_PLANO"},
                    {"APRESENTACAO", "APRESENTACAO"},
                    {"DT_CONTA", "DT_INTERNA"},
                    {"NMATRICULA", "NMATRICULA"},
                    {"CD_CARATER_INTERNA_TISS", "CD_CARATER_INTERNA_TISS"},
                    {"CD_TIPO_INTER", "CD_TIPO_INTER"},
                    {"CD_CID1", "CD_CID_PRINC"},
                    {"CD_CID2", "CD_CID_SEC"},
                    {"CD_CID3", "CD_CID_ASSOC"},
                    {"CD_CID_OBITO", "CD_CID_MORTE"},
                    {"NOME", "NOME"},
                    {"CPF", "CPF"},
                    {"SEXO", "SEXO"},
                    {"DATANASCIMENTO", "DATANASCIMENTO"},
                    {"NCARTAO", "NCARTAO"},
                    {"CONV_CARTEIRA", "CONV_CARTEIRA"},
                    {"DT_INTERNA", "DT_INTERNA"},
                    {"HR_INTERNA", "HR_INTERNA"},
                    {"DT_SAIDA", "DT_SAIDA"},
                    {"HR_SAIDA", "HR_SAIDA"},
                    {"CD_COBRANCA", "CD_COBRANCA"},
                    {"DE_MOTIVO_COB", "DE_MOTIVO_COB"}});

    // Both dates serve twice: for the number of daily rates and for the test of each item's date.
    const Date entrada = Campo(interna, "DT_INTERNA").AsDate(),
               saida = Campo(interna, "DT_SAIDA").AsDate();
    TClientDataSet& plano = f_.cdsPlan;
    // The daily rate is launched when the plan names a procedure for it; an admission without a
    // plan gets none.
    if (!plano.IsEmpty() && !Campo(plano, "ID_PROCED").IsNull()) {
      TClientDataSet& out = f_.cdsContaOut;
      const int qtd = valoracao::QuantidadeDiarias(Trim(Campo(plano, "TIPO_DIARIA").AsString()), entrada,
                                                   Hora(interna, "HR_INTERNA"), saida, Hora(interna, "HR_SAIDA"));
      out.Append();
      // The quantity comes last, after the procedure it is valued with, and the line is posted if
      // all three values left it in edit.
      if (Atribui(out, "CD_TIPO_DESPESA", Variant("5")) && Atribui(out, "ID_PROCED", Conteudo(plano, "ID_PROCED")) &&
          Atribui(out, "QTD_REAL", Variant(static_cast<int64_t>(qtd))))
        out.Post();
    }

    // Shared by the two request queries that follow. Each row counts as one, with the professional
    // recorded on its own row.
    auto exame = [this](const TClientDataSet& r) {
      ImportaProcedimento(Conteudo(r, "DATA"), Conteudo(r, "HORA"), Conteudo(r, "ID_PROCED_1"),
                          Conteudo(r, "CD_MEDICO"), Variant(int64_t{1}));
    };
    ParaCada(TEx_requisicao::Classe().Get_SQL(kSGBD, 27), {{"ID_INTERNACAO", id}}, exame);
    // These go into the same grid as the rows above, so a procedure already launched from there is
    // skipped.
    ParaCada(TRx_requisicao::Classe().Get_SQL(kSGBD, 8), {{"ID_INTERNACAO", id}}, exame);
    ParaCada(TItens::Classe().Get_SQL(kSGBD, 4), {{"ID_INTERNACAO", id}}, [&](const TClientDataSet& r) {
      const data::TField& datas = Campo(r, "DATAS");
      // For a stay from 10 to 14 March, an item of the 14th keeps its date, while one of the 15th
      // or without a date is imported with the date the new line already has.
      const bool na_estadia = !datas.IsNull() && datas.AsDate() >= entrada && datas.AsDate() <= saida;
      ImportaItem(r, na_estadia ? datas.Value() : Variant::Null());
    });
    Abre('I');
  }

  // The account header of a sheet or an order; `numero` goes into NFICHA or NSADT.
  void CabecalhoAmbulatorial(const TClientDataSet& at, const char* numero) {
    // `numero` names the destination field: NFICHA for a sheet, NSADT for an order. The source
    // column is NFICHA in both.
    NovaConta();
    Copia(at, {{"CD_CONVENIO", "CD_CONVENIO"}, {"CONVENIO", "CONVENIO"}});
    // Skipped when blank, so no empty plan code is written into the account.
    if (!data::FieldBlank(at, "CD_PLANO")) Copia(at, {{"CD_PLANO", "CD_PLANO"}});
    Copia(at, {{"DT_CONTA", "DATA"},
               {numero, "NFICHA"},
               {"NMATRICULA", "NMATRICULA"},
               {"NOME", "PACIENTE"},
               {"CPF", "CPF"},
               {"SEXO", "SEXO"},
               {"DATANASCIMENTO", "DATANASCIMENTO"},
               {"NCARTAO", "NCARTAO"},
               {"CONV_CARTEIRA", "CONV_CARTEIRA"}});
  }

  // The working unit's sheet or order of `numero` read by `sql`, refused when its insurer is SUS or missing
  // (`sus`) or when `sql_conta` finds its account; its NFICHA, or null when the start stops.
  Variant Ambulatorial(TipoAberturaConta tipo, const std::string& numero, const std::string& sql, const char* pergunta,
                       const char* sus, const std::string& sql_conta, const char* campo_conta,
                       const char* atendimento) {
    TClientDataSet& aux = f_.cdsAux;
    const Variant unidade = Conteudo(dm().cdsUA, "CD_UNIDADE");
    auto le = [&](int n) {
      aux.Close();
      LeConsulta(aux, sql, {{"CD_UNIDADE", unidade}, {"NFICHA", Variant(static_cast<int64_t>(n))}});
    };
    // The callback clears the form's number when the first lookup fails, so the old one does not
    // stay beside a start that was given up.
    if (!Procura(tipo, numero, le, pergunta, [this] { f_.NFicha.clear(); })) return Variant::Null();
    // An attendance still not found after the search, one with a blank TIPO_CIH and one with "0"
    // all end with the `sus` message.
    const std::string cih = aux.IsEmpty() ? "" : Trim(Campo(aux, "TIPO_CIH").AsString());
    if (cih.empty() || cih == "0") {
      aux.Close();
      MostraMensagem(sus, 2);
      return Variant::Null();
    }
    // Taken before the dataset closes. It may differ from `numero` when the user picked another
    // attendance in the search.
    const Variant nficha = Conteudo(aux, "NFICHA");
    aux.Close();
    f_.NFicha = nficha.AsString();
    if (ContaDoAtendimentoExiste(sql_conta, {{"CD_UNIDADE", unidade}, {campo_conta, nficha}}, atendimento))
      return Variant::Null();
    return nficha;
  }

  void Ficha(const std::string& numero) {
    const Variant unidade = Conteudo(dm().cdsUA, "CD_UNIDADE");
    const Variant nficha =
        Ambulatorial(TipoAberturaConta::Ficha, numero, TFichaatendimento::Classe().Get_SQL(kSGBD, 2),
                     "Ficha de Atendimento não encontrada! Deseja pesquisar?",
                     "Esta FA está lançada para o SUS! Verifique o convênio da Ficha de Atendimento!",
                     TContas::Classe().Get_SQL(kSGBD, 13), "NFICHA", "Ficha de Atendimento");
    // Null means that the start was refused or given up, and the user stays on the screen as it
    // was.
    if (nficha.IsNull()) return;

    Estruturas();
    TClientDataSet& ficha = f_.cdsFicAte;
    // The sheet is read again into its own dataset because Ambulatorial closed cdsAux, which
    // PlanoDoPaciente is about to reuse.
    LeConsulta(ficha, TFichaatendimento::Classe().Get_SQL(kSGBD, 2), {{"CD_UNIDADE", unidade}, {"NFICHA", nficha}});
    LeConsulta(f_.cdsConv, TConvenios::Classe().Get_SQL(kSGBD, 2), {{"CD_CONVENIO", Conteudo(ficha, "CD_CONVENIO")}});
    // The plan comes from the patient's register here, whereas an admission brings its own.
    Plano(Conteudo(f_.cdsConv, "CD_CONVENIO"), PlanoDoPaciente(Conteudo(ficha, "NMATRICULA")));
    CabecalhoAmbulatorial(ficha, "NFICHA");
    TClientDataSet& conta = dmOvlu().cdsConta;
    const std::string carater = Trim(Campo(ficha, "CD_CARATER_ATEND").AsString());
    // "01" becomes "E" and "02" becomes "U"; with any other code the field is left alone.
    if (carater == "01" || carater == "02")
      conta.FieldByName("CD_CARATER_INTERNA_TISS").SetAsString(carater == "01" ? "E" : "U");
    const std::string atendimento = Trim(Campo(ficha, "CD_TIPO_ATEND").AsString());
    // "02" becomes "1" and "03" becomes "2"; other codes set nothing.
    if (atendimento == "02" || atendimento == "03")
      conta.FieldByName("CD_TISS_TIPO_CONSULTA").SetAsString(atendimento == "02" ? "1" : "2");

    const Variant medico = Conteudo(ficha, "CD_MEDICO");
    const std::vector<data::TParam> da_ficha = {{"CD_UNIDADE", unidade}, {"NFICHA", nficha}};
    // Each sheet row gives one launch, from the first that has its code: the insurer's tables in the order of
    // the table check, the row's equivalent, another table (which asks the table question).
    struct LinhaFicha {
      // `codigo` is the key that gathers several query rows into one entry; date and hour come
      // from the first row that had it.
      Variant codigo, data, hora, equivalente;
      std::vector<std::pair<int, Variant>> diretos;  // (the insurer's table order or -1, ID_PROCED)
    };
    std::vector<LinhaFicha> linhas;
    // Finds or adds the entry of a code, keeping the order of first appearance. The reference
    // holds until the next push_back, so the callers use it within one row.
    auto linha = [&](const TClientDataSet& r) -> LinhaFicha& {
      const Variant codigo = Conteudo(r, "CODIGO");
      for (LinhaFicha& l : linhas)
        if (l.codigo.AsString() == codigo.AsString()) return l;
      linhas.push_back({codigo, Conteudo(r, "DATA"), Conteudo(r, "HORA"), Variant::Null(), {}});
      return linhas.back();
    };
    // The sheet row's own ID_PROCED comes first, so the looked-up procedure's is ID_PROCED_1.
    ParaCada(TFichaatendimento::Classe().Get_SQL(kSGBD, 30), da_ficha, [&](const TClientDataSet& r) {
      // The first row with a diagnosis fills CD_CID1; after that the field is no longer null and
      // later rows do not replace it.
      if (Campo(conta, "CD_CID1").IsNull() && !Campo(r, "CD_CID").IsNull())
        conta.FieldByName("CD_CID1").SetValue(Conteudo(r, "CD_CID"));
      LinhaFicha& l = linha(r);
      // Falls back to ID_PROCED when the result has no column named ID_PROCED_1.
      const Variant id = Conteudo(r, r.FindField("ID_PROCED_1") ? "ID_PROCED_1" : "ID_PROCED");
      if (!id.IsNull())
        l.diretos.emplace_back(OrdemTabelaConvenio(f_.cdsConv, Campo(r, "CD_TABELA").AsString()), id);
    });
    ParaCada(TFichaatendimento::Classe().Get_SQL(kSGBD, 51), da_ficha, [&](const TClientDataSet& r) {
      LinhaFicha& l = linha(r);
      // The first equivalent found for a code is kept.
      if (l.equivalente.IsNull()) l.equivalente = Conteudo(r, "ID_PROCED_2");
    });
    // The launches wait until both queries have been read, because the choice for a code needs its
    // direct procedures and its equivalent together.
    for (const LinhaFicha& l : linhas) {
      // The lowest order of zero or more wins, the earlier row on a tie. With orders -1, 2 and 0
      // the third procedure is launched. With -1 alone the equivalent goes first, and without one
      // the procedure at -1 is used.
      const std::pair<int, Variant>* convenio = nullptr;
      for (const auto& d : l.diretos)
        if (d.first >= 0 && (!convenio || d.first < convenio->first)) convenio = &d;
      const Variant id = convenio              ? convenio->second
                         : !l.equivalente.IsNull() ? l.equivalente
                         : !l.diretos.empty()      ? l.diretos.front().second
                                                   : Variant::Null();
      // A code with no procedure at all gives no launch.
      if (!id.IsNull()) ImportaProcedimento(l.data, l.hora, id, medico, Variant(int64_t{1}));
    }

    // The stock requests linked to the sheet, else the patient's unlinked ones of its day at the stock unit.
    auto item = [this](const TClientDataSet& r) { ImportaItem(r, Variant::Null()); };
    // The second query runs when the first returns no row. One linked request is enough to leave
    // the unlinked ones out.
    if (!ParaCada(TItens::Classe().Get_SQL(kSGBD, 15),
                  {{"CD_UNIDADE_FA", Conteudo(ficha, "CD_UNIDADE")}, {"NFICHA", nficha}}, item))
      ParaCada(TItens::Classe().Get_SQL(kSGBD, 14),
               {{"NMATRICULA", Conteudo(ficha, "NMATRICULA")},
                {"DATA", Conteudo(ficha, "DATA")},
                {"CD_UNIDADE_ESTOQUE", Variant(static_cast<int64_t>(dmOvlu().Unidade_Estoque))}},
               item);
    Abre('A');
  }

  void Sadt(const std::string& numero) {
    const Variant unidade = Conteudo(dm().cdsUA, "CD_UNIDADE");
    const Variant nficha = Ambulatorial(TipoAberturaConta::Sadt, numero, TSadt::Classe().Get_SQL(kSGBD, 7),
                                        "SADT não encontrada! Deseja pesquisar?",
                                        "Este atendimento está lançada para o SUS! Verifique o convênio da SADT!",
                                        TContas::Classe().Get_SQL(kSGBD, 14), "NSADT", "SADT");
    if (nficha.IsNull()) return;

    Estruturas();
    TClientDataSet& sadt = f_.cdsSADT;
    // Read again into the form's own dataset, since the one used for the lookup is closed by now.
    LeConsulta(sadt, TSadt::Classe().Get_SQL(kSGBD, 7), {{"CD_UNIDADE", unidade}, {"NFICHA", nficha}});
    LeConsulta(f_.cdsConv, TConvenios::Classe().Get_SQL(kSGBD, 2), {{"CD_CONVENIO", Conteudo(sadt, "CD_CONVENIO")}});
    Plano(Conteudo(f_.cdsConv, "CD_CONVENIO"), PlanoDoPaciente(Conteudo(sadt, "NMATRICULA")));
    CabecalhoAmbulatorial(sadt, "NSADT");
    // Set after the header, because the account must already be in insert state.
    dmOvlu().cdsConta.FieldByName("CD_TISS_TIPO_ATEND").SetAsString("5");

    const Variant medico = Conteudo(sadt, "CD_MEDICO");
    // Each row brings its own quantity, while the professional comes from the order and is the
    // same for all rows.
    ParaCada(TSadt::Classe().Get_SQL(kSGBD, 8), {{"CD_UNIDADE", unidade}, {"NFICHA", nficha}},
             [&](const TClientDataSet& r) {
               ImportaProcedimento(Conteudo(r, "DATA"), Conteudo(r, "HORA"), Conteudo(r, "ID_PROCED_1"), medico,
                                   Conteudo(r, "QTD"));
             });
    Abre('S');
  }

  TfrmLancar_Conta& f_;
};

// A new object for each click, so nothing from an earlier start is kept in it.
void TfrmLancar_Conta::btnNovaContaClick() { TAberturaConta(*this).Executa(); }

}  // namespace orv
