/*
 * Maintains the street register, from search and entry to recoding and merging. A new street
 * starts from its postal code: AposIncluir leaves one postal-code edit on screen, dbeSIGEPExit
 * asks the web service and fills the open record, and FLG_SIGEP keeps the outcome, which later
 * decides whether the street may be changed, deleted or merged away. Searches go through
 * Pesquisar, which checks the numeric filters before MontaPesquisa turns them into SQL. Recoding
 * and merging bypass the edit record: they send a list of statements to ExecutaEmTransacao and
 * search again only when it succeeds.
 */
#include "tables/f_logradouros.h"

#include <chrono>
#include <optional>

#include "billing/u_dm_listas.h"
#include "model/u_classe_ruas.h"
#include "model/u_classe_tipologr.h"
#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/http_client.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_bairros.h"
#include "tables/f_municipios.h"
#include "tables/f_pesquisa_bairro.h"
#include "tables/u_lista_impressa.h"
#include "tables/u_unificacao.h"

namespace orv {
namespace {

// Width of the neighbourhood name while a stored street is shown; AposIncluir widens it to the
// value below and LayoutExibicao brings it back.
constexpr int kLarguraBairro = 220;
constexpr int kLarguraBairroInclusao = 340;
const char* const kMascaraCEP = "99999-999";

// Tables whose rows carry CD_LOGRADOURO. The code change and the merge both loop over this list
// before deleting the old street, so a table left out would keep pointing to a code that is gone.
// The merge also writes ENDERECO, CEP, CD_BAIRRO and CD_MUNICIPIO, so each table here needs those
// columns under the same names.
const char* const kTabelasEndereco[] = {"CADSOCIAL", "DOMICILIO", "VS_ESTABELECIMENTO"};

// The service's answer for the postal code's digits; throws when no address is set or the call fails.
std::string ConsultaCEP(const Configuracao& config, const std::string& digitos) {
  // The configured address is joined to the path as it stands, so it must end with a slash. The
  // digits 01310100 give an address ending in "ws/01310100/piped/".
  const std::string base = Trim(config.cep_endereco);
  if (base.empty()) throw std::runtime_error("endereço do serviço de CEP não configurado");
  web::HttpRequest req;
  req.url = base + "ws/" + digitos + "/piped/";
  // A limit of zero or less counts as 10 seconds. The connection alone never waits more than 10: a
  // limit of 30 gives 30 for the request and 10 to connect, a limit of 5 gives 5 for both.
  req.timeout = std::chrono::seconds(config.cep_tempo_limite > 0 ? config.cep_tempo_limite : 10);
  req.connect_timeout = std::min<std::chrono::milliseconds>(req.timeout, std::chrono::seconds(10));
  req.ca_file = config.ca_arquivo;
  return web::HttpGet(req).body;
}

// A blank value is stored as null: the neighbourhood and municipality columns are foreign keys.
void Atribui(data::TField& campo, const std::string& valor) {
  if (IsBlank(valor)) {
    campo.Clear();
  } else {
    campo.SetAsString(valor);
  }
}

// The text is read as an int and only then widened, so a code above 2147483647 can't come out of
// here. Blank text gives no value either, which is why callers test for blank first when blank is
// allowed.
std::optional<int64_t> Inteiro(const std::string& texto) {
  std::optional<int> n = TryStrToInt(Trim(texto));
  if (!n) return std::nullopt;
  return *n;
}

}  // namespace

// Tests only the start of the name, and in capitals: "AVENIDA PAULISTA" gives 8, while "RUA
// AVENIDA" and "Avenida Paulista" give 81. An empty name also gives 81.
int TipoLogradouroCEP(const std::string& nome) { return nome.rfind("AVENIDA", 0) == 0 ? 8 : 81; }

TfrmLogradouros& frmLogradouros() { return web::Session::Current().Single<TfrmLogradouros>(); }

TfrmLogradouros::TfrmLogradouros()
    : TfrmCadastro({.nome = "frmLogradouros",
                    .caption = ".: Cadastro de Logradouros",
                    .direito = "acCadLogradouro",
                    .classe = &TRuas::Classe(),
                    .chave = "CD_LOGRADOURO",
                    .descricao = "NOME",
                    .titulo_detalhes = "Dados do Logradouro",
                    .colunas = {{"CD_LOGRADOURO", "Código"},
                                {"TIPO", "Tipo"},
                                {"NOME", "Nome"},
                                {"BAIRRO", "Bairro"},
                                {"CEP", "CEP"},
                                {"MUNICIPIO", "Município"},
                                {"UF", "UF"},
                                {"NR_INI", "Nº de"},
                                {"NR_FIM", "Nº até"},
                                {"SEGMENTO", "Segto."},
                                {"AREA", "Área"}},
                    .ordena_pela_chave = false,
                    .fecha_ao_cancelar = true},
                   dm().cdsLogradouro) {
  // Added to the parent of the print button so that both land in the same bar as the inherited
  // buttons.
  btnUnificar = btnImprimir->Parent()->Add<web::Button>("btnUnificar", "Unificar");
  btnTroca = btnImprimir->Parent()->Add<web::Button>("btnTroca", "Trocar Código");
  edNome = EditPesquisa("edNome", "Nome (Contendo)", true);
  edCodigo = EditPesquisa("edCodigo", "Código", false);
  edTipo = EditPesquisa("edTipo", "Tipo", false);
  btnPesq_Tipo = pnPesquisa->Add<web::Button>("btnPesq_Tipo", "");
  edBairro = EditPesquisa("edBairro", "Bairro", false);
  btnPesq_Bairro = pnPesquisa->Add<web::Button>("btnPesq_Bairro", "");
  edMunicipio = EditPesquisa("edMunicipio", "Município", false);
  btnPesq_Municipio = pnPesquisa->Add<web::Button>("btnPesq_Municipio", "");
  for (web::Button* b : {btnPesq_Tipo, btnPesq_Bairro, btnPesq_Municipio}) {
    b->SetImageIndex(0);
    b->SetTag(3);
  }
  // Enter and the search button both call Pesquisar instead of the inherited search, so a bad code
  // or type is refused whichever way the search starts.
  for (web::Edit* e : {edNome, edCodigo, edTipo, edBairro, edMunicipio}) e->OnEnterKey = [this] { Pesquisar(); };
  btnPesquisa->OnClick = [this] { Pesquisar(); };
  // The merge takes its two streets from the marked rows of this grid, so it depends on multiple
  // selection.
  dbgLista->SetMultiSelect(true);

  data::TClientDataSet& cds = Registro();
  auto* pnCodigo = pnDetalhes->Add<web::Panel>("pnCodigo", web::Panel::Direction::kRow);
  lblCodigo = pnCodigo->Add<web::Label>("lblCodigo", "CEP/Código");
  // This edit, dbeCEP and dbeCEP_Inclusao are all bound to the CEP column. Which of them is on
  // screen is settled by AposIncluir, LayoutExibicao and dbeSIGEPExit; only this one starts the
  // postal-code lookup, through its exit event.
  dbeSIGEP = CampoRegistro(pnCodigo, "dbeSIGEP", "CEP", "", 9);
  dbeSIGEP->SetMask(kMascaraCEP);
  dbeCD_LOGRADOURO = CampoRegistro(pnCodigo, "dbeCD_LOGRADOURO", "CD_LOGRADOURO", "", 0);
  dbeCD_LOGRADOURO->SetTag(1);
  dbeNOME = CampoRegistro(pnDetalhes, "dbeNOME", "NOME", "Nome", 50);
  auto* pnTipo = pnDetalhes->Add<web::Panel>("pnTipo", web::Panel::Direction::kRow);
  dblCD_TIPOLOGR = pnTipo->Add<web::TUniVantarelDBComboBox>("dblCD_TIPOLOGR");
  dblCD_TIPOLOGR->SetFieldLabel("Tipo");
  dblCD_TIPOLOGR->SetField(web::DataField(cds, "CD_TIPOLOGR"));
  dbeNR_INI = CampoRegistro(pnTipo, "dbeNR_INI", "NR_INI", "Nº De", 0);
  dbeNR_FIM = CampoRegistro(pnTipo, "dbeNR_FIM", "NR_FIM", "Nº Até", 0);
  auto* pnMunicipio = pnDetalhes->Add<web::Panel>("pnMunicipio", web::Panel::Direction::kRow);
  dbeCD_MUNICIPIO = CampoRegistro(pnMunicipio, "dbeCD_MUNICIPIO", "CD_MUNICIPIO", "Município", 7);
  btnBuscaMunicipio = pnMunicipio->Add<web::Button>("btnBuscaMunicipio", "");
  dbeMUNICIPIO = CampoRegistro(pnMunicipio, "dbeMUNICIPIO", "MUNICIPIO", "", 40);
  dbeUF = CampoRegistro(pnMunicipio, "dbeUF", "UF", "", 2);
  auto* pnBairro = pnDetalhes->Add<web::Panel>("pnBairro", web::Panel::Direction::kRow);
  dbeCD_BAIRRO = CampoRegistro(pnBairro, "dbeCD_BAIRRO", "CD_BAIRRO", "Bairro", 5);
  btnBuscaBairro = pnBairro->Add<web::Button>("btnBuscaBairro", "");
  dbeBAIRRO = CampoRegistro(pnBairro, "dbeBAIRRO", "BAIRRO", "", 60);
  // Names that follow from the codes beside them: the user picks or types the code, never the
  // name.
  for (web::DBEdit* e : {dbeMUNICIPIO, dbeUF, dbeBAIRRO}) {
    e->SetTag(1);
    e->SetReadOnly(true);
  }
  for (web::Button* b : {btnBuscaMunicipio, btnBuscaBairro}) b->SetImageIndex(0);
  auto* pnCEP = pnDetalhes->Add<web::Panel>("pnCEP", web::Panel::Direction::kRow);
  lblCEP = pnCEP->Add<web::Label>("lblCEP", "CEP");
  dbeCEP = CampoRegistro(pnCEP, "dbeCEP", "CEP", "", 9);
  dbeCEP->SetMask(kMascaraCEP);
  dbeCEP_Inclusao = CampoRegistro(pnCEP, "dbeCEP_Inclusao", "CEP", "", 9);
  dbeCEP_Inclusao->SetMask(kMascaraCEP);
  auto* pnTerritorio = pnDetalhes->Add<web::Panel>("pnTerritorio", web::Panel::Direction::kRow);
  pnTerritorio->SetTitle("Segmento/Área");
  dbeSEGMENTO = CampoRegistro(pnTerritorio, "dbeSEGMENTO", "SEGMENTO", "", 2);
  dbeAREA = CampoRegistro(pnTerritorio, "dbeAREA", "AREA", "", 4);

  dbeSIGEP->OnExit = [this] { dbeSIGEPExit(); };
  edCodigo->OnExit = [this] { edCodigoExit(); };
  edBairro->OnExit = [this] { edBairroExit(); };
  dbeSEGMENTO->OnExit = [this] { Territorio(*dbeSEGMENTO, "SEGMENTO", 2, "Código inválido para segmentos!"); };
  dbeAREA->OnExit = [this] { Territorio(*dbeAREA, "AREA", 4, "Código inválido para áreas!"); };
  btnPesq_Tipo->OnClick = [this] { btnPesq_TipoClick(); };
  btnPesq_Municipio->OnClick = [this] { btnPesq_MunicipioClick(); };
  btnPesq_Bairro->OnClick = [this] { btnPesq_BairroClick(); };
  btnBuscaBairro->OnClick = [this] { btnBuscaBairroClick(); };
  btnBuscaMunicipio->OnClick = [this] { btnBuscaMunicipioClick(); };
  btnTroca->OnClick = [this] { btnTrocaClick(); };
  btnUnificar->OnClick = [this] { btnUnificarClick(); };
  // A street filled from the postal-code service is read-only here.
  btnAlterar->OnClick = [this] {
    // The value "C" is written by dbeSIGEPExit when the service returned both a postal code and a
    // name. A street marked "P" gets past this test, and AposAlterar then locks part of its
    // address.
    if (Registro().Active() && !Registro().IsEmpty() && Registro().FieldByName("FLG_SIGEP").AsString() == "C") {
      MostraMensagem("Este logradouro foi importado via ws dos correios e não pode ser alterado!", 0);
      return;
    }
    btnAlterarClick();
  };
  btnExcluir->OnClick = [this] {
    // The flag is read here from the current row of the list, while the change above reads it from
    // the open record, so the list query has to return FLG_SIGEP too.
    if (Registro().Active() && !Registro().IsEmpty() && cdsLista.Active() && !cdsLista.IsEmpty() &&
        cdsLista.FieldByName("FLG_SIGEP").AsString() == "C") {
      MostraMensagem("Este logradouro foi importado via ws dos correios e não pode ser excluído!", 0);
      return;
    }
    btnExcluirClick();
  };
  // The record belongs to the data module, not to the form, so it would stay open after the form
  // closes if it weren't closed here.
  OnClose = [this](web::CloseAction&) { Registro().Close(); };
}

void TfrmLogradouros::CarregaTipos() {
  // The list of types is shared through dmLista and queried only when it isn't open yet; later
  // shows reuse the rows already loaded.
  data::TClientDataSet& tipos = dmLista().Lista("cdsLisTipLogr");
  if (!tipos.Active()) {
    dm().AbreConsulta(tipos, TTipologr::Classe().Get_SQL(kSGBD, 0));
  }
  std::vector<std::string> textos, valores;
  // Controls bound to the list are held still during the scan, and First puts it back on its first
  // row before they are released.
  tipos.DisableControls();
  for (tipos.First(); !tipos.Eof(); tipos.Next()) {
    textos.push_back(tipos.FieldByName("TIPO").AsString());
    valores.push_back(tipos.FieldByName("CD_TIPOLOGR").AsString());
  }
  tipos.First();
  tipos.EnableControls();
  // Texts and values are matched by position, so the loop has to add one entry to each vector for
  // every row.
  dblCD_TIPOLOGR->SetItems(textos);
  dblCD_TIPOLOGR->SetValues(valores);
}

void TfrmLogradouros::AoMostrar() {
  CarregaTipos();
  // In quick insertion the search page is of no use to the caller, so it is shown only for the
  // other tags.
  tsCadastro->SetVisible(Tag() != kTagInsercaoRapida);
}

// Puts back the layout of a stored street after AposIncluir or dbeSIGEPExit has rearranged the
// edits. It runs when a record is opened, when a change starts and after the save message. The
// code is visible but disabled: btnTrocaClick is the way to change it, since the address tables
// must follow.
void TfrmLogradouros::LayoutExibicao() {
  lblCodigo->SetCaption("Código");
  lblCEP->SetVisible(true);
  dbeCEP->SetVisible(true);
  dbeBAIRRO->SetWidth(kLarguraBairro);
  dbeSIGEP->SetVisible(false);
  dbeCEP_Inclusao->SetVisible(false);
  dbeCD_LOGRADOURO->SetVisible(true);
  dbeCD_LOGRADOURO->SetEnabled(false);
}

// Each code edit is switched together with its search button; otherwise a locked code could still
// be replaced through the search.
void TfrmLogradouros::HabilitaEndereco(bool bairro, bool municipio) {
  dbeCD_BAIRRO->SetEnabled(bairro);
  btnBuscaBairro->SetEnabled(bairro);
  dbeCD_MUNICIPIO->SetEnabled(municipio);
  btnBuscaMunicipio->SetEnabled(municipio);
}

// The code edit is hidden because a complete answer from the service supplies the code from the
// postal-code digits. Both address codes are enabled first, since the lookup for an earlier street
// may have left them locked.
void TfrmLogradouros::AposIncluir() {
  HabilitaEndereco(true, true);
  lblCodigo->SetCaption("CEP");
  dbeSIGEP->SetVisible(true);
  lblCEP->SetVisible(false);
  dbeCEP->SetVisible(false);
  dbeCEP_Inclusao->SetVisible(false);
  dbeCD_LOGRADOURO->SetVisible(false);
  dbeBAIRRO->SetWidth(kLarguraBairroInclusao);
  dbeSIGEP->SetFocus();
}

void TfrmLogradouros::AposAlterar() {
  // A street marked "P" keeps its postal code and municipality as they were entered; with another
  // mark both can be edited. Streets marked "C" are stopped earlier, by the handler of btnAlterar.
  const bool cep = Registro().FieldByName("FLG_SIGEP").AsString() != "P";
  dbeCEP->SetEnabled(cep);
  dbeCD_MUNICIPIO->SetEnabled(cep);
  btnBuscaMunicipio->SetEnabled(cep);
  LayoutExibicao();
  dbeNOME->SetFocus();
}

// Looks up the typed postal code and fills the record being inserted. The mask is stripped first,
// so "01310-100" is sent as 01310100. Outside an insertion, or with no digits, it only moves on to
// the name, so that leaving the edit never overwrites a stored street.
void TfrmLogradouros::dbeSIGEPExit() {
  const std::string digitos = SomenteNumeros(dbeSIGEP->Text());
  data::TClientDataSet& cds = Registro();
  if (digitos.empty() || !cds.Active() || cds.State() != data::dsInsert) {
    dbeNOME->SetFocus();
    return;
  }
  ShowMask("Aguarde... ");
  // Placed between the mask and the HTTP call, which blocks until the answer or the time limit, so
  // that the waiting message can appear beforehand.
  GetSession().Synchronize();
  try {
    const std::string resposta = ConsultaCEP(dm().Config, digitos);
    // "erro:true" is a valid answer and goes on through the code below. Any other text must
    // contain "CEP:", in capitals or not; an error page, for instance, is thrown to the outer
    // catch instead of being cut into fields.
    if (Trim(resposta) != "erro:true" && UpperAscii(resposta).find("CEP:") == std::string::npos)
      throw std::runtime_error("resposta ilegível do serviço de CEP");
    const std::string cep = ExtraiCampoCEP(1, resposta);
    const std::string nome = ExtraiCampoCEP(2, resposta);
    const std::string ibge = ExtraiCampoCEP(4, resposta);
    Atribui(cds.FieldByName("CEP"), cep);
    Atribui(cds.FieldByName("NOME"), nome);
    std::string bairro;
    // The neighbourhood arrives as a name and must become a code of this register. If the code
    // stays blank, Atribui stores null and the edit is left enabled further down.
    dm().RetornaBairro(ExtraiCampoCEP(3, resposta), ibge, true, bairro);
    Atribui(cds.FieldByName("CD_BAIRRO"), bairro);
    // Filled only when still empty at this point, so a municipality already in the record wins
    // over the one from the service. It has to come after the neighbourhood is assigned.
    if (IsBlank(cds.FieldByName("CD_MUNICIPIO").AsString())) Atribui(cds.FieldByName("CD_MUNICIPIO"), ibge);
    // "P" is the starting mark and "C" replaces it only when postal code and name both came. With
    // 01310-100 and a name, the street code becomes 01310100; with a postal code but no name, the
    // mark stays "P" and no code is set here.
    cds.FieldByName("FLG_SIGEP").SetAsString("P");
    if (!IsBlank(cep) && !IsBlank(nome)) {
      cds.FieldByName("CD_LOGRADOURO").SetAsString(SomenteNumeros(cep));
      cds.FieldByName("FLG_SIGEP").SetAsString("C");
    }
    // The inner try keeps a refused type from reaching the outer catch: the type is left empty and
    // the rest of the answer is still used.
    try {
      cds.FieldByName("CD_TIPOLOGR").SetAsInteger(TipoLogradouroCEP(nome));
    } catch (const std::exception&) {
      cds.FieldByName("CD_TIPOLOGR").Clear();
    }
    // When the service gave no postal code, the lookup edit makes way for dbeCEP_Inclusao, where
    // it can be typed without starting another lookup.
    const bool tem_cep = !IsBlank(cep) && Trim(cep) != "-";
    dbeSIGEP->SetVisible(tem_cep);
    dbeCEP_Inclusao->SetVisible(!tem_cep);
    // After an answer the municipality is locked, and the neighbourhood can be edited only if no
    // code was found for it.
    HabilitaEndereco(IsBlank(cds.FieldByName("CD_BAIRRO").AsString()), false);
  } catch (const std::exception& e) {
    // No message: the user types the address by hand.
    dm().Log_Erro_Local(std::string("Consulta do CEP ") + digitos + ": " + e.what());
    // Fields assigned before the failure keep their values; only the address codes are opened for
    // typing.
    HabilitaEndereco(true, true);
  }
  HideMask();
  dbeNOME->SetFocus();
}

// Pads a whole number with zeros to the width of its column: "7" becomes "07" for a segment and
// "0012" comes from "12" for an area. A blank edit or a record in browse state is left alone. Text
// that isn't a number is erased from both the field and the edit, and the focus goes back so the
// user can retype it.
void TfrmLogradouros::Territorio(web::DBEdit& edit, const std::string& campo, int digitos,
                                 const std::string& mensagem) {
  data::TClientDataSet& cds = Registro();
  const std::string texto = Trim(edit.Text());
  if (texto.empty() || !cds.Active() || cds.State() == data::dsBrowse) return;
  if (std::optional<int> n = TryStrToInt(texto)) {
    cds.FieldByName(campo).SetAsString(ComZeros(*n, digitos));
    return;
  }
  MostraMensagem(mensagem, 0);
  cds.FieldByName(campo).Clear();
  edit.SetText("");
  edit.SetFocus();
}

void TfrmLogradouros::Pesquisar() {
  // Blank edits pass, as they mean no filter; "12a" stops the search with the focus on the edit at
  // fault.
  for (web::Edit* e : {edCodigo, edTipo}) {
    if (!IsBlank(e->Text()) && !Inteiro(e->Text())) {
      MostraMensagem("Código Inválido!", 2);
      e->SetFocus();
      return;
    }
  }
  btnPesquisaClick();
}

// The code is unique, so when it is filled it is the only condition and the others are ignored.
// The remaining filters add up, each one placed after the SQL built so far, which ClausulaFiltro
// receives to choose how the next condition is joined.
void TfrmLogradouros::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  sql = TRuas::Classe().Get_SQL(kSGBD, 0);
  if (!IsBlank(edCodigo->Text())) {
    // An unreadable code finds nothing.
    sql += " WHERE R.CD_LOGRADOURO = :CD_LOGRADOURO";
    params.push_back({"CD_LOGRADOURO", data::Variant(Inteiro(edCodigo->Text()).value_or(-1))});
    return;
  }
  if (!IsBlank(edTipo->Text())) {
    sql += ClausulaFiltro(sql) + "(R.CD_TIPOLOGR = :CD_TIPOLOGR) ";
    params.push_back({"CD_TIPOLOGR", data::Variant(Inteiro(edTipo->Text()).value_or(-1))});
  }
  if (!IsBlank(edNome->Text())) {
    // The cast gives the parameter a length of its own instead of the column's. A full name of 50
    // characters becomes a pattern of 52 with the two % signs.
    sql += ClausulaFiltro(sql) + "(R.NOME LIKE CAST(:NOME AS VARCHAR(1000))) ";
    params.push_back({"NOME", data::Variant("%" + Trim(edNome->Text()) + "%")});
  }
  if (!IsBlank(edBairro->Text())) {
    sql += ClausulaFiltro(sql) + "(R.CD_BAIRRO = :CD_BAIRRO) ";
    params.push_back({"CD_BAIRRO", data::Variant(edBairro->Text())});
  }
  if (!IsBlank(edMunicipio->Text())) {
    sql += ClausulaFiltro(sql) + "(R.CD_MUNICIPIO = :CD_MUNICIPIO) ";
    params.push_back({"CD_MUNICIPIO", data::Variant(edMunicipio->Text())});
  }
}

