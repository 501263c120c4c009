/*
 * Links fields and edit boxes to lookup tables in two ways: checking a typed key and letting the
 * user pick one. ValidaCampoTabela and BuscaDescricao query by key and fill or clear the dependent
 * fields or boxes; the Pesquisa functions show a dialog and write the chosen code back.
 * AtualizaLinhaGrid and FocaCampo bring the screen in line after a check, and
 * CamposObrigatoriosTela looks for required fields left empty. Both key checks share the data
 * module's cdsValidacao, so each closes it and empties its parameters when done.
 */
#include "shell/u_pesquisa.h"

#include <charconv>
#include <memory>
#include <optional>

#include "model/u_classe_cadsocial_obrigatorios.h"
#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "platform/web/db_controls.h"
#include "platform/web/dialogs.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/session.h"
#include "shell/f_pesq_lista.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

namespace {


// A whole number written in the text (blanks around allowed), or nullopt.
std::optional<int64_t> Inteiro(const std::string& texto) {
  std::string_view t = TrimView(texto);
  // from_chars accepts a minus but no plus, so a leading plus is removed by hand: " +12 " gives
  // 12. The reading must also reach the end of the text, which turns away "12a"; an empty text or
  // a number beyond int64_t gives nullopt as well.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int64_t n = 0;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
  return n;
}

// The key's value as the kind asks: a whole number for "I", else the text; nullopt for a value that is
// no whole number under "I".
std::optional<data::Variant> ValorChave(const data::TField& f, char tipo) {
  if (tipo == 'I') {
    std::optional<int64_t> n = Inteiro(f.AsString());
    if (!n) return std::nullopt;
    return data::Variant(*n);
  }
  return data::Variant(f.AsString());
}

// Names the dataset does not have are passed over.
void LimpaRecebedores(data::TClientDataSet& ds, const std::vector<std::string>& recebe) {
  for (const std::string& nome : recebe)
    if (data::TField* f = ds.FindField(nome)) f->Clear();
}

// The data-aware control that shows the field, in the session's forms.
web::Control* ControleDoCampo(const data::TField& campo) {
  web::Session* s = web::Session::CurrentOrNull();
  if (!s) return nullptr;
  web::Control* achado = nullptr;
  for (web::Form* form : s->Forms()) {
    form->ForEach([&](web::Control& c) {
      // The walk goes on after a match; this test keeps the first control found.
      if (achado) return;
      auto* ligado = dynamic_cast<web::BoundControl*>(&c);
      if (ligado && ligado->BoundField() && ligado->BoundField()->Shows(&campo.DataSet(), campo.FieldName))
        achado = &c;
    });
    if (achado) break;
  }
  return achado;
}

// Gives the dialog what to search and shows it; true after OK with rows.
bool MostraPesquisa(TfrmPesquisa_Simples& f, const std::string& Descricao, const std::string& Tabela,
                    const std::string& CampoCodigo, const std::string& CampoNome, const std::string& Filtro,
                    const TClasseFormulario& ClasseNovo) {
  f.vDescricao = Descricao;
  f.vTabela = Tabela;
  f.vCampo_Codigo = CampoCodigo;
  f.vCampo_Nome = CampoNome;
  f.vFiltro = Filtro;
  f.vClasse_Novo = ClasseNovo;
  // OK alone is not enough: the callers read the chosen row straight away, so the dataset must be
  // open and hold one.
  return f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty();
}

void PesquisaNoCampo(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                     const std::string& CampoNome, const std::string& Filtro, data::TField& Campo,
                     const TClasseFormulario& ClasseNovo) {
  TfrmPesquisa_Simples& compartilhado = frmPesquisa_Simples();
  // A search opened from inside a search gets a dialog of its own.
  std::unique_ptr<TfrmPesquisa_Simples> segundo;
  if (compartilhado.Showing()) segundo = std::make_unique<TfrmPesquisa_Simples>();
  TfrmPesquisa_Simples& f = segundo ? *segundo : compartilhado;
  if (!MostraPesquisa(f, Descricao, Tabela, CampoCodigo, CampoNome, Filtro, ClasseNovo)) return;
  // The code is taken from the dialog before the target dataset is touched, and that dataset must
  // be in edit mode before the field is set.
  data::Variant codigo = f.cdsPesquisa.FieldByName(ParteAposPonto(CampoCodigo)).Value();
  EditaDataSet(Campo.DataSet());
  Campo.SetValue(codigo);
}

// A chosen row fills the box, and leaving the dialog without OK shows the message. OK on an empty
// result changes nothing and stays silent.
void PesquisaNoEdit(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                    const std::string& CampoNome, const std::string& Filtro, web::Edit& Edit) {
  TfrmPesquisa_Simples& f = frmPesquisa_Simples();
  if (MostraPesquisa(f, Descricao, Tabela, CampoCodigo, CampoNome, Filtro, {})) {
    Edit.SetText(f.cdsPesquisa.FieldByName(ParteAposPonto(CampoCodigo)).AsString());
  } else if (f.GetModalResult() != web::mrOk) {
    MostraMensagem("Nenhum Registro foi Selecionado!", 2);
  }
}

}  // namespace

