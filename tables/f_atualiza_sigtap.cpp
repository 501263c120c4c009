/*
 * Imports an unpacked SIGTAP package as a series of steps described by the table in PassosSIGTAP.
 * The upload unpacks the zip into a fresh folder; the start button has ConferePacote check the
 * files and layouts of the ticked steps, then runs the steps in table order. Each has its own
 * transaction: register steps merge lines into datasets and save them together, relation steps
 * empty a table and insert it anew. A failure undoes its step and stops the run, while a cancel is
 * obeyed between steps. A box still ticked after its step means that the step did not run.
 */
#include "tables/f_atualiza_sigtap.h"

#include <algorithm>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Cadproced.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_Tu_cbo.h"
#include "model/u_classe_Tu_serv_class.h"
#include "model/u_classe_Tu_servico.h"
#include "model/u_classe_cid.h"
#include "model/u_classe_clinica.h"
#include "model/u_classe_tu_atributo.h"
#include "model/u_classe_tu_forma_organizacao.h"
#include "model/u_classe_tu_grupo_proced.h"
#include "model/u_classe_tu_habilitacao.h"
#include "model/u_classe_tu_modalidade.h"
#include "model/u_classe_tu_subgrupo_proced.h"
#include "model/u_classe_tu_tipo_registro.h"
#include "platform/base/text.h"
#include "platform/data/transaction_scope.h"
#include "platform/web/session.h"
#include "platform/web/session_loop.h"
#include "shell/u_arquivos.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_arquivo_fixo.h"
#include "tables/u_importacao.h"
#include "tables/u_layouts_sigtap.h"
#include "tables/u_regras_sigtap.h"