void TfrmLogradouros::edCodigoExit() {
  if (IsBlank(edCodigo->Text())) return;
  // MontaPesquisa ignores these filters when there is a code, so they are emptied to keep the
  // screen in line with the result.
  for (web::Edit* e : {edTipo, edNome, edBairro, edMunicipio}) e->SetText("");
  Pesquisar();
}

void TfrmLogradouros::edBairroExit() {
  const std::string texto = Trim(edBairro->Text());
  // Text of five characters or more is taken as a complete code; shorter text goes through
  // CodigoBairro, and the edit then shows the code it returns. The length is counted in
  // characters, not bytes.
  if (texto.empty() || Utf8Length(texto) >= 5) return;
  if (std::optional<std::string> codigo = CodigoBairro(texto)) {
    edBairro->SetText(*codigo);
    return;
  }
  MostraMensagem("Código Inválido!", 2);
  edBairro->SetText("");
  edBairro->SetFocus();
}

void TfrmLogradouros::btnPesq_TipoClick() {
  PesquisaEdit("Tipo de Logradouro", "TIPOLOGR", "CD_TIPOLOGR", "TIPO", *edTipo);
}

void TfrmLogradouros::btnPesq_MunicipioClick() {
  PesquisaEdit("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO", *edMunicipio);
}

