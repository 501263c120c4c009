/*
 * Replaces the descriptions in the CID table with those of an uploaded XML data packet. The upload
 * is found again by its fixed name in the folder given by Pasta, loaded into cdsCID and checked
 * for its two columns. One transaction then updates row by row and sets the flag in
 * DADOSMUNICIPIOS; descriptions the database refuses are reported at the end, while a failure
 * elsewhere undoes the run.
 */
#include "tables/f_atualiza_cid10.h"

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_importacao.h"
#include "tables/u_regras_sigtap.h"

namespace orv {

namespace {

// Must stay in capitals, because the names found in the folder are put in capitals before the
// comparison.
const char* const kArquivo = "CIDCOMPLETO.XML";

}  // namespace

// Looks at the folder itself, not at folders inside it. If several names differ just by case, the
// first one the system lists is taken, and that order is not defined.
std::optional<std::filesystem::path> ArquivoCIDCompleto(const std::filesystem::path& pasta) {
  // With the error code, a folder that is missing or cannot be opened gives an empty loop, and so
  // nullopt, instead of an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec))
    if (e.is_regular_file() && UpperAscii(e.path().filename().string()) == kArquivo) return e.path();
  return std::nullopt;
}

// Builds the controls and wires their events. lblRecno stays hidden until a run starts, and then
// serves as the record counter.
TfrmAtualiza_CID10::TfrmAtualiza_CID10() : Form("frmAtualiza_CID10") {
  SetCaption(".: Atualização da tabela de CID's sem abreviações");
  SetFreeOnClose(true);
  Add<web::Label>("lblAviso",
                  "Atenção. Para executar essa Rotina você precisará ter baixado o arquivo CIDCOMPLETO.XML do site da "
                  "Vantarel.");
  auto* link = Add<web::Label>("lblLink",
                               "<a href=\"https://www.vantarel.com.br/downloads/CIDCOMPLETO.zip\" target=\"_blank\">"
                               "Clique aqui para baixar o CIDCOMPLETO.XML</a>");
  link->SetHtml(true);
  auto* arquivo = Add<web::Panel>("pnArquivo", web::Panel::Direction::kRow);
  edCaminho = arquivo->Add<web::Edit>("edCaminho");
  edCaminho->SetFieldLabel("DIRETORIO DO ARQUIVO .XML");
  edCaminho->SetReadOnly(true);
  UniBitBtn1 = arquivo->Add<web::Button>("UniBitBtn1", "Procurar...");
  btnTestarConexao = arquivo->Add<web::Button>("btnTestarConexao", "Testar Conexão");
  imgOk = arquivo->Add<web::Image>("imgOk");
  imgOk->SetUrl("../imgs/vantarel/icones/iinfo.png");
  imgOk->SetVisible(false);
  imgErro = arquivo->Add<web::Image>("imgErro");
  imgErro->SetUrl("../imgs/vantarel/icones/ierro.png");
  uplAnexo = arquivo->Add<web::FileUpload>("uplAnexo");
  ConfiguraUploadZAV(*uplAnexo);
  lblRecno = Add<web::Label>("lblRecno", "Aguarde... Atualizando Tabelas !");
  lblRecno->SetVisible(false);
  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnOk = botoes->Add<web::Button>("btnOk", "Iniciar");
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");

  UniBitBtn1->OnClick = [this] { UniBitBtn1Click(); };
  uplAnexo->OnCompleted = [this](const std::string& nome, const std::filesystem::path& salvo) {
    uplAnexoCompleted(nome, salvo);
  };
  btnTestarConexao->OnClick = [this] { btnTestarConexaoClick(); };
  btnOk->OnClick = [this] { btnOkClick(); };
  btnCancelar->OnClick = [this] { Close(); };
}

// While no upload has set a folder, the session's cache folder is searched instead.
std::filesystem::path TfrmAtualiza_CID10::Pasta() const {
  return _CaminhoArquivo.empty() ? GetSession().CacheDir() : _CaminhoArquivo;
}

void TfrmAtualiza_CID10::UniBitBtn1Click() {
  _ArquivoUpload.clear();
  AbreUpload(*uplAnexo, "");
}

void TfrmAtualiza_CID10::uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo) {
  // The box shows the name as sent, but the run does not use it: it looks for kArquivo in the
  // folder of Pasta.
  if (Recebe(nome, salvo, ".XML"))
    edCaminho->SetText(nome);
}

// Tests presence alone. Whether the file can be loaded and has the right columns is found out in
// btnOkClick.
void TfrmAtualiza_CID10::btnTestarConexaoClick() {
  bool existe = ArquivoCIDCompleto(Pasta()).has_value();
  imgOk->SetVisible(existe);
  imgErro->SetVisible(!existe);
  if (!existe) MostraMensagem("Arquivo não encontrado no local especificado!", 1);
}

