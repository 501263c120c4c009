/*
 * Loads an uploaded fixed-width price file into the BRASINDICE table. The file is first read whole
 * into memory through kLayout, so a bad price stops the run before the database is touched. The
 * start button then works in one transaction: it reads the keys already in the table, updates the
 * rows it knows, inserts the others and, when the box is ticked, copies the codes on to CADEST.
 * Lines the database refuses are collected and listed after the commit, while a failure elsewhere
 * undoes the whole run.
 */
#include "tables/f_atualiza_brasindice_txt.h"

#include <map>
#include <tuple>

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_arquivo_fixo.h"
#include "tables/u_importacao.h"

namespace orv {

namespace {

// The price file's layout.
// clang-format off
const std::vector<CampoFixo> kLayout = {
    {"BRAPRELABOR", 1, 3, "CD_LABO"},
    {"BRALABDESCRICAO", 4, 40, "DE_LABO"},
    {"BRAPREMEDIC", 45, 5, "CD_MEDI"},
    {"BRAMEDDESCRICAO", 50, 80, ""},
    {"BRAPREAPRE", 130, 4, "CD_APRE"},
    {"BRAAPRDESCRICAO", 134, 150, ""},
    {"BRAPREALIQ1", 289, 10, "VALOR"},
    {"BRAAPRQTDE", 299, 4, "QTD_EMB"},
    {"BRAPREALIQ2", 311, 10, "VALOR_UNT"},
    {"BRAPRESTISS", 345, 10, "CD_TISS"},
    {"TUSS", 355, 8, "CD_TUSS"},
};
// clang-format on

const std::string kPrimeiraLinha = "QUIMICA" + std::string(27, ' ');

// Throws instead of falling back to a default, so that a damaged price cannot enter the list as
// zero. The message carries just the text; LeArquivoBrasindice adds the line number.
Decimal Preco(const std::string& texto) {
  std::optional<Decimal> v = Decimal::ParseBR(texto);
  if (!v) throw data::EConvertError("'" + texto + "' não é um preço válido");
  return *v;
}

// Takes the field by its position in kLayout, counted from 0. The numbers used in
// LeArquivoBrasindice therefore depend on the order of that table: an entry put in the middle
// shifts those after it.
std::string Fixo(const TArquivoFixo& f, int campo) { return f.Campo(kLayout[campo]); }

}  // namespace

// Returns all product lines or throws, with no partial result, and does not touch the database.
// The caller can thus refuse a file while nothing has been changed.
std::vector<LinhaBrasindice> LeArquivoBrasindice(const std::filesystem::path& arquivo) {
  TArquivoFixo f(arquivo);
  std::vector<LinhaBrasindice> linhas;
  linhas.reserve(f.Linhas());
  while (f.Proxima()) {
    // A line with nothing on it (a blank last line, the old end-of-file mark Ctrl-Z) holds no product.
    if (IsBlank(f.Texto())) continue;
    LinhaBrasindice l;
    try {
      l.BRAPRELABOR = Fixo(f, 0);
      l.BRALABDESCRICAO = Fixo(f, 1);
      l.BRAPREMEDIC = Fixo(f, 2);
      l.BRAMEDDESCRICAO = Fixo(f, 3);
      l.BRAPREAPRE = Fixo(f, 4);
      l.BRAAPRDESCRICAO = Fixo(f, 5);
      // The two prices are strict and stop the import; the quantity between them is lenient,
      // because btnIniciarClick turns a 0 into one unit.
      l.BRAPREALIQ1 = Preco(Fixo(f, 6));
      // Units per package: 0 when it is not a number.
      l.BRAAPRQTDE = Decimal::ParseBR(Fixo(f, 7)).value_or(Decimal::FromInt(0));
      l.BRAPREALIQ2 = Preco(Fixo(f, 8));
      l.BRAPRESTISS = Fixo(f, 9);
      l.TUSS = Fixo(f, 10);
    } catch (const data::EConvertError& e) {
      // Rethrown with the place in front, as in "Linha 12 do arquivo: 'abc' não é um preço
      // válido". btnIniciarClick shows this text to the user and adds the final full stop.
      throw data::EConvertError("Linha " + std::to_string(f.Linha()) + " do arquivo: " + e.what());
    }
    linhas.push_back(std::move(l));
  }
  return linhas;
}

// Builds the controls and wires their events. The line counter starts at "0/0", and lbFim stays
// hidden until a run has something to report.
TfrmAtualiza_Brasindice_Txt::TfrmAtualiza_Brasindice_Txt() : Form("frmAtualiza_Brasindice_Txt") {
  SetCaption(".: BRASINDICE -  Atualização da tabela de preços");
  SetFreeOnClose(true);
  Add<web::Label>("lblAviso",
                  "Atenção! Para executar essa Rotina, será necessário exportar os Medicamentos/Materiais pelo "
                  "programa da BRASINDICE.");
  auto* arquivo = Add<web::Panel>("pnArquivo", web::Panel::Direction::kRow);
  arquivo->SetTitle("ARQUIVO DE PREÇOS DA BRASINDICE (.txt)");
  edCaminho = arquivo->Add<web::Edit>("edCaminho");
  edCaminho->SetReadOnly(true);
  UniBitBtn1 = arquivo->Add<web::Button>("UniBitBtn1", "Procurar...");
  btnTestarConexao = arquivo->Add<web::Button>("btnTestarConexao", "Testar Arquivo");
  imgOk = arquivo->Add<web::Image>("imgOk");
  imgOk->SetUrl("../imgs/vantarel/icones/iinfo.png");
  imgOk->SetVisible(false);
  imgErro = arquivo->Add<web::Image>("imgErro");
  imgErro->SetUrl("../imgs/vantarel/icones/ierro.png");
  uplAnexo = arquivo->Add<web::FileUpload>("uplAnexo");
  ConfiguraUploadZAV(*uplAnexo);
  chAtualiza_Codigos = Add<web::CheckBox>("chAtualiza_Codigos", "Atualizar códigos TISS/TUSS dos produtos");
  auto* situacao = Add<web::Panel>("pnSituacao", web::Panel::Direction::kRow);
  lbRec = situacao->Add<web::Label>("lbRec", "0/0");
  lbFim = situacao->Add<web::Label>("lbFim");
  lbFim->SetVisible(false);
  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnIniciar = botoes->Add<web::Button>("btnIniciar", "Iniciar");
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");

  // The handlers hold a plain pointer to the form, so they must not fire after the form is gone.
  UniBitBtn1->OnClick = [this] { UniBitBtn1Click(); };
  uplAnexo->OnCompleted = [this](const std::string& nome, const std::filesystem::path& salvo) {
    uplAnexoCompleted(nome, salvo);
  };
  btnTestarConexao->OnClick = [this] { btnTestarConexaoClick(); };
  btnIniciar->OnClick = [this] { btnIniciarClick(); };
  btnCancelar->OnClick = [this] { Close(); };
}

void TfrmAtualiza_Brasindice_Txt::UniBitBtn1Click() {
  _ArquivoUpload.clear();
  AbreUpload(*uplAnexo, "");
}

void TfrmAtualiza_Brasindice_Txt::uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo) {
  // The box is display only: the test and the run build the path from _CaminhoArquivo and
  // _NomeArquivo, not from this text.
  if (Recebe(nome, salvo, ".TXT")) edCaminho->SetText(nome);
}

