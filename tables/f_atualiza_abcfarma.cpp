/*
 * Writes new sale prices to the stock of products tied to the ABCFarma table, taken from an
 * uploaded dBase file. The user uploads the file and picks a price column and one unit or all of
 * them; btnAtualizarClick checks those choices and the file before asking for confirmation. It
 * then loads the tied products, indexes the file's rows by code and updates the stock product by
 * product in a single transaction. A product whose price cannot be used or whose update the
 * database refuses is listed at the end, while the others are committed.
 */
#include "tables/f_atualiza_abcfarma.h"

#include <shapefil.h>

#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "platform/base/decimal.h"
#include "platform/base/text.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_importacao.h"

namespace orv {

namespace {

// Lets Tabela close the file on each return and on an exception; unique_ptr does not call it for a
// null handle.
struct FechaDBF {
  void operator()(DBFInfo* h) const { DBFClose(h); }
};
using Tabela = std::unique_ptr<DBFInfo, FechaDBF>;

std::string Atributo(DBFHandle h, int linha, int campo) {
  // The library returns a pointer into a buffer it reuses, or null, so the text is copied at once
  // and null becomes empty.
  const char* texto = DBFReadStringAttribute(h, linha, campo);
  return texto ? Trim(texto) : "";
}

}  // namespace

// The position of a pair is its index in cbPreco, and btnAtualizarClick finds the column by that
// index, so the list must not be reordered or filtered on one side alone.
const std::vector<std::pair<const char*, const char*>>& TfrmAtualiza_ABCFarma::Precos() {
  static const std::vector<std::pair<const char*, const char*>> kPrecos = {
      {"Preço máximo de venda (ICMS 19%)", "MED_PCO19"},   {"Preço do laboratório (ICMS 19%)", "MED_PLA19"},
      {"Preço máximo de venda (ICMS 18%)", "MED_PCO18"},   {"Preço do laboratório (ICMS 18%)", "MED_PLA18"},
      {"Preço máximo de venda (ICMS 17%)", "MED_PCO17"},   {"Preço do laboratório (ICMS 17%)", "MED_PLA17"},
      {"Preço máximo de venda (Zona Franca)", "MED_PCOZFM"}, {"Preço do laboratório (Zona Franca)", "MED_PLAZFM"},
  };
  return kPrecos;
}

TfrmAtualiza_ABCFarma::TfrmAtualiza_ABCFarma() : Form("frmAtualiza_ABCFarma") {
  SetCaption(".: ABCFarma -  Atualização da tabela de preços");
  SetFreeOnClose(true);
  auto* arquivo = Add<web::Panel>("pnArquivo", web::Panel::Direction::kRow);
  edCaminho = arquivo->Add<web::Edit>("edCaminho");
  edCaminho->SetFieldLabel("Informe o caminho dos arquivos da ABCFarma");
  edCaminho->SetReadOnly(true);
  btnAbrir = arquivo->Add<web::Button>("btnAbrir", "Procurar...");
  uplAnexo = arquivo->Add<web::FileUpload>("uplAnexo");
  ConfiguraUploadZAV(*uplAnexo);
  cbPreco = Add<web::ComboBox>("cbPreco");
  cbPreco->SetFieldLabel("Escolha o preço ABCFarma");
  cbUnidade = Add<web::ComboBox>("cbUnidade");
  cbUnidade->SetFieldLabel("Atualizar valor venal em");
  // btnAtualizarClick reads these by position: 0 is the working unit, 1 all units.
  cbUnidade->SetItems({"Unidade Atual", "Todas as Unidades"});
  cbUnidade->SetItemIndex(0);
  auto* situacao = Add<web::Panel>("pnSituacao", web::Panel::Direction::kRow);
  lbRec = situacao->Add<web::Label>("lbRec", "0/0");
  lbFim = situacao->Add<web::Label>("lbFim", "Atualização Realizada com Sucesso!");
  lbFim->SetVisible(false);
  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnAtualizar = botoes->Add<web::Button>("btnAtualizar", "Iniciar");
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");

  btnAbrir->OnClick = [this] { btnAbrirClick(); };
  uplAnexo->OnCompleted = [this](const std::string& nome, const std::filesystem::path& salvo) {
    uplAnexoCompleted(nome, salvo);
  };
  btnAtualizar->OnClick = [this] { btnAtualizarClick(); };
  btnCancelar->OnClick = [this] { Close(); };
  OnShow = [this] { UniFormShow(); };
  UniFormShow();
}

// Clears the selection, so a price has to be chosen again after the form is shown;
// btnAtualizarClick refuses -1.
void TfrmAtualiza_ABCFarma::UniFormShow() {
  std::vector<std::string> itens;
  for (const auto& [caption, coluna] : Precos()) itens.push_back(caption);
  cbPreco->SetItems(itens);
  cbPreco->SetItemIndex(-1);
}

void TfrmAtualiza_ABCFarma::btnAbrirClick() {
  _ArquivoUpload.clear();
  AbreUpload(*uplAnexo, "");
}

void TfrmAtualiza_ABCFarma::uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo) {
  if (Recebe(nome, salvo, ".DBF"))
    edCaminho->SetText(nome);
}