// Checks the value of Campo against Tabela and copies the columns found into the receiving fields.
// An empty value just clears the receivers; an unknown key clears them and Campo too, then shows
// MsgErro. Campo_PK and Campo_Recebe may be comma lists: keys "A,B" with kinds "IS" give "A =
// :CHAVE0 AND B = :CHAVE1", A sent as a whole number and B as text. The names in a key list must
// exist both in the table and in the dataset, which supplies their values.
void ValidaCampoTabela(const std::string& Tabela, const std::string& Campo_PK, const std::string& Campo_Lookup,
                       const std::string& Campo_Recebe, const std::string& MsgErro, const std::string& Tipo_PK,
                       data::TField* Campo, const std::string& Grid) {
  const bool lista_recebe = Campo_Recebe.find(',') != std::string::npos;
  const bool lista_chave = Campo_PK.find(',') != std::string::npos;
  const std::vector<std::string> recebe = lista_recebe ? SeparaLista(Campo_Recebe) : std::vector<std::string>{Campo_Recebe};
  if (!Campo) return;
  data::TClientDataSet& ds = Campo->DataSet();
  const std::string origem = Campo->Origin;

  if (Campo->IsNull() || Campo->AsString().empty()) {
    LimpaRecebedores(ds, recebe);
    AtualizaLinhaGrid(origem);
    return;
  }

  std::string sql = "SELECT " + Campo_Lookup + " FROM " + Tabela + " WHERE ";
  std::vector<data::TParam> params;
  bool valido = true;
  if (lista_chave) {
    const std::vector<std::string> chaves = SeparaLista(Campo_PK);
    for (size_t i = 0; i < chaves.size() && valido; ++i) {
      const std::string nome = "CHAVE" + std::to_string(i);
      if (i > 0) sql += " AND ";
      sql += chaves[i] + " = :" + nome;
      // A key beyond the end of Tipo_PK counts as text.
      const char tipo = i < Tipo_PK.size() ? Tipo_PK[i] : ' ';
      std::optional<data::Variant> v = ValorChave(ds.FieldByName(chaves[i]), tipo);
      if (v) {
        params.push_back({nome, *v});
      } else {
        // Ends the loop with the statement half built; it is never run, because the query below
        // needs valido. The user then gets the same message as for an unknown key.
        valido = false;
      }
    }
  } else {
    // With a single key, LIKE is used only for CD_PROCED under kind "S". Tipo_PK is compared as a
    // whole here, not letter by letter as in a key list.
    const bool como = Tipo_PK == "S" && UpperAscii(Campo->FieldName) == "CD_PROCED";
    sql += Campo_PK + (como ? " LIKE :CHAVE0" : " = :CHAVE0");
    std::optional<data::Variant> v = ValorChave(*Campo, Tipo_PK == "I" ? 'I' : ' ');
    if (v) {
      params.push_back({"CHAVE0", *v});
    } else {
      valido = false;
    }
  }

  Tdm& d = dm();
  bool achou = false;
  if (valido) {
    // The dataset is shared, so it is closed before its command and parameters are replaced.
    d.cdsValidacao.Close();
    d.cdsValidacao.CommandText = sql;
    d.cdsValidacao.Params = params;
    d.cdsValidacao.Open();
    achou = !d.cdsValidacao.IsEmpty();
  }
  if (achou) {
    if (lista_recebe) {
      // Receivers and columns pair up by position, and the shorter of the two lists ends the
      // copying.
      for (size_t i = 0; i < recebe.size() && i < d.cdsValidacao.FieldCount(); ++i)
        if (data::TField* f = ds.FindField(recebe[i])) f->SetValue(d.cdsValidacao.Fields(i).Value());
    } else if (!Campo_Recebe.empty()) {
      if (data::TField* f = ds.FindField(Campo_Recebe)) {
        // The column is sought by its name; when Campo_Lookup is an expression and no column bears
        // that text, the first column is taken.
        data::TField* coluna = d.cdsValidacao.FindField(Trim(Campo_Lookup));
        f->SetValue((coluna ? *coluna : d.cdsValidacao.Fields(0)).Value());
      }
    }
  } else {
    d.cdsValidacao.Close();
    LimpaRecebedores(ds, recebe);
    Campo->Clear();
    // The cleared fields reach the browser before the message.
    if (web::Session* s = web::Session::CurrentOrNull()) s->Synchronize();
    MostraMensagem(MsgErro, 0);
    // A Grid of "S" leaves the focus alone; any other value sends it back to the control that
    // shows the field.
    if (Grid != "S") FocaCampo(*Campo);
  }
  d.cdsValidacao.Close();
  d.cdsValidacao.Params.clear();
  AtualizaLinhaGrid(origem);
}

