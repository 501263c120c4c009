/*
 * Runs the neighbourhood register's form on top of the generic register form: a filtered list, a
 * detail panel for one record, a printed list and the merging of two neighbourhoods into one. The
 * search takes its municipality filter from a combo whose entries are kept in step with a list of
 * codes. A typed code is caught as raw text when it is set on the field, then padded or refused
 * when the user leaves the edit. A merge takes the marked rows, asks for confirmation, runs a
 * fixed list of statements and searches again.
 */
#include "tables/f_bairros.h"

#include "model/u_classe_cadmun.h"
#include "model/u_classe_regiao.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_change_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_municipios.h"
#include "tables/u_lista_impressa.h"
#include "tables/u_unificacao.h"

namespace orv {

// GCC 12 takes the inlined copies of literals into the strings built here for writes out of bounds (a
// false positive of its checks on std::string's inlined code at -O2 and above).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
const std::vector<std::string>& ComandosUnificacaoBairro() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> comandos = [] {
    std::vector<std::string> c;
    // Each table listed here has its rows moved from the removed code to the kept one, e.g. UPDATE
    // RUAS SET CD_BAIRRO = :MANTIDA WHERE CD_BAIRRO = :REMOVIDA. A table left out would go on
    // holding the removed code.
    for (const char* tabela :
         {"CADSOCIAL", "DOMICILIO", "BS_DOADOR", "VS_ESTABELECIMENTO", "ZOONOSE", "VIG_EPIDEMIOLOGICA", "RUAS"})
      c.push_back(std::string("UPDATE ") + tabela + " SET CD_BAIRRO = :MANTIDA WHERE CD_BAIRRO = :REMOVIDA");
    // Comes last, so that the rows of the tables above already point to the kept code when the
    // removed one goes.
    c.push_back("DELETE FROM REGIAO WHERE CD_BAIRRO = :REMOVIDA");
    return c;
  }();
  return comandos;
}
#pragma GCC diagnostic pop

// Turns typed text into the stored form of the code: " 12 " gives "00012". Text that is not a
// number, and numbers outside 1 to 99999 such as "0" or "100000", give nullopt.
std::optional<std::string> CodigoBairro(const std::string& texto) {
  std::optional<int> n = TryStrToInt(Trim(texto));
  if (!n || *n < 1 || *n > 99999) return std::nullopt;
  return ComZeros(*n, 5);
}

TfrmBairros& frmBairros() { return web::Session::Current().Single<TfrmBairros>(); }

TfrmBairros::TfrmBairros()
    : TfrmCadastro({.nome = "frmBairros",
                    .caption = ".: Cadastro de Bairros",
                    .direito = "acCadBairro",
                    .classe = &TRegiao::Classe(),
                    .chave = "CD_BAIRRO",
                    .descricao = "DESCRICAO",
                    .titulo_detalhes = "Dados do Bairro",
                    .colunas = {{"CD_BAIRRO", "Código"}, {"DESCRICAO", "Bairro"}, {"MUNICIPIO", "Município"},
                                {"UF", "UF"}},
                    .ordena_pela_chave = false,
                    .fecha_ao_cancelar = true},
                   dm().cdsBairro) {
  btnUnificar = btnImprimir->Parent()->Add<web::Button>("btnUnificar", "Unificar");
  edNome = EditPesquisa("edNome", "Nome", true);
  cbPesqMunicipios = pnPesquisa->Add<web::ComboBox>("cbPesqMunicipios");
  cbPesqMunicipios->SetFieldLabel("Município");
  cbPesqMunicipios->SetTag(3);
  // The merge works on marked rows, so the list must allow more than one.
  dbgLista->SetMultiSelect(true);

  // No length limit: a longer number must reach the code rule and be refused there.
  dbeCD_BAIRRO = CampoRegistro(pnDetalhes, "dbeCD_BAIRRO", "CD_BAIRRO", "Código", 0);
  dbeBAIRRO = CampoRegistro(pnDetalhes, "dbeBAIRRO", "DESCRICAO", "Nome", 60);
  auto* pnMunicipio = pnDetalhes->Add<web::Panel>("pnMunicipio", web::Panel::Direction::kRow);
  pnMunicipio->SetTitle("Município");
  dbeCD_MUNICIPIO = CampoRegistro(pnMunicipio, "dbeCD_MUNICIPIO", "CD_MUNICIPIO", "", 7);
  btnBuscaNaturalidade = pnMunicipio->Add<web::Button>("btnBuscaNaturalidade", "");
  btnBuscaNaturalidade->SetImageIndex(0);
  dbeMUNICIPIO = CampoRegistro(pnMunicipio, "dbeMUNICIPIO", "MUNICIPIO", "", 40);
  dbeUF = CampoRegistro(pnMunicipio, "dbeUF", "UF", "", 2);
  // Display only: the municipality is entered through its code or the search button.
  for (web::DBEdit* e : {dbeMUNICIPIO, dbeUF}) {
    e->SetTag(1);
    e->SetReadOnly(true);
  }

  dbeCD_BAIRRO->OnExit = [this] { dbeCD_BAIRROExit(); };
  btnBuscaNaturalidade->OnClick = [this] { btnBuscaNaturalidadeClick(); };
  btnUnificar->OnClick = [this] { btnUnificarClick(); };
  cbPesqMunicipios->OnChange = [this] { btnPesquisaClick(); };
  OnClose = [this](web::CloseAction&) { Registro().Close(); };
}