void TfrmAtualiza_ABCFarma::btnAtualizarClick() {
  const int escolha = cbPreco->ItemIndex();
  // Also keeps the index within Precos(), which is read by position further down.
  if (escolha < 0 || escolha >= static_cast<int>(Precos().size())) {
    MostraMensagem("Informe o preço ABCFarma a ser considerado!", 2);
    cbPreco->SetFocus();
    return;
  }
  Tdm& d = dm();
  // Where the prices go: the working unit's stock, or every unit's.
  const int onde = cbUnidade->ItemIndex();
  if (onde != 0 && onde != 1) {
    MostraMensagem("Informe onde atualizar o valor venal!", 2);
    cbUnidade->SetFocus();
    return;
  }
  const bool todas = onde == 1;
  // A closed or empty unit dataset, a missing field and a null code all end as 0, which stands for
  // no unit.
  data::TField* unidade = d.cdsUA.Active() && !d.cdsUA.IsEmpty() ? d.cdsUA.FindField("CD_UNIDADE") : nullptr;
  const int64_t cd_unidade = unidade && !unidade->IsNull() ? unidade->AsLargeInt() : 0;
  if (!todas && cd_unidade == 0) {
    MostraMensagem("Nenhuma unidade de trabalho foi escolhida! Escolha a unidade ou atualize todas as unidades.", 2);
    return;
  }
  if (todas) {
    data::TClientDataSet estoque;
    // One row is enough to tell whether there is any stock.
    estoque.SetData(d.Conexao.Query("SELECT FIRST 1 CD_UNIDADE FROM ESTOQUE"));
    if (estoque.IsEmpty()) {
      MostraMensagem("Nenhuma unidade tem estoque para atualizar!", 2);
      return;
    }
  }
  // The uploaded table is checked first: a missing file, one that is no dBase table, or one without the
  // code or the chosen price column is refused for what it is, before anything is asked or read.
  const char* coluna = Precos()[escolha].second;
  const std::filesystem::path arquivo = _CaminhoArquivo / _NomeArquivo;
  if (_NomeArquivo.empty() || !std::filesystem::is_regular_file(arquivo)) {
    MostraMensagem("Nenhuma tabela da ABCFarma foi enviada! Clique em \"Procurar...\" e envie a tabela de preços (.dbf).",
                   2);
    return;
  }
  Tabela tabela(DBFOpen(arquivo.string().c_str(), "rb"));
  if (!tabela) {
    MostraMensagem("O arquivo " + _NomeArquivo + " não é uma tabela dBase (.dbf) legível! Envie a tabela de preços da ABCFarma.",
                   2);
    return;
  }
  // A table cut short (an interrupted download) would update the products of its first rows only and
  // leave the rest without a word.
  std::error_code erro;
  // This overload reports failure in `erro` instead of throwing, and the size it then returns is
  // no real size, so `erro` is tested first.
  const uintmax_t tamanho = std::filesystem::file_size(arquivo, erro);
  // A header of 97 bytes and 3 rows of 50 need at least 247 bytes. The casts come before the
  // multiplication, which could overflow an int. A longer file passes, as a dBase file may end
  // with an extra marker byte.
  const uintmax_t esperado = static_cast<uintmax_t>(tabela->nHeaderLength) +
                             static_cast<uintmax_t>(tabela->nRecords) * static_cast<uintmax_t>(tabela->nRecordLength);
  if (erro || tamanho < esperado) {
    MostraMensagem("O arquivo " + _NomeArquivo + " está incompleto: a tabela diz ter " +
                       std::to_string(DBFGetRecordCount(tabela.get())) +
                       " linhas, mas o arquivo termina antes. Envie a tabela de preços da ABCFarma inteira.",
                   2);
    return;
  }
  // A missing field gives -1; when both are missing, the message names MED_ABC.
  const int campo_abc = DBFGetFieldIndex(tabela.get(), "MED_ABC");
  const int campo_preco = DBFGetFieldIndex(tabela.get(), coluna);
  if (campo_abc < 0 || campo_preco < 0) {
    MostraMensagem("O arquivo " + _NomeArquivo + " não tem o campo " + (campo_abc < 0 ? std::string("MED_ABC") : coluna) +
                       " da tabela da ABCFarma!",
                   2);
    return;
  }
  // Any answer but yes leaves with nothing changed and the tied products not yet read.
  if (MostraPergunta("Confirma atualização dos preços?", 3, 3, false) != web::mrYes) return;
  struct Produto {
    std::string cadpro, abcfarma;
    Decimal fracao;
  };
  std::vector<Produto> produtos;
  {
    data::TClientDataSet vinculados;
    // A null DIV_FRACAO arrives as 1. The codes are trimmed below because the keys of `indice`,
    // read through Atributo, are trimmed too.
    vinculados.SetData(d.Conexao.Query(
        "SELECT CADPRO, CD_CADEST_ABCFARMA, COALESCE(DIV_FRACAO,1) AS DIV_FRACAO FROM CADEST WHERE "
        "CD_CADEST_ABCFARMA IS NOT NULL"));
    for (vinculados.First(); !vinculados.Eof(); vinculados.Next())
      produtos.push_back({vinculados.FieldByName("CADPRO").AsString(),
                          Trim(vinculados.FieldByName("CD_CADEST_ABCFARMA").AsString()),
                          vinculados.FieldByName("DIV_FRACAO").AsDecimal()});
  }
  if (produtos.empty()) {
    MostraMensagem("Não existe nenhum produto no sistema vinculado à tabela ABCFarma!\rA operação será cancelada!", 1);
    return;
  }
  ShowMask("Aguarde... Gerando arquivo!");
  // Every way out takes the mask off; a failure rolls the run back and is shown.
  auto executa = [&]() -> std::vector<std::string> {
    web::Session& s = GetSession();
    s.Synchronize();
    // The first row of each code, looked up as the table's index would.
    std::unordered_map<std::string, int> indice;
    const int linhas = DBFGetRecordCount(tabela.get());
    // emplace leaves an existing key alone: if rows 4 and 9 share a code, row 4 stays.
    for (int r = 0; r < linhas; ++r) indice.emplace(Atributo(tabela.get(), r, campo_abc), r);

    data::TTransactionScope transacao(d.Conexao);
    db::Transaction& tx = transacao.Transaction();
    // Prepared once and run again for each product with new values. The third marker exists only
    // when a single unit is updated, and the binds below must agree with that.
    auto atualiza = d.Conexao.Attachment().Prepare(
        tx, todas ? "UPDATE ESTOQUE SET VAUNVEN = ? WHERE CADPRO = ?"
                  : "UPDATE ESTOQUE SET VAUNVEN = ? WHERE CADPRO = ? AND CD_UNIDADE = ?");
    std::vector<std::string> recusas;
    const int total = static_cast<int>(produtos.size());
    for (int n = 1; n <= total; ++n) {
      const Produto& p = produtos[n - 1];
      lbRec->SetCaption(std::to_string(n) + "/" + std::to_string(total));
      if (HoraDeAtualizar(n, total)) s.Synchronize();
      auto achado = indice.find(p.abcfarma);
      // A product whose code is absent from the file is skipped without an entry in `recusas`.
      if (achado == indice.end()) continue;
      // A blank or unreadable price is no price: the product keeps its value and is listed.
      std::string texto = Atributo(tabela.get(), achado->second, campo_preco);
      // "12,50" becomes "12.50"; a text that already has a point is left as it is.
      if (texto.find(',') != std::string::npos && texto.find('.') == std::string::npos)
        texto[texto.find(',')] = '.';
      std::optional<Decimal> preco = Decimal::Parse(texto);
      if (!preco) {
        recusas.push_back(p.cadpro + ": preço " + coluna + " em branco ou inválido");
        continue;
      }
      // Nothing is sold for zero or less: such a price is no price either.
      if (*preco <= Decimal::FromInt(0)) {
        recusas.push_back(p.cadpro + ": preço " + coluna + " zero ou negativo (" + texto + ")");
        continue;
      }
      // A fraction divisor of 0 counts as 1, as a missing one does.
      Decimal fracao = p.fracao == Decimal::FromInt(0) ? Decimal::FromInt(1) : p.fracao;
      // A price of 10.00 with a divisor of 4 gives 2.50; 0.05 with a divisor of 20 is 0.0025,
      // which rounds to 0.00 and is refused below.
      Decimal valor = preco->Divide(fracao, 2);
      // A fraction whose price rounds to no cent would be sold for nothing.
      if (valor <= Decimal::FromInt(0)) {
        recusas.push_back(p.cadpro + ": preço " + coluna + " (" + texto + ") por fração fica abaixo de um centavo");
        continue;
      }
      // Positions count from 0 and follow the question marks of the statement.
      atualiza->Bind(0, valor);
      atualiza->Bind(1, p.cadpro);
      if (!todas) atualiza->Bind(2, cd_unidade);
      try {
        // A db::Error costs this product alone: it is listed and the loop goes on. Any other
        // exception leaves `executa` before the commit.
        atualiza->Execute(tx);
      } catch (const db::Error& e) {
        recusas.push_back(p.cadpro + ": " + e.what());
      }
    }
    // Commits even when some products were refused; those keep their old value while the others
    // take the new one.
    transacao.Commit();
    return recusas;
  };
  std::vector<std::string> recusas;
  try {
    recusas = executa();
  } catch (...) {
    HideMask();
    throw;
  }
  tabela.reset();
  HideMask();
  // One run per form: nothing here enables the button again, not even UniFormShow.
  btnAtualizar->SetEnabled(false);
  lbFim->SetVisible(true);
  btnCancelar->SetCaption("&Fechar");
  if (!recusas.empty()) {
    std::string texto = "Produtos não atualizados:";
    for (const std::string& r : recusas) texto += "\r" + r;
    MostraMensagem(texto, 2);
  }
}

TfrmAtualiza_ABCFarma& frmAtualiza_ABCFarma() { return web::Session::Current().Single<TfrmAtualiza_ABCFarma>(); }

}  // namespace orv