void FocaCampo(const data::TField& Campo) {
  if (web::Control* controle = ControleDoCampo(Campo)) controle->SetFocus();
}

// Looks up the description of the code typed in EditCodigo. A blank code empties the description
// without a query or a message; an unknown one empties both boxes. EditDescricao may be null, and
// then the call only checks that the code exists.
void BuscaDescricao(const std::string& Tabela, const std::string& Chave, const std::string& CampoDescricao,
                    web::Edit& EditCodigo, web::Edit* EditDescricao, const std::string& Mensagem) {
  if (IsBlank(EditCodigo.Text())) {
    if (EditDescricao) EditDescricao->SetText("");
    return;
  }
  Tdm& d = dm();
  d.cdsValidacao.Close();
  d.cdsValidacao.CommandText = "SELECT " + CampoDescricao + " FROM " + Tabela + " WHERE " + Chave + " = :CHAVE";
  // The code is bound as text exactly as typed, unlike in ValidaCampoTabela, which turns keys of
  // kind "I" into numbers.
  d.cdsValidacao.Params = {{"CHAVE", data::Variant(EditCodigo.Text())}};
  d.cdsValidacao.Open();
  if (d.cdsValidacao.IsEmpty()) {
    EditCodigo.SetText("");
    if (EditDescricao) EditDescricao->SetText("");
    // A blank Mensagem lets the boxes be emptied without a word to the user.
    if (!IsBlank(Mensagem)) MostraMensagem(Mensagem, 2);
  } else if (EditDescricao) {
    data::TField* f = d.cdsValidacao.FindField(CampoDescricao);
    EditDescricao->SetText((f ? *f : d.cdsValidacao.Fields(0)).AsString());
  }
  d.cdsValidacao.Close();
  d.cdsValidacao.Params.clear();
}

void LimitaCaixaDaChave(web::Edit& Caixa, const std::string& Tabela, const std::string& Chave) {
  // The column's description alone: no row is read.
  data::TClientDataSet coluna("cdsColuna");
  dm().AbreConsulta(coluna, "SELECT FIRST 0 " + Chave + " FROM " + Tabela);
  const data::TField& f = coluna.Fields(0);
  // A text column of known size limits the length, an integer column limits the characters to
  // digits, and other types leave the box as it was.
  if (f.DataType == data::FieldType::String && f.Size > 0) Caixa.SetMaxLength(f.Size);
  if (data::IsIntegerType(f.DataType)) Caixa.SetCharacters(web::Characters::kDigits);
}

void PesquisaCampo(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                   const std::string& CampoNome, data::TField& Campo, const TClasseFormulario& ClasseNovo) {
  PesquisaNoCampo(Descricao, Tabela, CampoCodigo, CampoNome, "", Campo, ClasseNovo);
}

void PesquisaCampoSimples(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                          const std::string& CampoNome, data::TField& Campo) {
  PesquisaNoCampo(Descricao, Tabela, CampoCodigo, CampoNome, "", Campo, {});
}