void TfrmLogradouros::btnPesq_BairroClick() {
  TfrmPesq_Bairro& f = frmPesq_Bairro();
  // The same search form serves the filter bar and the record, so each caller sets the visibility
  // of btnNovo before opening it. Here an existing neighbourhood is wanted, and creating one is
  // not offered.
  f.btnNovo->SetVisible(false);
  if (f.ShowModal() != web::mrOk) return;
  edBairro->SetText(f.cdsPesquisa.FieldByName("CD_BAIRRO").AsString());
  // The municipality comes from the same row, so the two filters can't contradict each other.
  edMunicipio->SetText(f.cdsPesquisa.FieldByName("CD_MUNICIPIO").AsString());
}

void TfrmLogradouros::btnBuscaBairroClick() {
  dbeCD_BAIRRO->SetFocus();
  TfrmPesq_Bairro& f = frmPesq_Bairro();
  f.btnNovo->SetVisible(true);
  if (f.ShowModal() != web::mrOk) return;
  data::TClientDataSet& cds = Registro();
  // A record being inserted or changed is already writable; only one in browse state has to be put
  // into edit.
  if (cds.State() == data::dsBrowse) cds.Edit();
  cds.FieldByName("CD_BAIRRO").SetAsString(f.cdsPesquisa.FieldByName("CD_BAIRRO").AsString());
}