// Judges the file by its presence and its first line alone. Prices are not parsed here, so a file
// that passes can still be refused by btnIniciarClick.
void TfrmAtualiza_Brasindice_Txt::btnTestarConexaoClick() {
  if (_NomeArquivo.empty() || !std::filesystem::is_regular_file(_CaminhoArquivo / _NomeArquivo)) {
    imgOk->SetVisible(false);
    imgErro->SetVisible(true);
    MostraMensagem("Arquivo não encontrado! Verifique.", 1);
    return;
  }
  imgOk->SetVisible(true);
  imgErro->SetVisible(false);
  TArquivoFixo f(_CaminhoArquivo / _NomeArquivo);
  // Proxima comes first so that an empty file fails before its text is asked for. The mark, 7
  // letters and 27 spaces (34 characters), may stand anywhere in the line, not at a fixed column.
  if (!f.Proxima() || f.Texto().find(kPrimeiraLinha) == std::string::npos) {
    imgOk->SetVisible(false);
    imgErro->SetVisible(true);
    MostraMensagem("O formato do arquivo está inválido! Verifique.", 1);
  }
}

// GCC 12 takes the db::Value list of the insert for uninitialized when the file is inlined with its
// neighbours in a unity batch (a false positive: every value is built from its field).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void TfrmAtualiza_Brasindice_Txt::btnIniciarClick() {
  Tdm& d = dm();
  // A closed dataset counts the same as a missing state. The value is just checked for being
  // filled; no price computed below depends on it.
  data::TField* estado = d.cdsUA.Active() ? d.cdsUA.FindField("ESTADO") : nullptr;
  if (!estado || Trim(estado->AsString()).empty()) {
    MostraMensagem("O município não está preenchido no cadastro de Unidades! Informe para que o sistema possa "
                   "identificar a alíquota do seu estado.",
                   2);
    return;
  }
  // What cannot run is refused before anything is asked, naming the file and its fault: no file, a file
  // not in the publisher's format (as "Testar Arquivo" judges it), a price that is no number.
  const std::filesystem::path arquivo = _CaminhoArquivo / _NomeArquivo;
  if (_NomeArquivo.empty() || !std::filesystem::is_regular_file(arquivo)) {
    MostraMensagem("Nenhum arquivo de preços foi enviado! Clique em \"Procurar...\" e envie o arquivo da BRASINDICE "
                   "(.txt).",
                   2);
    return;
  }
  {
    // The block ends this reader before LeArquivoBrasindice opens the same file with one of its
    // own.
    TArquivoFixo f(arquivo);
    if (!f.Proxima() || f.Texto().find(kPrimeiraLinha) == std::string::npos) {
      MostraMensagem("O arquivo " + _NomeArquivo + " não está no formato da BRASINDICE: a primeira linha não traz "
                     "QUIMICA seguido de 27 espaços.",
                     2);
      return;
    }
  }
  std::vector<LinhaBrasindice> linhas;
  // The whole file is parsed before the question is asked, so a bad price on the very last line
  // still leaves the table as it was.
  try {
    linhas = LeArquivoBrasindice(arquivo);
  } catch (const data::EConvertError& e) {
    MostraMensagem("O arquivo " + _NomeArquivo + " não pode ser importado. " + e.what() + ".", 2);
    return;
  }
  if (MostraPergunta("Confirma atualização dos preços?", 3, 3, false) != web::mrYes) return;
  web::Session& s = GetSession();
  ShowMask("Aguarde... Abrindo arquivo!");
  lbFim->SetCaption("Abrindo arquivo...");
  lbFim->SetVisible(true);
  s.Synchronize();

  // Every way out takes the mask off; a failure rolls the run back and is shown.
  std::vector<std::string> recusas;
  try {
    data::TTransactionScope transacao(d.Conexao);
    db::Transaction& tx = transacao.Transaction();
    // The list's packages per key, read once before the file is processed.
    std::map<std::tuple<std::string, std::string, std::string>, int64_t> zav;
    {
      // The key order here, product, laboratory, presentation, has to match the lookup in the
      // loop. Texts are trimmed so that padding in the columns does not hide a match. A null
      // quantity is kept as 0, which marks it as still to be filled.
      auto leitura = d.Conexao.Attachment().Prepare(tx, "SELECT CD_MEDI, CD_LABO, CD_APRE, QTD_EMB FROM BRASINDICE ");
      leitura->Open(tx);
      while (leitura->Fetch())
        zav[{Trim(leitura->GetText(0)), Trim(leitura->GetText(1)), Trim(leitura->GetText(2))}] =
            leitura->IsNull(3) ? 0 : leitura->GetInt(3);
    }
    // Used when the row already has a quantity: QTD_EMB is not in the list, so the stored number
    // survives the import.
    auto atualiza = d.Conexao.Attachment().Prepare(
        tx, "UPDATE BRASINDICE SET VALOR = ?, VALOR_UNT = ?, CD_TISS = ?, CD_TUSS = ? "
            "WHERE CD_MEDI = ? AND CD_LABO = ? AND CD_APRE = ?");
    // Used when the stored quantity is 0 or null. QTD_EMB stands between CD_TUSS and the three
    // keys, and the values must be pushed in that order.
    auto atualiza_qtd = d.Conexao.Attachment().Prepare(
        tx, "UPDATE BRASINDICE SET VALOR = ?, VALOR_UNT = ?, CD_TISS = ?, CD_TUSS = ?, QTD_EMB = ? "
            "WHERE CD_MEDI = ? AND CD_LABO = ? AND CD_APRE = ?");
    // CD_TUSS comes before CD_TISS here, the reverse of both updates. Copying a value list from
    // one statement to the other would swap the codes.
    auto insere = d.Conexao.Attachment().Prepare(
        tx, "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, DE_LABO, QTD_EMB, VALOR, VALOR_UNT, CD_TUSS, "
            "CD_TISS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

    lbFim->SetCaption("Aguarde... Processando...");
    ShowMask("Aguarde... Processando!");
    s.Synchronize();
    const int total = static_cast<int>(linhas.size());
    for (int n = 1; n <= total; ++n) {
      const LinhaBrasindice& l = linhas[n - 1];
      lbRec->SetCaption(std::to_string(n) + "/" + std::to_string(total));
      if (HoraDeAtualizar(n, total)) s.Synchronize();
      // Turns the quantity into a whole number of at least 1. Text that was no number became 0 on
      // reading and gives 1 here; 30 gives 30, since at scale 0 the unscaled value is the number
      // itself.
      const int64_t quantidade = l.BRAAPRQTDE <= Decimal::FromInt(1) ? 1 : l.BRAAPRQTDE.Rescale(0).Unscaled();
      const Decimal valor = l.BRAPREALIQ1.Rescale(2), valor_unt = l.BRAPREALIQ2.Rescale(2);
      // The map is not extended by the inserts. A new key that comes twice in the file is
      // therefore inserted twice, and the second insert is refused as a duplicate; a key already
      // in the table is updated twice, so its last line wins.
      auto achado = zav.find({l.BRAPREMEDIC, l.BRAPRELABOR, l.BRAPREAPRE});
      db::Statement* st;
      if (achado != zav.end()) {
        st = achado->second != 0 ? atualiza.get() : atualiza_qtd.get();
        std::vector<db::Value> v = {valor, valor_unt, l.BRAPRESTISS, l.TUSS};
        if (achado->second == 0) v.push_back(quantidade);
        for (const std::string& k : {l.BRAPREMEDIC, l.BRAPRELABOR, l.BRAPREAPRE}) v.push_back(k);
        // Positions count from 0 in the order of the question marks: 7 values when the quantity is
        // kept, 8 when it is filled.
        for (size_t k = 0; k < v.size(); ++k) st->Bind(k, v[k]);
      } else {
        st = insere.get();
        // Name and presentation become one description. By the layout's widths it has at most 80 +
        // 1 + 150 = 231 characters, below the limit of 255 given to the cut.
        std::string de_medi = UpperAscii(Trim(l.BRAMEDDESCRICAO)) + " " + UpperAscii(Trim(l.BRAAPRDESCRICAO));
        const std::vector<db::Value> v = {l.BRAPREMEDIC, l.BRAPRELABOR, l.BRAPREAPRE, Utf8Left(de_medi, 255),
                                          l.BRALABDESCRICAO, quantidade, valor, valor_unt, l.TUSS, l.BRAPRESTISS};
        for (size_t k = 0; k < v.size(); ++k) st->Bind(k, v[k]);
      }
      // Caught line by line because Firebird undoes just the failed statement: the transaction
      // stays usable and the lines written before are kept.
      try {
        st->Execute(tx);
      } catch (const db::Error& e) {
        // A key repeated within the file passes silently; other refusals are listed at the end.
        std::string texto = e.what();
        if (texto.find("PRIMARY") == std::string::npos)
          recusas.push_back("Linha " + std::to_string(n) + ": " + texto);
      }
    }
    // Has to come after the loop and before the commit, so that it copies the new codes and is
    // undone along with the prices if it fails.
    if (chAtualiza_Codigos->Checked()) AtualizaCodigos();
    transacao.Commit();
  } catch (...) {
    // The start button has not been disabled yet at this point, so the user can try again after a
    // failure.
    HideMask();
    lbFim->SetVisible(false);
    throw;
  }
  HideMask();
  // Reached after the commit. The finished run cannot be started again from this form, and refused
  // lines do not change that: they are listed below as information.
  btnIniciar->SetEnabled(false);
  lbFim->SetCaption("Atualização Realizada Com Sucesso!");
  btnCancelar->SetCaption("&Fechar");
  if (!recusas.empty()) {
    std::string texto = "Linhas não gravadas:";
    for (const std::string& r : recusas) texto += "\r" + r;
    MostraMensagem(texto, 0);
  }
}
#pragma GCC diagnostic pop