// Attaches the handlers to the opened record's fields and drops any text kept from an earlier
// record. OnSetText saves the text before the field takes it, for dbeCD_BAIRROExit to judge.
void TfrmBairros::AposAbrirRegistro() {
  digitado_.reset();
  Registro().FieldByName("CD_MUNICIPIO").OnChange = &TChange_principal::CD_MUNICIPIO_OnChange;
  Registro().FieldByName("CD_BAIRRO").OnSetText = [this](data::TField& campo, const std::string& texto) {
    digitado_ = texto;
    campo.SetAsString(texto);
  };
}

// Fills the filter combo and municipios_ together. The two fixed entries have no code, so combo
// entry n belongs to municipios_[n - 2]; adding another fixed entry means changing that offset in
// MontaPesquisa too.
void TfrmBairros::PreencheMunicipios() {
  Tdm& d = dm();
  cbPesqMunicipios->ClearItems();
  municipios_.clear();
  cbPesqMunicipios->AddItem("Todos", 0);
  cbPesqMunicipios->AddItem("Nenhum", 0);
  d.AbreLeitor(d.cdsAux, TCadmun::Classe().Get_SQL(kSGBD, 4));
  for (d.cdsAux.First(); !d.cdsAux.Eof(); d.cdsAux.Next()) {
    const std::string codigo = d.cdsAux.FieldByName("CD_MUNICIPIO").AsString();
    cbPesqMunicipios->AddItem(d.cdsAux.FieldByName("MUNICIPIO").AsString(), StrToIntSeguro(codigo));
    municipios_.push_back(codigo);
  }
  Tdm::FechaLeitor(d.cdsAux);
  cbPesqMunicipios->SetItemIndex(0);
}

void TfrmBairros::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  sql = TRegiao::Classe().Get_SQL(kSGBD, 0);
  // The name matches anywhere in the description: " centro " is searched as "%CENTRO%".
  if (!IsBlank(edNome->Text())) {
    sql += " WHERE (B.DESCRICAO LIKE CAST(:DESCRICAO AS VARCHAR(1000))) ";
    params.push_back({"DESCRICAO", data::Variant("%" + UpperCase(Trim(edNome->Text())) + "%")});
  }
  // Entry 0 adds no filter, entry 1 finds neighbourhoods without a municipality, and entry 3, for
  // example, filters by municipios_[1].
  const int filtro = cbPesqMunicipios->ItemIndex();
  if (filtro == 1) {
    sql += ClausulaFiltro(sql) + " (B.CD_MUNICIPIO IS NULL) ";
  } else if (filtro >= 2 && filtro - 2 < static_cast<int>(municipios_.size())) {
    sql += ClausulaFiltro(sql) + " (B.CD_MUNICIPIO = :CD_MUNICIPIO) ";
    params.push_back({"CD_MUNICIPIO", data::Variant(municipios_[filtro - 2])});
  }
}