namespace orv {

namespace {

// The full length of the overall bar and the number after the slash in the step labels. It equals
// the last Posicao in the table, so a step added at the end needs both changed.
constexpr int kTotalPassos = 23;
const char* const kNenhumaAlterada = " Nenhuma tabela foi alterada.";

std::string HoraAtual() { return HoraStr(DateTime::Now().time); }

}  // namespace

// The order is the order of execution: registers come before the relations that refer to their
// codes. An index into this table is also the index into cbPassos and pnPassos. A step may read
// two files, with one label for each, and tb_procedimento_cid-style sharing is allowed too: two
// steps read rl_procedimento_cid.txt, one for its "S" lines and one for its "N" lines. The static
// table is built once, so references to its entries stay valid.
const std::vector<PassoSIGTAP>& PassosSIGTAP() {
  using T = TTipoPasso;
  using R = TRefresco;
  // clang-format off
  static const std::vector<PassoSIGTAP> kPassos = {
      {"cbCad_Grupos", "Grupos", "Grupos de Procedimentos", {"1/"}, {"tb_grupo.txt"}, 1, T::Cadastro, R::Nenhum},
      {"cbCad_Subgrupos", "SubGrupos", "SubGrupos de Procedimentos", {"2/"}, {"tb_sub_grupo.txt"}, 2, T::Cadastro, R::Nenhum},
      {"cbCad_Formas", "Forma de Organização", "Organização de Procedimentos", {"3/"}, {"tb_forma_organizacao.txt"}, 3, T::Cadastro, R::Nenhum},
      {"cbCad_Modalidades", "Modalidades de Atendimento", "Modalidades de Atendimentos", {"4/"}, {"tb_modalidade.txt"}, 4, T::Cadastro, R::Nenhum},
      {"cbCad_Registros", "Tipos de Registro", "Tipos de Registros de Atendimentos", {"5/"}, {"tb_registro.txt"}, 5, T::Cadastro, R::CadaLinha},
      {"cbCad_CBO", "CBO / Especialidades", "CBO / Especialidade Profissional", {"6/"}, {"tb_ocupacao.txt"}, 6, T::Cadastro, R::CadaDecimo},
      {"cbCad_CID", "Doenças - CID 10", "CID / Doenças", {"7/"}, {"tb_cid.txt"}, 7, T::Cadastro, R::CadaDecimo},
      {"cbCad_Servicos", "Serviços e Classificações", "Serviços e Classificações de Atendimentos", {"8/", "9/"}, {"tb_servico.txt", "tb_servico_classificacao.txt"}, 9, T::Cadastro, R::CadaDecimo},
      {"cbCad_Habilitacao", "Habilitações de Unidades", "Cadastro de Habilitação", {"10/"}, {"tb_habilitacao.txt"}, 10, T::Cadastro, R::CadaLinha},
      {"cbCad_Clinica", "Especialidades Clínicas", "Especialidades Clínicas", {"11/"}, {"tb_tipo_leito.txt"}, 10, T::Cadastro, R::CadaLinha},
      {"cbCad_Atributos", "Atributos Complementares", "Atributos Complementares", {"11/"}, {"tb_detalhe.txt"}, 11, T::Cadastro, R::CadaLinha},
      {"cbCad_Procedimentos", "Cadastro de Procedimentos", "Cadastro de Procedimentos", {"12/"}, {"tb_procedimento.txt"}, 12, T::Procedimento, R::CadaDecimo},
      {"cbProced_Modalidade", "Procedimentos X Modalidade", "Compatibilidade de Procedimento X Modalidade", {"13/"}, {"rl_procedimento_modalidade.txt"}, 13, T::Relacao, R::CadaDecimo, "PM", "DELETE FROM PM"},
      {"cbProced_Registro", "Procedimentos X Tipo de Registro", "Compatibilidade de Procedimento X Registro", {"14/"}, {"rl_procedimento_registro.txt"}, 14, T::Relacao, R::CadaDecimo, "PTR", "DELETE FROM PTR"},
      {"cbProced_CBO", "Procedimentos X CBO ", "Compatibilidade de Procedimento X CBO", {"15/"}, {"rl_procedimento_ocupacao.txt"}, 15, T::Relacao, R::CadaDecimo, "PCBO",
       "DELETE FROM PCBO A WHERE NOT EXISTS (SELECT CD_PROCED FROM CADPROCED WHERE CD_PROCED=A.CD_PROCED AND ESPECIAL='S') "},
      {"cbProced_CID", "Procedimentos X CID", "Compatibilidade de Procedimento X CID", {"16/"}, {"rl_procedimento_cid.txt"}, 16, T::Relacao, R::CadaDecimo, "PC", "DELETE FROM PC", "S"},
      {"cbProced_CID_Sec", "Procedimentos X CID Secundário", "Compatibilidade de Procedimento X CID Secundário", {"17/"}, {"rl_procedimento_cid.txt"}, 17, T::Relacao, R::CadaDecimo, "PCS", "DELETE FROM PCS", "N"},
      {"cbProced_Classificacao", "Procedimentos X Serviço/Classificação", "Compatibilidade de Procedimento X Serviço e Classificação", {"18/"}, {"rl_procedimento_servico.txt"}, 18, T::Relacao, R::CadaDecimo, "PSRV", "DELETE FROM PSRV"},
      {"cbProced_Habilitacao", "Procedimentos X Habilitação", "Procedimentos X Habilitação", {"20/"}, {"rl_procedimento_habilitacao.txt"}, 20, T::Relacao, R::CadaDecimo, "PH", "DELETE FROM PH", "", true},
      {"cbProced_Clinica", "Procedimentos X Clínica", "Procedimentos X Especialidades", {"21/"}, {"rl_procedimento_leito.txt"}, 20, T::Relacao, R::CadaDecimo, "PCL", "DELETE FROM PCL"},
      {"cbProced_Atributo", "Procedimentos X Atributo", "Procedimentos X Atributos", {"21/"}, {"rl_procedimento_detalhe.txt"}, 21, T::Relacao, R::CadaDecimo, "PAT", "DELETE FROM PAT"},
      {"cbProced_Regra", "Procedimentos X Regra Condicionada", "Compatibilidade de Procedimento X Regra Condicionada", {"22/"}, {"rl_procedimento_regra_cond.txt"}, 22, T::Relacao, R::CadaLinha, "PREG", "DELETE FROM PREG"},
      {"cbCad_TUSS", "Procedimentos TUSS (Convênios)", "Tabela TUSS", {"23/"}, {"tb_tuss.txt"}, 23, T::TUSS, R::CadaDecimo},
  };
  // clang-format on
  return kPassos;
}

// Builds the controls. The rows of the table panel are not written out but made from PassosSIGTAP,
// so a new step gets its box and its state label without a change here.
TfrmAtualiza_SIGTAP::TfrmAtualiza_SIGTAP() : Form("frmAtualiza_SIGTAP") {
  SetCaption(".: SIGTAP - Atualização da Tabela Unificada");
  SetFreeOnClose(true);
  auto* aviso = Add<web::Panel>("pnAviso");
  aviso->Add<web::Label>(
      "lblAviso", "Atenção! Para executar essa Rotina você precisará ter baixado os Arquivos do SIGTAP neste computador.");
  auto* link = aviso->Add<web::Label>(
      "lblLink",
      "<a href=\"http://sigtap.datasus.gov.br/tabela-unificada/app/download.jsp\" target=\"_blank\">"
      "Clique aqui para fazer o download</a>");
  link->SetHtml(true);

  auto* arquivos = Add<web::Panel>("pnArquivos", web::Panel::Direction::kRow);
  arquivos->Add<web::Label>("lblUpload", "Upload dos arquivos do SIGTAP:");
  edCaminho = arquivos->Add<web::Edit>("edCaminho");
  edCaminho->SetReadOnly(true);
  btnAbrir = arquivos->Add<web::Button>("btnAbrir", "Procurar...");
  uplAnexo = arquivos->Add<web::FileUpload>("uplAnexo");
  ConfiguraUploadZAV(*uplAnexo);

  auto* opcoes = Add<web::Panel>("pnOpcoes", web::Panel::Direction::kRow);
  cbOpcao = opcoes->Add<web::ComboBox>("cbOpcao");
  cbOpcao->SetItems({"Marcar Todos", "Desmarcar Todos", "Somente Unificada", "Somente Cadastros da Unificada",
                     "Somente Compatibilidades da Unificada", "Somente TUSS"});
  cbOpcao->SetItemIndex(0);
  cbCondicao = opcoes->Add<web::ComboBox>("cbCondicao");
  cbCondicao->SetFieldLabel("Quando o procedimento permitir BPA-C e BPA-I, qual registro considerar?");
  cbCondicao->SetItems({"Manter Regra (Recomendado)", "Considerar BPA-C", "Considerar BPA-I"});
  cbCondicao->SetItemIndex(0);

  auto* tabelas = Add<web::Panel>("pnTabelas");
  tabelas->SetTitle("Tabelas que serão Atualizadas:");
  tabelas->SetBorderVisible(true);
  for (const PassoSIGTAP& p : PassosSIGTAP()) {
    // Drops the "cb" in front: "cbCad_CID" gives "Cad_CID", from which the row "pnLinhaCad_CID"
    // and the label "pnCad_CID" are named.
    std::string sufixo = std::string(p.CheckBox).substr(2);
    auto* linha = tabelas->Add<web::Panel>("pnLinha" + sufixo, web::Panel::Direction::kRow);
    web::CheckBox* cb = linha->Add<web::CheckBox>(p.CheckBox, p.Caption);
    cb->SetChecked(std::string_view(p.CheckBox) != "cbCad_TUSS");
    // Box and label are added in table order, so position i in both lists belongs to step i. The
    // rest of the form relies on this.
    cbPassos.push_back(cb);
    pnPassos.push_back(linha->Add<web::Label>("pn" + sufixo));
  }

  auto* progresso = Add<web::Panel>("pnProgresso");
  progresso->SetTitle("Progresso:");
  auto* tabela = progresso->Add<web::Panel>("pnTabela", web::Panel::Direction::kRow);
  tabela->Add<web::Label>("lblTabela", "Tabela:");
  lbTabela = tabela->Add<web::Label>("lbTabela");
  ppTabela = progresso->Add<web::ProgressBar>("ppTabela");
  lbRegistro = progresso->Add<web::Label>("lbRegistro");
  ppGeral = progresso->Add<web::ProgressBar>("ppGeral");
  lbTotal = progresso->Add<web::Label>("lbTotal");
  lblTempo = progresso->Add<web::Label>("lblTempo");

  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnOk = botoes->Add<web::Button>("btnOk", "Iniciar");
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");

  btnAbrir->OnClick = [this] { btnAbrirClick(); };
  uplAnexo->OnCompleted = [this](const std::string& nome, const std::filesystem::path& salvo) {
    uplAnexoCompleted(nome, salvo);
  };
  btnOk->OnClick = [this] { btnOkClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  cbOpcao->OnChange = [this] { cbOpcaoCloseUp(); };
}

// ---- Upload ----

void TfrmAtualiza_SIGTAP::btnAbrirClick() {
  _ArquivoUpload.clear();
  AbreUpload(*uplAnexo, "*.zip");
}

void TfrmAtualiza_SIGTAP::uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo) {
  try {
    _ArquivoUpload = salvo;
    // A file that is no zip is left aside without a message, and the folder of an earlier package
    // stays in use.
    if (UpperAscii(std::filesystem::path(nome).extension().string()) != ".ZIP") return;
    // Each upload gets an emptied folder of its own, so that no file of an earlier package is read.
    std::filesystem::path pasta = GetSession().CacheDir() / ("sigtap_" + std::to_string(++uploads_));
    // A folder of this name may remain from before; remove_all does nothing when there is none.
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    // The folder is forgotten before the unpacking and set again after it. If the unpacking
    // throws, the path stays empty and btnOkClick refuses to run on half a package.
    _CaminhoArquivo.clear();
    edCaminho->SetText("");
    DescompactaArquivo(_ArquivoUpload, pasta, SessaoAtual().config.descompactado_maximo);
    _CaminhoArquivo = pasta;
    edCaminho->SetText(nome);
  } catch (const DescompactadoExcedido& e) {
    // Exceeding the configured size limit has a message of its own, so it is caught ahead of the
    // general case, which hides the technical cause.
    MostraMensagem(e.what(), 1);
  } catch (const std::exception&) {
    MostraMensagem("Erro ao efetuar o upload.", 1);
  }
}

// ---- Presets and cancel ----

void TfrmAtualiza_SIGTAP::cbOpcaoCloseUp() {
  // Sets the boxes from the chosen preset. Item 3, for instance, takes the row {true, false,
  // false}: registers on, relations and TUSS off. An item added to cbOpcao needs its row in the
  // matrix, as the index is used directly.
  int item = cbOpcao->ItemIndex();
  if (item < 0) return;
  // Register boxes, relation boxes, TUSS, by preset.
  static const bool kMarca[6][3] = {{true, true, true},  {false, false, false}, {true, true, false},
                                    {true, false, false}, {false, true, false}, {false, false, true}};
  for (size_t i = 0; i < cbPassos.size(); ++i) {
    TTipoPasso t = PassosSIGTAP()[i].Tipo;
    // The procedure step has no group of its own and goes with the registers in group 0.
    int grupo = t == TTipoPasso::TUSS ? 2 : t == TTipoPasso::Relacao ? 1 : 0;
    cbPassos[i]->SetChecked(kMarca[item][grupo]);
  }
}

void TfrmAtualiza_SIGTAP::btnCancelarClick() {
  // The caption decides what the button does, so changing its text changes its behaviour. The "&"
  // is removed because the run sets "&Cancelar" while the form starts with "Cancelar".
  std::string caption = btnCancelar->Caption();
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  if (caption == "Cancelar") {
    // Sets a flag and interrupts nothing: the step in progress runs to its end, and IniciaPasso
    // turns the later ones away.
    vCancelar = true;
    MostraMensagem("Processo cancelado pelo usuário!", 0);
    btnCancelar->SetCaption("Fechar");
    return;
  }
  Close();
}

// ---- The run ----

std::string TfrmAtualiza_SIGTAP::ConferePacote() const {
  // Checks the ticked steps and returns the first problem as text, or an empty string. It runs
  // before any table is changed, which is what the ending of its messages promises the user.
  for (size_t i = 0; i < cbPassos.size(); ++i) {
    if (!cbPassos[i]->Checked()) continue;
    for (const char* arquivo : PassosSIGTAP()[i].Arquivos) {
      // Each data file needs its layout file beside it, because the published layout is compared
      // with the positions this program reads by.
      for (const std::string& nome : {std::string(arquivo), NomeLayout(arquivo)})
        if (!std::filesystem::is_regular_file(_CaminhoArquivo / nome))
          return "Arquivo " + nome + " não encontrado no pacote." + kNenhumaAlterada;
      std::string diferenca;
      // A layout that cannot be read is a refusal like a differing one, so the exception is turned
      // into the same kind of text.
      try {
        diferenca = ConfereLayout(_CaminhoArquivo / NomeLayout(arquivo), arquivo, ArquivoDoSIGTAP(arquivo).Campos);
      } catch (const std::exception& e) {
        diferenca = e.what();
      }
      if (!diferenca.empty()) return diferenca + kNenhumaAlterada;
    }
  }
  return "";
}

// btnOk and btnCancelar are left out: btnOkClick handles the first itself, and the second has to
// stay usable during the run.
void TfrmAtualiza_SIGTAP::HabilitaOpcoes(bool on) {
  // While the run serves the cancel button, the package and the choices stay as they were.
  btnAbrir->SetEnabled(on);
  cbOpcao->SetEnabled(on);
  cbCondicao->SetEnabled(on);
  for (web::CheckBox* cb : cbPassos) cb->SetEnabled(on);
}

// Order matters here: the package is checked in full before the controls are locked and the first
// step starts, so a refusal leaves both the form and the tables as they were.
void TfrmAtualiza_SIGTAP::btnOkClick() {
  if (MostraPergunta("Confirma Atualização da Tabela Unificada?", 3, 3, false) == web::mrNo) return;
  vCancelar = false;
  // tb_grupo.txt serves as the sign that a package is there at all, so it is required even when
  // its own step is not ticked.
  if (_CaminhoArquivo.empty() || !std::filesystem::is_regular_file(_CaminhoArquivo / "tb_grupo.txt")) {
    MostraMensagem("Arquivos não encontrados no diretório informado!", 0);
    return;
  }
  std::string recusa = ConferePacote();
  if (!recusa.empty()) {
    MostraMensagem(recusa, 0);
    return;
  }
  ppGeral->SetMax(kTotalPassos);
  ppGeral->SetPosition(0);
  Inicio = HoraAtual();
  lblTempo->SetCaption("Início: " + Inicio);
  btnOk->SetEnabled(false);
  btnCancelar->SetCaption("&Cancelar");
  HabilitaOpcoes(false);
  recusadas_.clear();
  std::vector<std::string> nao_executados;
  for (size_t i = 0; i < PassosSIGTAP().size(); ++i) {
    const PassoSIGTAP& p = PassosSIGTAP()[i];
    // A step that is not ticked is passed over, but the overall bar still moves to its position
    // below.
    if (cbPassos[i]->Checked()) {
      lbTabela->SetCaption(p.Titulo);
      lbTotal->SetCaption(std::string(p.Rotulos[0]) + std::to_string(kTotalPassos));
      try {
        // Nothing else of the session joins the step's transaction: only this form and its dialogs are served.
        web::ServeOnlyWithin so(*this);
        Executa(i);
      } catch (const EFalhaPasso& e) {
        // The run ends here. Steps completed earlier keep their results, since each has its own
        // transaction, and their boxes are already cleared.
        HabilitaOpcoes(true);
        MostraMensagem(e.what(), 1);
        return;
      }
      // TerminaPasso clears the box. One still ticked after Executa returned normally belongs to a
      // step that IniciaPasso turned away after a cancel. The boxes are disabled meanwhile, so the
      // user cannot blur this sign.
      if (cbPassos[i]->Checked()) nao_executados.push_back(p.Titulo);
    }
    ppGeral->SetPosition(p.Posicao);
  }
  ppGeral->SetPosition(kTotalPassos);
  Fim = HoraAtual();
  lblTempo->SetCaption("Início: " + Inicio + " - Término: " + Fim + " - Duração: " + DuracaoHoras(Inicio, Fim));
  btnCancelar->SetCaption("&Sair");
  HabilitaOpcoes(true);
  std::string texto;
  // A cancel clicked during the last step comes too late to skip anything. The text still says
  // cancelled, but the list of steps not executed is then empty and left out.
  if (vCancelar) {
    texto = "Processo cancelado pelo usuário!";
    if (!nao_executados.empty()) {
      texto += "\rEtapas não executadas:";
      for (const std::string& t : nao_executados) texto += "\r- " + t;
    }
  } else {
    texto = "Atualização Realizada com Sucesso!";
  }
  // Filled by the relation steps, which skip refused lines and go on; the register steps fail as a
  // whole instead.
  if (!recusadas_.empty()) {
    texto += "\rLinhas recusadas pelo banco de dados:";
    for (const auto& [titulo, n] : recusadas_) texto += "\r- " + titulo + ": " + std::to_string(n);
  }
  MostraMensagem(texto, vCancelar ? 0 : 2);
}

// Chooses the method by the kind of step. Each of them returns normally both when the step is done
// and when it was cancelled at the start; failures come out as EFalhaPasso.
void TfrmAtualiza_SIGTAP::Executa(size_t i) {
  switch (PassosSIGTAP()[i].Tipo) {
    case TTipoPasso::Cadastro: Cadastro(i); break;
    case TTipoPasso::Procedimento: Procedimentos(i); break;
    case TTipoPasso::Relacao: Relacao(i); break;
    case TTipoPasso::TUSS: TUSS(i); break;
  }
}

// ---- Step frame ----

void TfrmAtualiza_SIGTAP::Atualiza() {
  web::Session& s = GetSession();
  s.Synchronize();
  // The events already sent (a click on "Cancelar") are served before the step goes on.
  bool servidos = false;
  // Posts a marker behind the waiting events and serves the queue until the marker has run.
  // Handlers such as btnCancelarClick therefore run inside the step's loop. The marker writes to a
  // local by reference, so this method has to wait for it; when Post refuses it, there is no wait.
  if (s.Post([&servidos] { servidos = true; }, Id())) s.RunUntil([&servidos] { return servidos; });
}

// Returns false when the user has cancelled. Atualiza comes before the test so that a click still
// in the queue counts. The steps call this before they open their transaction, so a cancelled step
// has nothing to undo.
bool TfrmAtualiza_SIGTAP::IniciaPasso(size_t i) {
  pnPassos[i]->SetCaption("->");
  ppTabela->SetPosition(0);
  Atualiza();
  return !vCancelar;
}

// Called as the last act of a step, after its data has been written, because clearing the box is
// what tells btnOkClick that the step is done.
void TfrmAtualiza_SIGTAP::TerminaPasso(size_t i) {
  ppTabela->SetPosition(ppTabela->Max());
  pnPassos[i]->SetCaption("Ok");
  cbPassos[i]->SetChecked(false);
  Atualiza();
}

EFalhaPasso TfrmAtualiza_SIGTAP::Falha(size_t i, const std::string& arquivo, int linha,
                                       const std::string& motivo) const {
  std::string onde = linha > 0 ? ", linha " + std::to_string(linha) : "";
  return EFalhaPasso("Erro na etapa " + std::string(PassosSIGTAP()[i].Titulo) + " (" + arquivo + onde +
                     "): " + motivo + "\rA etapa foi desfeita e as seguintes não foram executadas.");
}

// Calls the given function for each line of the file and turns what goes wrong into an EFalhaPasso
// with step, file and line. It does not look at vCancelar, so a file once begun is read to its
// end.
void TfrmAtualiza_SIGTAP::LeArquivo(size_t i, const std::string& arquivo,
                                    const std::function<void(const TArquivoFixo&)>& linha) {
  // Held by pointer so that the opening can stand in a try block of its own while the reader lives
  // on after it.
  std::unique_ptr<TArquivoFixo> lido;
  try {
    lido = std::make_unique<TArquivoFixo>(_CaminhoArquivo / arquivo);
  } catch (const std::exception& e) {
    throw Falha(i, arquivo, 0, e.what());
  }
  TRefresco refresco = PassosSIGTAP()[i].Refresco;
  const int total = lido->Linhas();
  const std::string de = " de " + std::to_string(total);
  ppTabela->SetMax(total);
  while (lido->Proxima()) {
    const int n = lido->Linha();
    ppTabela->SetPosition(n);
    lbRegistro->SetCaption(std::to_string(n) + de);
    // An EFalhaPasso already names its place and goes through unchanged. Without its own handler,
    // placed first, the general one would wrap it a second time.
    try {
      linha(*lido);
    } catch (const EFalhaPasso&) {
      throw;
    } catch (const std::exception& e) {
      throw Falha(i, arquivo, n, e.what());
    }
    // Small files refresh on each line, large ones when HoraDeAtualizar says so, since each
    // refresh also serves the event queue. Steps marked Nenhum do not refresh inside the file.
    if (refresco == TRefresco::CadaLinha || (refresco == TRefresco::CadaDecimo && HoraDeAtualizar(n, total)))
      Atualiza();
  }
}

// ---- Relation steps ----

void TfrmAtualiza_SIGTAP::Relacao(size_t i) {
  const PassoSIGTAP& p = PassosSIGTAP()[i];
  // Tested before the transaction opens and the table is emptied, so a cancelled relation keeps
  // its rows.
  if (!IniciaPasso(i)) return;
  const std::string arquivo = p.Arquivos[0];
  const ArquivoSIGTAP& layout = ArquivoDoSIGTAP(arquivo);
  // The insert is put together from the layout: fields with an empty Destino are skipped, and two
  // fields going to A and B give "(A, B) VALUES (?, ?)". valores keeps the same order for the
  // binding.
  std::vector<const CampoFixo*> valores;
  std::string colunas, marcas;
  for (const CampoFixo& c : layout.Campos) {
    if (!*c.Destino) continue;
    valores.push_back(&c);
    colunas += (colunas.empty() ? "" : ", ") + std::string(c.Destino);
    marcas += marcas.empty() ? "?" : ", ?";
  }
  // In Firebird, UPDATE OR INSERT without a MATCHING clause goes by the primary key. In a step
  // marked this way a repeated key overwrites the row instead of being counted as refused.
  const std::string insere = std::string(p.AtualizaOuInsere ? "UPDATE OR INSERT" : "INSERT") + " INTO " +
                             p.Tabela + " (" + colunas + ") VALUES (" + marcas + ")";
  // Null when the step takes all lines. Otherwise just the lines whose ST_PRINCIPAL equals the
  // step's letter are stored, which splits one file between PC ("S") and PCS ("N").
  const CampoFixo* principal = *p.Principal ? &CampoDoSIGTAP(layout, "ST_PRINCIPAL") : nullptr;

  Tdm& d = dm();
  data::TTransactionScope transacao(d.Conexao);
  int recusadas = 0;
  try {
    // The old rows go first, in the same transaction, so a later failure brings them back. For
    // PCBO the statement spares the rows of procedures marked ESPECIAL = 'S', which the file does
    // not replace.
    d.Conexao.ExecuteDirect(p.Esvazia);
  } catch (const std::exception& e) {
    throw Falha(i, arquivo, 0, e.what());
  }
  std::shared_ptr<db::Statement> comando = d.Conexao.Attachment().Prepare(transacao.Transaction(), insere);
  LeArquivo(i, arquivo, [&](const TArquivoFixo& linha) {
    if (principal && linha.Campo(*principal) != p.Principal) return;
    for (size_t k = 0; k < valores.size(); ++k) {
      std::optional<data::Variant> v = linha.Valor(*valores[k]);
      // A field without a value is bound as an empty text, not as null.
      comando->Bind(k, db::Value(v ? v->AsString() : std::string()));
    }
    // Catches database errors alone; any other exception reaches LeArquivo and fails the step.
    try {
      comando->Execute(transacao.Transaction());
    } catch (const db::Error&) {
      // A line the database refuses (a code another table lacks, a repeated pair) is left out.
      ++recusadas;
    }
  });
  try {
    if (std::string_view(p.Tabela) == "PTR") {
      // PR is derived from PTR, so it is rebuilt once PTR is full and inside the same transaction.
      // The choice in cbCondicao cannot change meanwhile, as the box is disabled during the run.
      d.Conexao.ExecuteDirect("DELETE FROM PR");
      for (const std::string& sql : ComandosPR(cbCondicao->ItemIndex())) d.Conexao.ExecuteDirect(sql);
    }
    transacao.Commit();
  } catch (const std::exception& e) {
    throw Falha(i, arquivo, 0, e.what());
  }
  // Noted after the commit, so a step that was undone does not appear in the final list.
  if (recusadas > 0) recusadas_.emplace_back(p.Titulo, recusadas);
  TerminaPasso(i);
}

// ---- Register steps ----

namespace {

// The entity class whose query 0 fills a register file's dataset.
const TClasse_Base& ClasseDe(const std::string& arquivo) {
  // A file without an entry makes at() throw. A new register file needs an entry here and one in
  // DatasetDe.
  static const std::map<std::string, const TClasse_Base*> kClasses = {
      {"tb_grupo.txt", &TTu_grupo_proced::Classe()},
      {"tb_sub_grupo.txt", &TTu_subgrupo_proced::Classe()},
      {"tb_forma_organizacao.txt", &TTu_forma_organizacao::Classe()},
      {"tb_modalidade.txt", &TTu_modalidade::Classe()},
      {"tb_registro.txt", &TTu_tipo_registro::Classe()},
      {"tb_ocupacao.txt", &TTu_cbo::Classe()},
      {"tb_cid.txt", &TCid::Classe()},
      {"tb_servico.txt", &TTu_servico::Classe()},
      {"tb_servico_classificacao.txt", &TTu_serv_class::Classe()},
      {"tb_habilitacao.txt", &TTu_habilitacao::Classe()},
      {"tb_tipo_leito.txt", &TClinica::Classe()},
      {"tb_detalhe.txt", &TTu_atributo::Classe()},
  };
  return *kClasses.at(arquivo);
}

// Columns set to a constant on every line of a register file.
std::vector<std::pair<const char*, const char*>> FixosDe(const std::string& arquivo) {
  // The counterpart of the updates at the start of Cadastro: all rows are first made inactive, and
  // those found in the file become active again. The two tables use different letters, T and F in
  // TU_CBO, S and N in CID.
  if (arquivo == "tb_ocupacao.txt") return {{"FLG_ATIVO", "T"}};
  if (arquivo == "tb_cid.txt") return {{"FLG_ATIVO", "S"}};
  return {};
}

// Joins the key columns with ";" in layout order, as in "A;B". Cadastro collects the key values in
// that same order, so that FindKey compares each value with its own column.
std::string ChavesDe(const ArquivoSIGTAP& layout) {
  std::string chaves;
  for (const CampoFixo& c : layout.Campos)
    if (c.Chave) chaves += (chaves.empty() ? "" : ";") + std::string(c.Destino);
  return chaves;
}

// The billing module's datasets a step filled: closed when it ends, so that no change of a failed step
// waits in them for another form's save.
class Fecha {
 public:
  explicit Fecha(std::vector<data::TClientDataSet*> datasets) : datasets_(std::move(datasets)) {}
  void Inclui(data::TClientDataSet& ds) { datasets_.push_back(&ds); }
  // Exceptions are swallowed because this may run while another one is unwinding the stack, where
  // a second would end the program. After a normal save the datasets have already been closed by
  // Grava. The object is declared after the transaction scope, so it is destroyed before it.
  ~Fecha() {
    for (data::TClientDataSet* ds : datasets_) {
      try {
        ds->Close();
      } catch (...) {
      }
    }
  }