// GCC 12 takes the inlined copies of literals into the strings built here for writes out of bounds (a
// false positive of its checks on std::string's inlined code at -O2 and above).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
void TfrmAtualiza_CID10::btnOkClick() {
  // Searched anew rather than remembered from the test, because another upload may have come in
  // between.
  std::optional<std::filesystem::path> arquivo = ArquivoCIDCompleto(Pasta());
  if (!arquivo) {
    MostraMensagem(std::string("Arquivo < ") + kArquivo + " > não encontrado!\r\r Verifique o Diretório < " +
                       Pasta().string() + " > ...\r\rA Operação será cancelada.",
                   0);
    return;
  }
  if (MostraPergunta("Deseja realmente atualizar a tabela de CIDs?", 3, 3, false) != web::mrYes) return;
  btnOk->SetEnabled(false);
  try {
    cdsCID.Close();
    cdsCID.LoadFromFile(arquivo->string());
    // The results are dropped on purpose: FieldByName throws when the column does not exist, so a
    // packet of another kind ends in the load error before any row is updated.
    cdsCID.FieldByName("CO_CID10");
    cdsCID.FieldByName("NO_CID10_FILTRO");
  } catch (const std::exception&) {
    cdsCID.Close();
    MostraMensagem("Erro ao carregar arquivo!", 0);
    return;
  }
  web::Session& s = GetSession();
  Tdm& d = dm();
  lblRecno->SetVisible(true);
  ShowMask("Aguarde... Atualizando Tabelas!");
  // Every way out takes the mask off; a failure rolls the run back and is shown.
  std::vector<std::string> recusas;
  try {
    data::TTransactionScope transacao(d.Conexao);
    db::Transaction& tx = transacao.Transaction();
    // An update alone, so a code that is not in CID changes nothing and is not reported as
    // refused. The description is parameter 0 and the code parameter 1.
    auto atualiza = d.Conexao.Attachment().Prepare(tx, "UPDATE CID SET DESCRICAO = ? WHERE CD_CID = ?");
    const int total = cdsCID.RecordCount();
    int n = 0;
    for (cdsCID.First(); !cdsCID.Eof(); cdsCID.Next()) {
      ++n;
      lblRecno->SetCaption(std::to_string(n) + "/" + std::to_string(total));
      if (HoraDeAtualizar(n, total)) s.Synchronize();
      // Whatever form ConverteCID returns has to be that of CD_CID, since the WHERE clause
      // compares the two directly.
      const std::string codigo = ConverteCID(cdsCID.FieldByName("CO_CID10").AsString());
      // Only the letters a to z change case: accented letters stay as they are.
      const std::string descricao = UpperAscii(Utf8Left(cdsCID.FieldByName("NO_CID10_FILTRO").AsString(), 100));
      // The text was cut to 100 before it was put in capitals; changing a to z does not alter its
      // length.
      atualiza->Bind(0, descricao);
      atualiza->Bind(1, codigo);
      // One refused description must not end the run. It is noted with its code, and Firebird
      // keeps the transaction usable after a failed statement.
      try {
        atualiza->Execute(tx);
      } catch (const db::Error& e) {
        recusas.push_back(codigo + ": " + e.what());
      }
    }
    cdsCID.Close();
    // Without a WHERE clause the flag is set on all rows. It shares the transaction with the
    // descriptions, so it is not left set by a run that failed; refused descriptions do not hold
    // it back.
    d.Conexao.ExecuteDirect("UPDATE DADOSMUNICIPIOS SET FLG_CID_ESUS='S'");
    transacao.Commit();
  } catch (...) {
    // Closes the packet so that the next try loads it afresh, and gives the start button back
    // before the error goes on to the caller.
    cdsCID.Close();
    HideMask();
    btnOk->SetEnabled(true);
    throw;
  }
  HideMask();
  std::string texto = "Processo Terminado com Sucesso!";
  // Refusals are added to the success text, one per line, because the other descriptions have been
  // committed by now.
  if (!recusas.empty()) {
    texto += "\rDescrições não gravadas:";
    for (const std::string& r : recusas) texto += "\r" + r;
  }
  MostraMensagem(texto, 2);
  btnCancelar->SetCaption("Fechar");
  btnOk->SetEnabled(true);
}
#pragma GCC diagnostic pop

// The form, and with it the loaded packet, belongs to the current web session.
TfrmAtualiza_CID10& frmAtualiza_CID10() { return web::Session::Current().Single<TfrmAtualiza_CID10>(); }

}  // namespace orv