void PesquisaCampoFiltro(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                         const std::string& CampoNome, const std::string& Filtro, data::TField& Campo) {
  PesquisaNoCampo(Descricao, Tabela, CampoCodigo, CampoNome, Filtro, Campo, {});
}

void PesquisaEdit(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                  const std::string& CampoNome, web::Edit& Edit) {
  PesquisaNoEdit(Descricao, Tabela, CampoCodigo, CampoNome, "", Edit);
}

void PesquisaEditFiltro(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                        const std::string& CampoNome, const std::string& Filtro, web::Edit& Edit) {
  PesquisaNoEdit(Descricao, Tabela, CampoCodigo, CampoNome, Filtro, Edit);
}

void PesquisaLista(const std::string& Titulo, const std::vector<std::string>& Lista, data::TField& Campo) {
  TfrmPesq_Lista& f = frmPesq_Lista();
  f.SetCaption(Titulo);
  f.FLista = Lista;
  // As in MostraPesquisa, OK counts only with an open list that has rows, since CODIGO is read
  // from the current one.
  if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return;
  std::string codigo = f.cdsLista.FieldByName("CODIGO").AsString();
  EditaDataSet(Campo.DataSet());
  Campo.SetAsString(codigo);
}

std::string NomeGrid(const web::Form& Form, const web::DBGrid& Grid) { return Form.Name() + "." + Grid.Name(); }

// Origem has the shape NomeGrid gives, form and grid joined by a dot, and is cut at the first dot.
// Without a dot, a session, such a form or a grid of that name, nothing happens. Standard
// exceptions are swallowed, so a failed redraw does not interrupt the check that asked for it.
void AtualizaLinhaGrid(const std::string& Origem) {
  if (IsBlank(Origem)) return;
  try {
    size_t ponto = Origem.find('.');
    if (ponto == std::string::npos) return;
    const std::string form = Origem.substr(0, ponto);
    const std::string grid = Utf8Left(Origem.substr(ponto + 1), 200);
    web::Session* s = web::Session::CurrentOrNull();
    web::Form* f = s ? s->FindForm(form) : nullptr;
    auto* g = f ? dynamic_cast<web::DBGrid*>(f->FindComponent(grid)) : nullptr;
    if (!g) return;
    g->RefreshRow();
    g->SetFocus();
  } catch (const std::exception&) {
  }
}

// Walks the table of rules, where the column named by Tela holds each field's rule for that
// screen: "S" stops with a message, "X" asks and stops only on No, and other values let an empty
// field pass. The first stop ends the walk, so later empty fields are not reported. Fields that
// DataSet does not have are passed over.
bool CamposObrigatoriosTela(data::TClientDataSet& DataSet, const std::string& Tela) {
  Tdm& d = dm();
  // The rules are read only while cdsPacFields is closed, so later calls reuse its rows and see a
  // changed rule only after it has been closed.
  if (!d.cdsPacFields.Active()) {
    d.cdsGet_Data.CommandText = TCadsocial_obrigatorios::Classe().Get_SQL(kSGBD, 0);
    d.cdsGet_Data.Params.clear();
    d.OpenSetDataTo(d.cdsGet_Data, d.cdsPacFields);
  }
  data::TClientDataSet& campos = d.cdsPacFields;
  for (campos.First(); !campos.Eof(); campos.Next()) {
    const std::string v = campos.FieldByName(Tela).AsString();
    data::TField* f = DataSet.FindField(campos.FieldByName("CAMPO").AsString());
    if (!f) continue;
    // A zero in a number field counts as filled; a text field is empty when null and also when it
    // holds "".
    const bool vazio = f->IsNull() || (data::IsTextType(f->DataType) && f->AsString().empty());
    if (!vazio) continue;
    const std::string descricao = campos.FieldByName("DESCRICAO").AsString();
    if (v == "S") {
      MostraMensagem("O Campo " + descricao + " é obrigatório!", 0);
      return false;
    }
    // The two 3s ask for a confirmation with Yes and No, Yes being the default. Outside a session
    // MostraPergunta gives 0, which is not mrNo, so the walk goes on.
    if (v == "X" && MostraPergunta("O Campo " + descricao + " deveria ser preenchido!" + "\r" +
                                       "Deseja continuar mesmo assim?",
                                   3, 3, false) == web::mrNo)
      return false;
  }
  return true;
}

}  // namespace orv