 private:
  std::vector<data::TClientDataSet*> datasets_;
};

// Keeps "no number" apart from zero: an absent value is stored as null.
data::Variant Opcional(const std::optional<int>& n) {
  return n ? data::Variant(static_cast<int64_t>(*n)) : data::Variant::Null();
}

}  // namespace

// The map holds pointers to members, not to datasets, so one static map serves whichever module
// dmOvlu() returns at the moment of the call.
data::TClientDataSet& TfrmAtualiza_SIGTAP::DatasetDe(const std::string& arquivo) {
  static const std::map<std::string, data::TClientDataSet TdmOvlu::*> kDatasets = {
      {"tb_grupo.txt", &TdmOvlu::cdsGru},
      {"tb_sub_grupo.txt", &TdmOvlu::cdsSub},
      {"tb_forma_organizacao.txt", &TdmOvlu::cdsOrg},
      {"tb_modalidade.txt", &TdmOvlu::cdsMod},
      {"tb_registro.txt", &TdmOvlu::cdsReg},
      {"tb_ocupacao.txt", &TdmOvlu::cdsCbo},
      {"tb_cid.txt", &TdmOvlu::cdsCID},
      {"tb_servico.txt", &TdmOvlu::cdsServ},
      {"tb_servico_classificacao.txt", &TdmOvlu::cdsClass},
      {"tb_habilitacao.txt", &TdmOvlu::cdsHab},
      {"tb_tipo_leito.txt", &TdmOvlu::cdsClin},
      {"tb_detalhe.txt", &TdmOvlu::cdsAtrib},
      {"CADPROCED", &TdmOvlu::cdsCadProced},
      {"PROCEDIMENTO", &TdmOvlu::cdsProcedim},
      {"PROCED_TABUNIF", &TdmOvlu::cdsUnif},
  };
  return dmOvlu().*kDatasets.at(arquivo);
}

// Fills ds by way of the shared cdsGet_Data, then indexes it by the key columns. FindKey searches
// through that index, so the names given here decide what its arguments mean.
void TfrmAtualiza_SIGTAP::AbreDataset(data::TClientDataSet& ds, const std::string& sql, const std::string& chaves,
                                      std::vector<data::TParam> params) {
  Tdm& d = dm();
  d.cdsGet_Data.Close();
  d.cdsGet_Data.CommandText = sql;
  d.cdsGet_Data.Params = std::move(params);
  d.OpenSetDataTo(d.cdsGet_Data, ds);
  // The query dataset is shared, so the parameters are removed before another query uses it.
  d.cdsGet_Data.Params.clear();
  ds.SetIndexFieldNames(chaves);
}

void TfrmAtualiza_SIGTAP::Grava(size_t i, const std::string& arquivo,
                               const std::vector<data::TClientDataSet*>& datasets) {
  int falhas = dm().GravaDados(datasets);
  // Closed before the result is looked at, so rows the database refused do not stay behind as
  // pending changes.
  for (data::TClientDataSet* ds : datasets) ds->Close();
  if (falhas != 0) throw Falha(i, arquivo, 0, "o banco de dados recusou a gravação");
}

// Merges one or two register files into their datasets and saves them together at the end. Lines
// update the row with the same key or add a new one; no row is deleted for being absent from the
// file.
void TfrmAtualiza_SIGTAP::Cadastro(size_t i) {
  const PassoSIGTAP& p = PassosSIGTAP()[i];
  if (!IniciaPasso(i)) return;
  Tdm& d = dm();
  // Preparing statements, reading and saving share the step's transaction: the datasets see the rows
  // just made inactive, and a failure takes them back with the rest.
  data::TTransactionScope transacao(d.Conexao);
  // Collects the datasets of all the step's files, so that services and their classifications are
  // written by one call.
  std::vector<data::TClientDataSet*> gravar;
  Fecha fecha({});
  try {
    const std::string primeiro = p.Arquivos[0];
    // Has to happen before the dataset is opened, as it must read the rows already inactive; the
    // lines of the file then switch theirs back on.
    if (primeiro == "tb_ocupacao.txt") d.Conexao.ExecuteDirect("UPDATE TU_CBO SET FLG_ATIVO = 'F' ");
    if (primeiro == "tb_cid.txt") d.Conexao.ExecuteDirect("UPDATE CID SET FLG_ATIVO = 'N' ");
    if (primeiro == "tb_registro.txt") {
      data::TDataPacket total = d.Conexao.Query("SELECT COUNT(*) AS TOTAL FROM TU_REGISTRO");
      d.cdsAux.Close();
      d.cdsAux.SetData(total);
      int64_t linhas = d.cdsAux.FieldByName("TOTAL").AsLargeInt();
      d.cdsAux.Close();
      // A table with fewer rows than the built-in list is taken as incomplete and filled anew from
      // that list. The lines of the file are merged on top afterwards. With as many rows or more
      // it is left alone.
      if (linhas < static_cast<int64_t>(RegistrosCondensados().size())) {
        d.Conexao.ExecuteDirect("DELETE FROM TU_REGISTRO");
        for (const RegistroCondensado& r : RegistrosCondensados())
          d.Conexao.ExecuteDirect("INSERT INTO TU_REGISTRO (CD_REGISTRO, DE_REGISTRO) VALUES (:CD, :DE)",
                                  {{"CD", data::Variant(r.codigo)}, {"DE", data::Variant(r.descricao)}});
      }
    }
  } catch (const std::exception& e) {
    throw Falha(i, p.Arquivos[0], 0, e.what());
  }
  for (size_t k = 0; k < p.Arquivos.size(); ++k) {
    const std::string arquivo = p.Arquivos[k];
    // The second file has its own place in the count: the bar goes to 8 for the finished first
    // file and the label becomes "9/23".
    if (k > 0) {
      ppGeral->SetPosition(8);
      lbTotal->SetCaption(std::string(p.Rotulos[k]) + std::to_string(kTotalPassos));
    }
    const ArquivoSIGTAP& layout = ArquivoDoSIGTAP(arquivo);
    const auto fixos = FixosDe(arquivo);
    data::TClientDataSet& ds = DatasetDe(arquivo);
    // Registered before the dataset is opened, so that it is closed even when the opening fails
    // halfway.
    fecha.Inclui(ds);
    try {
      AbreDataset(ds, ClasseDe(arquivo).Get_SQL(kSGBD, 0), ChavesDe(layout));
    } catch (const std::exception& e) {
      throw Falha(i, arquivo, 0, e.what());
    }
    gravar.push_back(&ds);
    std::vector<data::Variant> chave;
    LeArquivo(i, arquivo, [&](const TArquivoFixo& linha) {
      chave.clear();
      for (const CampoFixo& c : layout.Campos)
        if (c.Chave) chave.push_back(*linha.Valor(c));
      // Rows added from earlier lines are found as well, so a key repeated in the file updates its
      // row and the last line wins.
      bool achou = ds.FindKey(chave);
      if (achou) {
        ds.Edit();
      } else {
        ds.Append();
      }
      for (const CampoFixo& c : layout.Campos) {
        // A found row already has its key, and the dataset is sorted by it, so the key columns are
        // written on new rows only.
        if (c.Chave && achou) continue;
        // A field without a value leaves the column as it was, which on an existing row means the
        // old content stays.
        if (std::optional<data::Variant> v = linha.Valor(c)) ds.FieldByName(c.Destino).SetValue(*v);
      }
      for (const auto& [coluna, valor] : fixos) ds.FieldByName(coluna).SetAsString(valor);
      ds.Post();
    });
  }
  // One save covers all the files, so a refusal names the last of them whichever dataset caused
  // it.
  Grava(i, p.Arquivos.back(), gravar);
  TerminaPasso(i);
}

// Brings the PK counter up to the highest ID_PROCED in use, so that ids drawn by GeraID afterwards
// do not meet existing rows. With maxima 500 and 480 and a counter at 450 it becomes 500; a
// counter at 600 stays, as the update just raises. RDB$DATABASE has a single row, so the query
// returns exactly one.
void TfrmAtualiza_SIGTAP::AcertaContador() {
  Tdm& d = dm();
  data::TDataPacket maiores = d.Conexao.Query(
      "SELECT (SELECT MAX(ID_PROCED) FROM PROCEDIMENTO) AS PROCEDIMENTO, "
      "(SELECT MAX(ID_PROCED) FROM PROCED_TABUNIF) AS PROCED_TABUNIF, "
      "(SELECT COUNT(*) FROM PK WHERE TABELA = 'PROCEDIMENTO') AS CONTADOR FROM RDB$DATABASE");
  d.cdsAux.Close();
  d.cdsAux.SetData(maiores);
  int64_t maior = 0;
  for (const char* campo : {"PROCEDIMENTO", "PROCED_TABUNIF"})
    if (!d.cdsAux.FieldByName(campo).IsNull()) maior = std::max(maior, d.cdsAux.FieldByName(campo).AsLargeInt());
  bool tem_contador = d.cdsAux.FieldByName("CONTADOR").AsLargeInt() > 0;
  d.cdsAux.Close();
  // Both maxima are null or zero when there are no rows, and then the counter is left as it is.
  if (maior == 0) return;
  if (tem_contador)
    d.Conexao.ExecuteDirect("UPDATE PK SET ID = :ID WHERE TABELA = 'PROCEDIMENTO' AND (ID IS NULL OR ID < :ID)",
                            {{"ID", data::Variant(maior)}});
  else
    d.Conexao.ExecuteDirect("INSERT INTO PK (TABELA, ID) VALUES ('PROCEDIMENTO', :ID)", {{"ID", data::Variant(maior)}});
}

// Writes each procedure of the file to CADPROCED, PROCEDIMENTO and PROCED_TABUNIF. The first two
// are found by code, the third by the id taken from the second, so they have to be handled in that
// order within a line.
void TfrmAtualiza_SIGTAP::Procedimentos(size_t i) {
  const PassoSIGTAP& p = PassosSIGTAP()[i];
  if (!IniciaPasso(i)) return;
  const std::string arquivo = p.Arquivos[0];
  const ArquivoSIGTAP& layout = ArquivoDoSIGTAP(arquivo);
  // The fields are looked up by name once, before the loop, and used by reference for each line.
  auto campo = [&](const char* coluna) -> const CampoFixo& { return CampoDoSIGTAP(layout, coluna); };
  const CampoFixo &codigo = campo("CO_PROCEDIMENTO"), &nome = campo("NO_PROCEDIMENTO"),
                  &complexidade = campo("TP_COMPLEXIDADE"), &sexo = campo("TP_SEXO"),
                  &maxima = campo("QT_MAXIMA_EXECUCAO"), &permanencia = campo("QT_DIAS_PERMANENCIA"),
                  &pontos = campo("QT_PONTOS"), &idade_min = campo("VL_IDADE_MINIMA"),
                  &idade_max = campo("VL_IDADE_MAXIMA"), &sh = campo("VL_SH"), &sa = campo("VL_SA"),
                  &sp = campo("VL_SP"), &financiamento = campo("CO_FINANCIAMENTO");
  Tdm& d = dm();
  data::TTransactionScope transacao(d.Conexao);
  data::TClientDataSet& cadproced = DatasetDe("CADPROCED");
  data::TClientDataSet& procedim = DatasetDe("PROCEDIMENTO");
  data::TClientDataSet& unif = DatasetDe("PROCED_TABUNIF");
  Fecha fecha({&cadproced, &procedim, &unif});
  try {
    // The first statement must stay first: in SQL a null ESPECIAL is not "<> 'S'", so without it
    // those rows would miss the second one and remain active. The deletions remove rows whose id
    // no longer exists in PROCEDIMENTO. Procedures in the file are made active again below.
    for (const char* sql : {
             "UPDATE CADPROCED SET ESPECIAL = 'N' WHERE ESPECIAL IS NULL",
             "UPDATE CADPROCED SET ATIVO = 'N' WHERE ESPECIAL <> 'S' ",
             "UPDATE PROCEDIMENTO SET ATIVO = 'N' WHERE CD_TABELA = 'UNIFICADA' ",
             "DELETE FROM PROCED_AMB A WHERE NOT EXISTS (SELECT ID_PROCED FROM PROCEDIMENTO WHERE ID_PROCED = A.ID_PROCED)",
             "DELETE FROM PROCED_CBHPM A WHERE NOT EXISTS (SELECT ID_PROCED FROM PROCEDIMENTO WHERE ID_PROCED = A.ID_PROCED)",
             "DELETE FROM PROCED_TABUNIF A WHERE NOT EXISTS (SELECT ID_PROCED FROM PROCEDIMENTO WHERE ID_PROCED = A.ID_PROCED)",
             // The price table of the rows written here, so that the registers list and filter it.
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) SELECT 'UNIFICADA', 'TABELA UNIFICADA (SUS)', 'T' "
             "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM TABELAS WHERE CD_TABELA = 'UNIFICADA')",
         })
      d.Conexao.ExecuteDirect(sql);
    // Must come before the first GeraID in the loop, or new procedures could be given ids already
    // taken.
    AcertaContador();
    AbreDataset(cadproced, TCadproced::Classe().Get_SQL(kSGBD, 0), "CD_PROCED");
    AbreDataset(procedim, TProcedimento::Classe().Get_SQL(kSGBD, 16), "CD_PROCED");
    AbreDataset(unif, TProced_tabunif::Classe().Get_SQL(kSGBD, 0), "ID_PROCED");
  } catch (const std::exception& e) {
    throw Falha(i, arquivo, 0, e.what());
  }
  LeArquivo(i, arquivo, [&](const TArquivoFixo& linha) {
    const std::string cd = linha.Campo(codigo);
    // The same name without accents goes into all three tables.
    const std::string no = RemoveAcentos(linha.Campo(nome));
    const Decimal vlr_sh = ValorCentavos(linha.Campo(sh)), vlr_sa = ValorCentavos(linha.Campo(sa)),
                  vlr_sp = ValorCentavos(linha.Campo(sp));
    const Decimal valor = vlr_sh + vlr_sa + vlr_sp;
    const std::optional<int> id_min = IdadeSIGTAP(linha.Campo(idade_min)),
                             id_max = IdadeSIGTAP(linha.Campo(idade_max));
    const std::string fin = DescricaoFinanciamento(linha.Campo(financiamento));
    const std::string sx = ConverteSexo(linha.Campo(sexo));
    const std::string cx = DescricaoComplexidade(linha.Campo(complexidade));
    const data::Variant qtde = Opcional(NumeroSIGTAP(linha.Campo(maxima)));
    const data::Variant dias = Opcional(NumeroSIGTAP(linha.Campo(permanencia)));
    const data::Variant ptos = Opcional(NumeroSIGTAP(linha.Campo(pontos)));

    // ESPECIAL is set on new rows only, so a procedure marked special keeps its mark although its
    // prices and name are replaced.
    if (cadproced.FindKey({data::Variant(cd)})) {
      cadproced.Edit();
    } else {
      cadproced.Append();
      cadproced.FieldByName("CD_PROCED").SetAsString(cd);
      cadproced.FieldByName("ESPECIAL").SetAsString("N");
    }
    cadproced.FieldByName("ATIVO").SetAsString("S");
    cadproced.FieldByName("CD_TABELA").SetAsString("UNIFICADA");
    cadproced.FieldByName("NOME").SetAsString(no);
    cadproced.FieldByName("VLR_SH").SetAsDecimal(vlr_sh);
    cadproced.FieldByName("VLR_SA").SetAsDecimal(vlr_sa);
    cadproced.FieldByName("VLR_SP").SetAsDecimal(vlr_sp);
    cadproced.FieldByName("VALOR").SetAsDecimal(valor);
    // One total is the outpatient-side column VLR_SA alone, the other the sum of the two that
    // remain. With VLR_SH 10, VLR_SA 5 and VLR_SP 2, VLR_TOTA is 5, VLR_TOTH 12 and VALOR 17.
    cadproced.FieldByName("VLR_TOTA").SetAsDecimal(vlr_sa);
    cadproced.FieldByName("VLR_TOTH").SetAsDecimal(vlr_sh + vlr_sp);
    cadproced.FieldByName("IDADE_MIN").SetValue(Opcional(id_min));
    cadproced.FieldByName("IDADE_MAX").SetValue(Opcional(id_max));
    cadproced.FieldByName("TP_FINANCIAMENTO").SetAsString(fin);
    cadproced.FieldByName("SEXO").SetAsString(sx);
    cadproced.FieldByName("COMPLEXIDADE").SetAsString(cx);
    // Two absent ages compare as equal, so a procedure without limits gets "N", as does one whose
    // limits are the same number. One absent limit against a present one gives "S".
    cadproced.FieldByName("VALIDA_IDADE").SetAsString(id_min == id_max ? "N" : "S");
    cadproced.Post();

    // An existing procedure keeps its id, so rows elsewhere that refer to it still fit. A new one
    // draws its id here, and the same value links the PROCED_TABUNIF row below.
    int64_t id = 0;
    if (procedim.FindKey({data::Variant(cd)})) {
      id = procedim.FieldByName("ID_PROCED").AsLargeInt();
      procedim.Edit();
    } else {
      id = d.GeraID("PROCEDIMENTO");
      procedim.Append();
      procedim.FieldByName("ID_PROCED").SetAsInteger(id);
      procedim.FieldByName("CD_PROCED").SetAsString(cd);
      procedim.FieldByName("CD_TABELA").SetAsString("UNIFICADA");
    }
    procedim.FieldByName("DE_PROCED").SetAsString(no);
    procedim.FieldByName("VALOR").SetAsDecimal(valor);
    procedim.FieldByName("ATIVO").SetAsString("S");
    procedim.Post();

    // Searched by id, since this dataset was indexed by ID_PROCED. A procedure that had no row
    // here gets one, even if it already existed in PROCEDIMENTO.
    if (unif.FindKey({data::Variant(id)})) {
      unif.Edit();
    } else {
      unif.Append();
      unif.FieldByName("ID_PROCED").SetAsInteger(id);
    }
    unif.FieldByName("DIAS_VIGENCIA").SetAsInteger(99);
    unif.FieldByName("DESCRICAO").SetAsString(no);
    // The code contains its own classification in pairs of digits: "0102030405" gives group 01,
    // subgroup 02 and form 03. The length tests yield empty texts for a short code and keep substr
    // from throwing when its start lies past the end.
    unif.FieldByName("CD_GRUPO_PROCED").SetAsString(cd.substr(0, 2));
    unif.FieldByName("CD_SUBGRUPO_PROCED").SetAsString(cd.size() > 2 ? cd.substr(2, 2) : "");
    unif.FieldByName("CD_FORMA_ORGANIZACAO").SetAsString(cd.size() > 4 ? cd.substr(4, 2) : "");
    unif.FieldByName("DIAS_PERMANENCIA").SetValue(dias);
    unif.FieldByName("QTDE_MAXIMA").SetValue(qtde);
    unif.FieldByName("PTOS_ATO").SetValue(ptos);
    unif.FieldByName("VLR_SA").SetAsDecimal(vlr_sa);
    unif.FieldByName("VLR_SH").SetAsDecimal(vlr_sh);
    unif.FieldByName("VLR_SP").SetAsDecimal(vlr_sp);
    // The register shows the unified table's two totals from here, as the SUS register keeps them.
    unif.FieldByName("VLR_TOTA").SetAsDecimal(vlr_sa);
    unif.FieldByName("VLR_TOTH").SetAsDecimal(vlr_sh + vlr_sp);
    unif.FieldByName("IDADE_MIN").SetValue(Opcional(id_min));
    unif.FieldByName("IDADE_MAX").SetValue(Opcional(id_max));
    unif.FieldByName("TP_FINANCIAMENTO").SetAsString(fin);
    unif.FieldByName("SEXO").SetAsString(sx);
    unif.FieldByName("COMPLEXIDADE").SetAsString(cx);
    unif.Post();
  });
  // The three tables in one save: either all of them or none.
  Grava(i, arquivo, {&cadproced, &procedim, &unif});
  TerminaPasso(i);
}