void TfrmLogradouros::btnBuscaMunicipioClick() {
  dbeCD_MUNICIPIO->SetFocus();
  PesquisaCampo("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO", Registro().FieldByName("CD_MUNICIPIO"),
                ClasseFormulario<TfrmMunicipios>("TfrmMunicipios"));
}

bool TfrmLogradouros::ValidaGravacao() {
  data::TClientDataSet& cds = Registro();
  const std::string cep = Trim(cds.FieldByName("CEP").AsString());
  // The mask has a fixed hyphen, so a postal code with no digits may be stored as "-" and counts
  // as missing.
  if (cep.empty() || cep == "-") {
    MostraMensagem("O CEP do logradouro é obrigatório !", 0);
    (dbeSIGEP->Visible() ? dbeSIGEP : dbeCEP)->SetFocus();
    return false;
  }
  return Obrigatorio("NOME", "O nome do logradouro é obrigatório !", dbeNOME);
}

std::string TfrmLogradouros::PerguntaExclusao() {
  return "Deseja excluir o logradouro " + Registro().FieldByName("NOME").AsString() + " ?";
}

bool TfrmLogradouros::Imprime() {
  ImprimeLista(cdsLista, "Listagem_logradouros", "ruas.json", false, "LIS_RUAS");
  return true;
}