// The link in CADEST.BRASINDICE is cut by position into laboratory (3), product (5) and
// presentation (4), the same widths as in kLayout: "ABC123456789" looks for ABC, 12345 and 6789.
// The three together must pick at most one row, since SQL refuses a scalar subquery that returns
// several.
void TfrmAtualiza_Brasindice_Txt::AtualizaCodigos() {
  // A product whose link finds no row, or a row without the code, keeps the code it had.
  dm().Conexao.ExecuteDirect(
      "UPDATE CADEST C SET "
      "CD_CADEST_TISS = COALESCE((SELECT B.CD_TISS FROM BRASINDICE B WHERE B.CD_LABO = SUBSTRING(C.BRASINDICE FROM 1 "
      "FOR 3) AND B.CD_MEDI = SUBSTRING(C.BRASINDICE FROM 4 FOR 5) AND B.CD_APRE = SUBSTRING(C.BRASINDICE FROM 9 FOR "
      "4)), C.CD_CADEST_TISS), "
      "CD_CADEST_TUSS = COALESCE((SELECT B.CD_TUSS FROM BRASINDICE B WHERE B.CD_LABO = SUBSTRING(C.BRASINDICE FROM 1 "
      "FOR 3) AND B.CD_MEDI = SUBSTRING(C.BRASINDICE FROM 4 FOR 5) AND B.CD_APRE = SUBSTRING(C.BRASINDICE FROM 9 FOR "
      "4)), C.CD_CADEST_TUSS) "
      "WHERE C.BRASINDICE IS NOT NULL AND C.BRASINDICE <> ''");
}

// The form comes from the current web session, so the upload and the progress shown belong to that
// session.
TfrmAtualiza_Brasindice_Txt& frmAtualiza_Brasindice_Txt() {
  return web::Session::Current().Single<TfrmAtualiza_Brasindice_Txt>();
}

}  // namespace orv