// Merges the TUSS file into PROCEDIMENTO by code. Unlike Procedimentos it makes nothing inactive
// beforehand, so codes absent from the file stay as they are.
void TfrmAtualiza_SIGTAP::TUSS(size_t i) {
  const PassoSIGTAP& p = PassosSIGTAP()[i];
  if (!IniciaPasso(i)) return;
  const std::string arquivo = p.Arquivos[0];
  const ArquivoSIGTAP& layout = ArquivoDoSIGTAP(arquivo);
  const CampoFixo& codigo = CampoDoSIGTAP(layout, "CO_TUSS");
  const CampoFixo& descricao = CampoDoSIGTAP(layout, "NO_TUSS");
  Tdm& d = dm();
  data::TTransactionScope transacao(d.Conexao);
  data::TClientDataSet& procedim = DatasetDe("PROCEDIMENTO");
  Fecha fecha({&procedim});
  try {
    // As in Procedimentos, the counter is put right before new ids are drawn. The dataset is then
    // limited to CD_TABELA "TUSS", so an equal code in another price table is not mistaken for
    // this one.
    AcertaContador();
    // The rows of the TUSS table with the joined columns the class's save leaves out (its text by table).
    AbreDataset(procedim, TProcedimento::Classe().Get_SQL(kSGBD, 4), "CD_PROCED",
                {{"CD_TABELA", data::Variant("TUSS")}});
  } catch (const std::exception& e) {
    throw Falha(i, arquivo, 0, e.what());
  }
  LeArquivo(i, arquivo, [&](const TArquivoFixo& linha) {
    const std::string cd = linha.Campo(codigo);
    // On an existing row just the description changes; id, code and table are written once, when
    // the row is added.
    if (procedim.FindKey({data::Variant(cd)})) {
      procedim.Edit();
    } else {
      int64_t id = d.GeraID("PROCEDIMENTO");
      procedim.Append();
      procedim.FieldByName("ID_PROCED").SetAsInteger(id);
      procedim.FieldByName("CD_PROCED").SetAsString(cd);
      procedim.FieldByName("CD_TABELA").SetAsString("TUSS");
    }
    // The dataset's field cuts names longer than the column.
    procedim.FieldByName("DE_PROCED").SetValue(*linha.Valor(descricao));
    procedim.Post();
  });
  // Nothing has been saved up to here: the lines were posted to the dataset in memory, and this
  // call sends them to the database together.
  Grava(i, arquivo, {&procedim});
  TerminaPasso(i);
}

// The form belongs to the current web session, and with it the unpacked folder, the cancel flag
// and the counts of refused lines.
TfrmAtualiza_SIGTAP& frmAtualiza_SIGTAP() { return web::Session::Current().Single<TfrmAtualiza_SIGTAP>(); }

}  // namespace orv
