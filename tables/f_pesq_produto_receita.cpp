/*
 * Searches products in two sources, CADEST and CADEST_OUTROS, and can merge them into one list
 * whose TIPO column tells them apart. AoMostrar restores the check boxes, applies the type set by
 * the caller and reads from the institution's settings which stock to show. Pesquisa hands that
 * setting to EstoqueDoProduto, which returns the stock subquery and the unit it needs, and builds
 * the select from them. GravaFiltros stores the check boxes when the dialog closes.
 */
#include "tables/f_pesq_produto_receita.h"

#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"
#include "tables/f_outros_medicamentos.h"
#include "tables/u_cadastro.h"

namespace orv {
namespace {

// Positions of the types in .campos, compared with the index of cmbCampo.
constexpr int kTodos = 0, kFarmacia = 1, kOutros = 2;
constexpr int kCorOutros = 0x808000;  // teal
const char* const kTelaPesqProdutoReceita = "PESQ_PRODUTO_RECEITA";

// Tied to the alias E of the outer query. A product without stock rows gives null, not zero, and
// null > 0 is not true, so the stock filter drops it.
const char* const kSoma = "(SELECT SUM(S.QUAN3) FROM ESTOQUE S WHERE S.CADPRO = E.CADPRO)";
// Not summed, so it relies on ESTOQUE holding at most one row for a product in a unit; a second
// one would make the subquery fail.
const char* const kDaUnidade =
    "(SELECT S.QUAN3 FROM ESTOQUE S WHERE S.CADPRO = E.CADPRO AND S.CD_UNIDADE = :UNIDADE_ESTOQUE)";


namespace pesq_produto_receita {
// Gives 0 when the unit record is not open, lacks the field or holds a null code.
int UnidadeDeTrabalho() {
  Tdm& d = dm();
  data::TField* f = d.cdsUA.Active() ? d.cdsUA.FindField("CD_UNIDADE") : nullptr;
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
}  // namespace pesq_produto_receita

// An empty result stands for closed settings, an absent field or a blank value, and AoMostrar
// replaces it with a default.
std::string Instituicao(const std::string& campo) {
  Tdm& d = dm();
  d.AtualizaParametros();
  data::TField* f = d.cdsConf.Active() ? d.cdsConf.FindField(campo) : nullptr;
  return f ? Trim(f->AsString()) : std::string();
}

}  // namespace

// "A" takes the working unit, "P" the configured one and "E" the combo's choice: position 1 is the
// working unit, later ones the listed unit. So "E" at position 2 with listed unit 7 gives
// kDaUnidade and 7. The remaining cases, "E" at position 0 among them, sum the units and return no
// unit, which tells Pesquisa to bind no UNIDADE_ESTOQUE.
ColunaEstoque EstoqueDoProduto(const std::string& mostrar, int unidade_trabalho, int unidade_estoque,
                               int unidade_combo, int unidade_listada) {
  if (mostrar == "A") return {kDaUnidade, unidade_trabalho};
  if (mostrar == "P") return {kDaUnidade, unidade_estoque};
  if (mostrar == "E" && unidade_combo == 1) return {kDaUnidade, unidade_trabalho};
  if (mostrar == "E" && unidade_combo > 1) return {kDaUnidade, unidade_listada};
  return {kSoma, std::nullopt};
}

TfrmPesq_Produto_Receita& frmPesq_Produto_Receita() {
  return web::Session::Current().Single<TfrmPesq_Produto_Receita>();
}

TfrmPesq_Produto_Receita::TfrmPesq_Produto_Receita()
    : TfrmPesquisa({.nome = "frmPesq_Produto_Receita",
                    .caption = "Localizando Produtos",
                    .tela = kTelaPesqProdutoReceita,
                    .campos = {"Todos", "Farmácia", "Outros"},
                    .colunas = {{"CADPRO", "Cód. Farma"},
                                {"CD_MEDICAMENTO", "Cód. Outro"},
                                {"DISC1", "Descrição"},
                                {"UNID1", "Unidade"},
                                {"ESTOQUE_TOTAL", "Estoque"}},
                    .nome_campo = "cmbTipo"}) {
  cmbCampo->SetFieldLabel("Tipo de Produro");
  cmbOpcao->SetFieldLabel("Opções de Pesquisa");
  pnAdicional->SetTitle("Filtro Adicional ");
  chAtivos = pnAdicional->Add<web::CheckBox>("chAtivos", "Somente Produtos Ativos");
  chEstoque = pnAdicional->Add<web::CheckBox>("chEstoque", "Somente com Estoque");
  pnEstoque = pnAdicional->Add<web::Panel>("pnEstoque", web::Panel::Direction::kRow);
  cmbUnidades = pnEstoque->Add<web::ComboBox>("cmbUnidades");
  cmbUnidades->SetFieldLabel("Referência do Campo Estoque");
  btnNovo = btnok->Parent()->Add<web::Button>("btnNovo", "&Novo");

  cmbOpcao->OnChange = [this] { edConteudo->SetText(""); };
  cmbCampo->OnChange = [this] { TipoMudou(); };
  btnNovo->OnClick = [this] { btnNovoClick(); };
  dbgLista->OnRowColor = [](data::TClientDataSet& lista, int& fundo, int& fonte) {
    (void)fundo;
    fonte = lista.FieldByName("TIPO").AsString() == "O" ? kCorOutros : 0;
  };
  OnClose = [this](web::CloseAction&) {
    UniFormClose();
    GravaFiltros();
  };
}

void TfrmPesq_Produto_Receita::AoMostrar() {
  Tdm& d = dm();
  d.CarregaPreferencias(UsuarioSessao(), kTelaPesqProdutoReceita);
  chAtivos->SetChecked(d.GetPreferencia("ATIVOS", "FALSE") == "TRUE");
  chEstoque->SetChecked(d.GetPreferencia("SALDO", "FALSE") == "TRUE");
  d.FechaPreferencias();

  cmbCampo->SetItemIndex(vTipo == "F" ? kFarmacia : vTipo == "O" ? kOutros : kTodos);
  cmbCampo->SetEnabled(cmbCampo->ItemIndex() == kTodos);
  // Called once the type is set, so that the stock box matches it from the start.
  TipoMudou();

  // User 0 may add without a rights check. The others need both inc and exc from DireitosTela.
  bool pode_incluir = UsuarioSessao() == 0;
  bool inc = false, alt = false, exc = false;
  if (!pode_incluir && d.DireitosTela(UsuarioSessao(), "Cad_Outros_Medicamentos", inc, alt, exc))
    pode_incluir = inc && exc;
  btnNovo->SetVisible(pode_incluir);

  vMostrar_Estoque = Instituicao("FLG_ESTOQUE_RECEITA");
  // "G" has no case in EstoqueDoProduto and so falls through to the sum over the units.
  if (vMostrar_Estoque.empty()) vMostrar_Estoque = "G";
  vUnidade_Estoque = Instituicao("CD_UNIDADE_ESTOQUE");
  if (vUnidade_Estoque.empty()) vUnidade_Estoque = "0";
  cmbUnidades->ClearItems();
  if (vMostrar_Estoque == "E") {
    // The first two entries carry 0 because EstoqueDoProduto decides them by position. The units
    // follow from position 2 and carry their codes, so this order must hold.
    cmbUnidades->AddItem("Geral", 0);
    cmbUnidades->AddItem("Unidade Atual", 0);
    d.AbreLeitor(d.cdsAux, "SELECT CD_UNIDADE, NOMEFANTASIA FROM CADUNI WHERE FLG_ATIVO = 'S' ORDER BY NOMEFANTASIA",
                 {});
    for (d.cdsAux.First(); !d.cdsAux.Eof(); d.cdsAux.Next())
      cmbUnidades->AddItem(d.cdsAux.FieldByName("NOMEFANTASIA").AsString(),
                           d.cdsAux.FieldByName("CD_UNIDADE").AsInteger());
    Tdm::FechaLeitor(d.cdsAux);
    cmbUnidades->SetItemIndex(0);
  }
  pnEstoque->SetVisible(vMostrar_Estoque == "E");
  btnok->SetEnabled(false);
  edConteudo->SetFocus();
}

void TfrmPesq_Produto_Receita::TipoMudou() { chEstoque->SetVisible(cmbCampo->ItemIndex() == kFarmacia); }

// Uses the keys and screen name that AoMostrar reads. A value other than "TRUE" is read back as
// cleared.
void TfrmPesq_Produto_Receita::GravaFiltros() {
  Tdm& d = dm();
  const int usuario = UsuarioSessao();
  d.CarregaPreferencias(usuario, kTelaPesqProdutoReceita);
  d.SetPreferencia("ATIVOS", chAtivos->Checked() ? "TRUE" : "FALSE", usuario, kTelaPesqProdutoReceita);
  d.SetPreferencia("SALDO", chEstoque->Checked() ? "TRUE" : "FALSE", usuario, kTelaPesqProdutoReceita);
  d.GravaPreferencias();
}

void TfrmPesq_Produto_Receita::Pesquisa() {
  const int tipo = cmbCampo->ItemIndex();
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  std::vector<data::TParam> params;
  // Added once, however many conditions name it, because parameters are matched by name.
  if (!texto.empty()) params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});