// Gives the selected street a new code. The key isn't updated in place: the row is copied under
// the new code, the addresses are moved and the old row is deleted, five statements in all.
void TfrmLogradouros::btnTrocaClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  const int64_t antigo = cdsLista.FieldByName("CD_LOGRADOURO").AsLargeInt();
  const std::string texto = Trim(InputMemo("Informe o novo código do logradouro", "Código"));
  if (texto.empty()) return;
  const std::optional<int64_t> novo = Inteiro(texto);
  if (!novo) {
    MostraMensagem("Código Inválido!", 2);
    return;
  }
  Tdm& d = dm();
  // Typing the street's present code is refused here too, because that row already exists.
  if (d.ExisteLinha(d.cdsAux, TRuas::Classe().Get_SQL(kSGBD, 2), {{"CD_LOGRADOURO", data::Variant(*novo)}})) {
    MostraMensagem("Já existe um logradouro com esse código!", 1);
    return;
  }
  const std::vector<data::TParam> codigos = {{"NOVO", data::Variant(*novo)}, {"ANTIGO", data::Variant(antigo)}};
  // The copy carries every column of the old row but its key.
  std::vector<ComandoSQL> comandos = {
      {"INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CEP, NR_INI, NR_FIM, CD_MUNICIPIO, SEGMENTO, "
       "AREA, FLG_SIGEP) SELECT :NOVO, CD_TIPOLOGR, NOME, CD_BAIRRO, CEP, NR_INI, NR_FIM, CD_MUNICIPIO, SEGMENTO, "
       "AREA, FLG_SIGEP FROM RUAS WHERE CD_LOGRADOURO = :ANTIGO",
       codigos}};
  // The updates must stand between the copy and the delete: both codes exist at that moment, so
  // every address points to a stored street at each step.
  for (const char* tabela : kTabelasEndereco)
    comandos.push_back(
        {std::string("UPDATE ") + tabela + " SET CD_LOGRADOURO = :NOVO WHERE CD_LOGRADOURO = :ANTIGO", codigos});
  comandos.push_back({"DELETE FROM RUAS WHERE CD_LOGRADOURO = :ANTIGO", codigos});
  if (!ExecutaEmTransacao(comandos)) return;
  Pesquisa(cdsLista.RecNo());
}