void TfrmBairros::dbeCD_BAIRROExit() {
  data::TClientDataSet& cds = Registro();
  // The text as typed: the five-character field would cut a longer number to a valid one.
  const std::string texto = digitado_.value_or(dbeCD_BAIRRO->Text());
  // Cleared before the early return, so that an old text cannot be judged on a later exit.
  digitado_.reset();
  if (IsBlank(texto) || !cds.Active() || (cds.State() != data::dsInsert && cds.State() != data::dsEdit)) return;
  if (std::optional<std::string> codigo = CodigoBairro(texto)) {
    cds.FieldByName("CD_BAIRRO").SetAsString(*codigo);
    return;
  }
  MostraMensagem("Código inválido para bairros!", 0);
  cds.FieldByName("CD_BAIRRO").Clear();
  dbeCD_BAIRRO->SetText("");
  dbeCD_BAIRRO->SetFocus();
}

void TfrmBairros::btnBuscaNaturalidadeClick() {
  dbeCD_MUNICIPIO->SetFocus();
  PesquisaCampo("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO", Registro().FieldByName("CD_MUNICIPIO"),
                ClasseFormulario<TfrmMunicipios>("TfrmMunicipios"));
}

// The checks stop at the first one that fails, so the user is told of one missing field at a time.
bool TfrmBairros::ValidaGravacao() {
  return Obrigatorio("CD_BAIRRO", "O código do bairro é obrigatório!", dbeCD_BAIRRO) &&
         Obrigatorio("DESCRICAO", "O nome do bairro é obrigatório!", dbeBAIRRO) &&
         Obrigatorio("CD_MUNICIPIO", "O município do bairro é obrigatório!", dbeCD_MUNICIPIO);
}

std::string TfrmBairros::PerguntaExclusao() {
  return "Deseja excluir o bairro " + Registro().FieldByName("DESCRICAO").AsString() + " ?";
}

bool TfrmBairros::Imprime() {
  ImprimeLista(cdsLista, "Listagem_bairros", "bairros.json", false, "LIS_BAIRROS");
  return true;
}

void TfrmBairros::btnUnificarClick() {
  std::optional<ParUnificacao> par = LinhasMarcadas(*dbgLista, "CD_BAIRRO", "DESCRICAO", true);
  if (!par) {
    MostraMensagem(Tdm::UnificarMontaMensagem("BAIRROS"), 2);
    return;
  }
  Tdm& d = dm();
  // Extends both descriptions with what is found for each code in CADSOCIAL; the question and the
  // closing message both show the extended text.
  par->mantida.descricao += d.UnificarPegaReferencias("CADSOCIAL", "CD_BAIRRO", par->mantida.codigo);
  par->removida.descricao += d.UnificarPegaReferencias("CADSOCIAL", "CD_BAIRRO", par->removida.codigo);
  const std::string pergunta = Tdm::UnificarMontaConfirmacao(par->removida.codigo, par->removida.descricao,
                                                             par->mantida.descricao, par->mantida.codigo);
  if (MostraPergunta(pergunta, 3, 3, false) != web::mrYes) return;
  // If the merge does not succeed, the marks and the list stay as they are.
  if (!ExecutaUnificacao(ComandosUnificacaoBairro(), *par)) return;
  // One of the marked rows is gone after the merge, so the marks are dropped before the list is
  // searched again.
  dbgLista->ClearSelection();
  Pesquisa(cdsLista.RecNo());
  MostraMensagem("Bairro unificado\r\rBairro: " + par->removida.descricao + "\r\r" +
                     "Substituído pelo: " + par->mantida.descricao,
                 2);
}

}  // namespace orv