  std::vector<std::string> outros;
  if (chAtivos->Checked()) outros.push_back("(O.FLG_ATIVO = 'S')");
  if (!texto.empty()) outros.push_back(Semelhante("UPPER(O.DISC1)"));
  // Both selects must return the same columns in the same order for the union, hence the typed
  // nulls for what one source lacks.
  const std::string sql_outros =
      "SELECT CAST(NULL AS VARCHAR(11)) AS CADPRO, O.CD_MEDICAMENTO, O.CD_APLICACAO, CAST(O.DISC1 AS VARCHAR(200)) "
      "AS DISC1, O.UNID1, CAST('O' AS VARCHAR(1)) AS TIPO, CAST(NULL AS NUMERIC(18,4)) AS ESTOQUE_TOTAL FROM "
      "CADEST_OUTROS O" +
      Onde(outros);

  // Outside mode "E" the combo is empty and EstoqueDoProduto ignores both values taken from it.
  const int unidade_combo = cmbUnidades->ItemIndex();
  const ColunaEstoque estoque = EstoqueDoProduto(vMostrar_Estoque, pesq_produto_receita::UnidadeDeTrabalho(),
                                                 TryStrToInt(vUnidade_Estoque).value_or(0), unidade_combo,
                                                 cmbUnidades->ItemObject(unidade_combo));
  if (estoque.unidade) params.push_back({"UNIDADE_ESTOQUE", data::Variant(*estoque.unidade)});
  std::vector<std::string> produtos = {"(E.FLG_RECEITA = 'S')"};
  if (chAtivos->Checked()) produtos.push_back("(E.FLG_ATIVO = 'T')");
  if (!texto.empty()) produtos.push_back("(" + Semelhante("UPPER(E.DISC1)") + " OR " + Semelhante("UPPER(E.APDOS)") + ")");
  if (chEstoque->Visible() && chEstoque->Checked()) produtos.push_back("(" + estoque.expressao + " > 0)");
  // DISC1 comes back with two leading spaces for these products only, and a reader of the list
  // receives them too.
  const std::string sql_produtos =
      "SELECT E.CADPRO, CAST(NULL AS VARCHAR(11)) AS CD_MEDICAMENTO, E.CD_APLICACAO, CAST('  ' || E.DISC1 AS "
      "VARCHAR(200)) AS DISC1, E.UNID1, CAST('P' AS VARCHAR(1)) AS TIPO, CAST(" +
      estoque.expressao + " AS NUMERIC(18,4)) AS ESTOQUE_TOTAL FROM CADEST E" + Onde(produtos);

  std::string sql;
  if (tipo == kFarmacia) {
    sql = sql_produtos;
  } else if (tipo == kOutros) {
    sql = sql_outros;
  } else {
    // TIPO differs between the selects, so they share no equal rows and UNION ALL loses nothing by
    // not looking for duplicates.
    sql = sql_outros + " UNION ALL " + sql_produtos;
  }
  AbreLista(sql, std::move(params), "DISC1");
}

// The register form is not destroyed here, so its name field can still be read after it closes.
// For the same reason the tag goes back to 0, or a later opening would still be marked as a quick
// insert.
void TfrmPesq_Produto_Receita::btnNovoClick() {
  TfrmOutros_Medicamentos& f = frmOutros_Medicamentos();
  f.SetTag(kTagInsercaoRapida);
  f.ShowModal();
  f.SetTag(0);
  const std::string nome = Trim(f.edNome->Text());
  // A blank name keeps the text typed before; the search runs in both cases.
  if (!nome.empty()) edConteudo->SetText(nome);
  Pesquisa();
}

}  // namespace orv