// Merges two marked streets: the addresses of the removed one take the text and the code of the
// kept one, then its row is deleted. Nothing is written before the user answers yes, and all
// checks come before that question.
void TfrmLogradouros::btnUnificarClick() {
  std::optional<ParUnificacao> par = LinhasMarcadas(*dbgLista, "CD_LOGRADOURO", "NOME", true);
  if (!par) {
    MostraMensagem(Tdm::UnificarMontaMensagem("LOGRADOUROS"), 2);
    return;
  }
  Tdm& d = dm();
  const int64_t mantida = StrToIntSeguro(par->mantida.codigo), removida = StrToIntSeguro(par->removida.codigo);
  // The kept street's address and the removed one's origin, as stored.
  std::vector<data::TParam> valores = {{"MANTIDA", data::Variant(mantida)}, {"REMOVIDA", data::Variant(removida)}};
  std::string atribuicao = "SET ENDERECO = :NOME";
  // The values are read from the table and not from the grid, so the addresses receive what is
  // stored now.
  d.AbreLeitor(d.cdsAux, TRuas::Classe().Get_SQL(kSGBD, 2), {{"CD_LOGRADOURO", data::Variant(mantida)}});
  valores.push_back({"NOME", d.cdsAux.FieldByName("NOME").Value()});
  for (const char* coluna : {"CEP", "CD_BAIRRO", "CD_MUNICIPIO"}) {
    const std::string valor = d.cdsAux.FieldByName(coluna).AsString();
    // A column without digits is left out of the SET, so the addresses keep their own value
    // instead of being overwritten with a blank. A kept street with CEP 01310-100 and no
    // neighbourhood adds ", CEP = :CEP" and nothing for CD_BAIRRO.
    if (SomenteNumeros(valor).empty()) continue;
    atribuicao += std::string(", ") + coluna + " = :" + coluna;
    valores.push_back({coluna, data::Variant(valor)});
  }
  // The same cdsAux reads the removed street next, so it is closed between the two queries.
  Tdm::FechaLeitor(d.cdsAux);
  d.AbreLeitor(d.cdsAux, TRuas::Classe().Get_SQL(kSGBD, 2), {{"CD_LOGRADOURO", data::Variant(removida)}});
  const std::string origem = d.cdsAux.IsEmpty() ? "" : d.cdsAux.FieldByName("FLG_SIGEP").AsString();
  Tdm::FechaLeitor(d.cdsAux);
  // Only the removed street is tested: one imported from the service may be kept, but not merged
  // away.
  if (origem == "C") {
    MostraMensagem("O logradouro " + par->removida.codigo + " foi importado via ws dos correios! " + "\r\r" +
                       "Ele não pode ser unificado!",
                   1);
    return;
  }
  // The references are appended to the descriptions, so they show up both in the question and in
  // the final message.
  par->mantida.descricao += d.UnificarPegaReferencias("CADSOCIAL", "CD_LOGRADOURO", par->mantida.codigo);
  par->removida.descricao += d.UnificarPegaReferencias("CADSOCIAL", "CD_LOGRADOURO", par->removida.codigo);
  const std::string pergunta = Tdm::UnificarMontaConfirmacao(par->removida.codigo, par->removida.descricao,
                                                             par->mantida.descricao, par->mantida.codigo);
  if (MostraPergunta(pergunta, 3, 3, false) != web::mrYes) return;
  std::vector<ComandoSQL> comandos;
  // The address text has to be written first, while the rows can still be found by the removed
  // code. After the second loop no row has that code, and the delete leaves nothing behind. Three
  // tables make seven statements.
  for (const char* tabela : kTabelasEndereco)
    comandos.push_back({std::string("UPDATE ") + tabela + " " + atribuicao + " WHERE CD_LOGRADOURO = :REMOVIDA", valores});
  for (const char* tabela : kTabelasEndereco)
    comandos.push_back(
        {std::string("UPDATE ") + tabela + " SET CD_LOGRADOURO = :MANTIDA WHERE CD_LOGRADOURO = :REMOVIDA", valores});
  comandos.push_back({"DELETE FROM RUAS WHERE CD_LOGRADOURO = :REMOVIDA", valores});
  if (!ExecutaEmTransacao(comandos)) return;
  // One of the marked rows no longer exists, so the marks are dropped before the list is searched
  // again.
  dbgLista->ClearSelection();
  Pesquisa(cdsLista.RecNo());
  MostraMensagem("Logradouro unificado\r\rLogradouro: " + par->removida.descricao + "\r\r" +
                     "Substituído pelo: " + par->mantida.descricao,
                 2);
}

}  // namespace orv
