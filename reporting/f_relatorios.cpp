/*
 * Manages the stored layouts of one report: default, original, copy, rename, delete, export and
 * import. Edits change rows in the dataset and Grava sends them to the database; a refused save
 * reloads the list, which drops the change. An import spans two events: the menu handler records
 * the choice in importacao_ and opens the upload, then the completion handler unpacks the package,
 * checks that it belongs to this report and passes the template to Importa. Report, origin and
 * owner are set before the form is shown.
 */
#include "reporting/f_relatorios.h"

#include <algorithm>
#include <cstdio>

#include "model/u_classe_Relatorio.h"
#include "platform/base/charset.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/report/layout_file.h"
#include "platform/web/dialogs.h"
#include "platform/web/files.h"
#include "platform/web/session.h"
#include "shell/u_arquivos.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCaminhoGerenciador = "/web/ZAV/ZAV_LAYOUT.exe";
constexpr const char* kListaVazia = "Nenhum relatório para ser alterado!";
// Generated names are cut to this many characters, numbered suffix included.
constexpr int kTamanhoNome = 20;

void Notifica(const std::string& texto) { MostraNotificacao(texto, 0, 3000, false, false); }

std::string Campo(const data::TClientDataSet& cds, const char* nome) { return cds.FieldByName(nome).AsString(); }

// A stored layout put into the managed report: it stays the form's component (name, pipeline).
void CarregaLayout(report::Report& relatorio, const std::string& texto) {
  report::Layout layout = report::ParseLayout(texto);
  layout.name = relatorio.layout().name;
  if (!relatorio.layout().pipeline.empty()) layout.pipeline = relatorio.layout().pipeline;
  relatorio.SetLayout(std::move(layout));
}

// The fields `layout` prints that the data of `relatorio` lack, once each in the order met. A pipeline
// the report does not bind, or whose fields are unknown (a closed dataset), is not judged.
void CamposAusentes(const report::Layout& layout, const report::Report& relatorio, std::vector<std::string>& faltam) {
  for (const report::LayoutField& c : report::LayoutFields(layout)) {
    const report::DataPipeline* p = relatorio.Pipeline(c.pipeline);
    if (!p) continue;
    const std::vector<std::string> campos = p->FieldNames();
    // Names are compared in upper case, so a layout printing "valor" finds the field "VALOR".
    const std::string campo = UpperAscii(c.field);
    const auto igual = [&](const std::string& n) { return UpperAscii(n) == campo; };
    if (campos.empty() || std::any_of(campos.begin(), campos.end(), igual)) continue;
    if (std::find(faltam.begin(), faltam.end(), c.field) == faltam.end()) faltam.push_back(c.field);
  }
}

}  // namespace

void MostraLinkGerenciadorLayout(web::Label& label, const std::string& servidor_downloads) {
  const std::string servidor = TrimRight(servidor_downloads);
  label.SetVisible(!servidor.empty());
  if (servidor.empty()) return;
  label.SetHtml(true);
  // The address is escaped because the label now takes HTML. Returning false from onclick keeps
  // the link from opening a second time beside the small window; where scripts do not run, the
  // plain href still works.
  label.SetCaption("<a href=\"" + web::HtmlTexto(servidor + kCaminhoGerenciador) +
                   "\" target=\"_blank\" rel=\"noopener\" onclick=\"window.open(this.href, '', "
                   "'width=600,height=300,resizable=yes,noopener'); return false;\">"
                   "Clique aqui para fazer o download do Gerenciador de Layout</a>");
}

std::string GerarNomeLayout(const std::string& Descricao, const DateTime& Agora,
                            const std::function<bool(const std::string&)>& Tomado) {
  char hora[32];
  // Seconds come first and the day last, so the cut to 20 characters drops the slow-changing end.
  // "Venda Mês" with the stamp 07050920240315 gives "VENDA_MES07050920240"; a description of 20
  // characters or more leaves no room for the stamp.
  std::snprintf(hora, sizeof hora, "%02d%02d%02d%04d%02d%02d", Agora.time.Second(), Agora.time.Minute(),
                Agora.time.Hour(), Agora.date.Year(), Agora.date.Month(), Agora.date.Day());
  std::string nome = RemoveAcentos(Descricao) + hora;
  if (size_t b = nome.find(' '); b != std::string::npos) nome[b] = '_';
  const std::string base = UpperCase(Utf8Left(nome, kTamanhoNome));
  if (!Tomado || !Tomado(base)) return base;
  // The base is shortened to make room for the number, so the length limit still holds: "_1"
  // leaves 18 characters and gives "VENDA_MES070509202_1", "_10" leaves 17. The loop ends only at
  // a free name.
  for (int n = 1;; ++n) {
    const std::string numero = "_" + std::to_string(n);
    std::string candidato = Utf8Left(base, kTamanhoNome - numero.size()) + numero;
    if (!Tomado(candidato)) return candidato;
  }
}

TfrmRelatorios::TfrmRelatorios(TReportClass& servico, Tdm& modulo)
    : web::Form("frmRelatorios"), servico_(servico), dm_(modulo), cds_(modulo.cdsRelatorio) {
  SetCaption(".: Gerenciador de Relatórios");
  auto* topo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  btnPadrao = topo->Add<web::Button>("btnPadrao", "Padrão");
  btnOriginal = topo->Add<web::Button>("btnOriginal", "Original");
  btnOpcoes = topo->Add<web::MenuButton>("btnOpcoes", "Opções");
  // Creates the action and its menu entry together. The method pointer is captured by value
  // because the handler runs after this constructor has returned.
  auto item = [this](const char* nome, const char* legenda, void (TfrmRelatorios::*acao)()) {
    web::TAction& a = acoes_.Add(nome, legenda);
    a.OnExecute = [this, acao](web::TAction&) { (this->*acao)(); };
    btnOpcoes->Add(a);
  };
  item("Exportarlayout1", "Exportar layout para alterações", &TfrmRelatorios::Exportarlayout1Click);
  item("Importarlayout1", "Importar layout alterado", &TfrmRelatorios::Importarlayout1Click);
  btnOpcoes->Add("-");
  item("Renomear1", "Renomear", &TfrmRelatorios::Renomear1Click);
  item("Copiar1", "Copiar", &TfrmRelatorios::Copiar1Click);
  item("Excluir1", "Excluir", &TfrmRelatorios::Excluir1Click);
  btnOpcoes->ItemsChanged();

  lblSelecione = Add<web::Label>("lblSelecione", "Selecione o modelo abaixo");
  dbgModelos = Add<web::DBGrid>("dbgModelos");
  dbgModelos->SetReadOnly(true);
  dbgModelos->SetPaged(false);
  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  lblDownload = rodape->Add<web::Label>("lblDownload");
  btnSair = rodape->Add<web::Button>("btnSair", "Sair");
  UniFileUpload1 = Add<web::FileUpload>("UniFileUpload1");
  UniFileUpload1->SetFilter("*.7z");
  UniFileUpload1->SetMaxAllowedSize(5120000);
  UniFileUpload1->SetTitle("Upload de Layouts do ZAV");
  UniFileUpload1->SetMaxSizeMessage("File is bigger than maximum allowed size");
  // Execute only opens the upload; its outcome arrives later through one of these two handlers.
  UniFileUpload1->OnCompleted = [this](const std::string&, const fs::path& salvo) { UniFileUpload1Completed(salvo); };
  UniFileUpload1->OnError = [this](const std::string&) { UniFileUpload1Error(); };

  MostraLinkGerenciadorLayout(*lblDownload, modulo.Config.servidor_downloads);

  btnPadrao->OnClick = [this] { btnPadraoClick(); };
  btnOriginal->OnClick = [this] { btnOriginalClick(); };
  btnSair->OnClick = [this] { Close(); };
  OnShow = [this] { UniFormShow(); };
}

void TfrmRelatorios::UniFormShow() {
  CarregaLista();
  dbgModelos->SetDataSet(&cds_);
}

void TfrmRelatorios::CarregaLista() {
  // The list is saved through the main data module's "dspRelatorio"; the grid adds the checked
  // picture of the default.
  if (!cds_.FindField("IMG_PADRAO")) {
    data::TField& img = cds_.AddField("IMG_PADRAO", data::FieldType::Integer, 0, data::FieldKind::Calculated);
    img.DisplayLabel = "Padrão";
    cds_.OnCalcFields = [](data::TClientDataSet& d) {
      // 1 or 0 picks the checked or unchecked picture from ImageUrls below.
      d.FieldByName("IMG_PADRAO").SetAsInteger(d.FieldByName("FLG_PADRAO").AsString() == "S" ? 1 : 0);
    };
  }
  dm_.cdsGet_Data.CommandText = TRelatorio::Classe().Get_SQL(kSGBD, 3);
  // AcrescentaLayout stores the origin in upper case, so the filter is upper-cased as well.
  dm_.cdsGet_Data.Params = {{"ORIGEM", data::Variant(UpperCase(_Origem))}};
  dm_.OpenSetDataTo(dm_.cdsGet_Data, cds_);
  // Cleared so that a later query through cdsGet_Data does not carry ORIGEM along.
  dm_.cdsGet_Data.Params.clear();
  cds_.SetIndexFieldNames("DESCRICAO");
  cds_.First();
  if (dbgModelos->Columns().empty()) {
    dbgModelos->AddColumn("DESCRICAO", "Descrição", 360);
    web::GridColumn& padrao = dbgModelos->AddColumn("IMG_PADRAO", "Padrão", 60);
    padrao.Image = true;
    padrao.ImageUrls = {"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg"};
    dbgModelos->ColumnsChanged();
  }
}

bool TfrmRelatorios::Grava() {
  // 0 means saved. After any other result the reload replaces the unsaved rows by the stored ones,
  // and callers then just stop or report. On success a reload is left to the caller.
  if (dm_.GravaDados({&cds_}) == 0) return true;
  CarregaLista();
  return false;
}

bool TfrmRelatorios::NomeTomado(const std::string& nome) {
  // Asked of the database, since the loaded list holds only the layouts of this origin.
  data::TDataPacket linhas =
      dm_.Conexao.Query(TRelatorio::Classe().Get_SQL(kSGBD, 2), {{"NOME", data::Variant(nome)}});
  return linhas.RowCount() > 0;
}

void TfrmRelatorios::AcrescentaLayout(const std::string& descricao, const std::string& layout) {
  const std::string nome = GerarNomeLayout(descricao, Relogio(), [this](const std::string& n) { return NomeTomado(n); });
  // Adds the row to the dataset only; the caller has to run Grava. The flag starts as "N", so a
  // new layout does not become the default by being added.
  cds_.Append();
  cds_.FieldByName("ORIGEM").SetAsString(UpperCase(_Origem));
  cds_.FieldByName("DESCRICAO").SetAsString(UpperCase(descricao));
  cds_.FieldByName("NOME").SetAsString(nome);
  cds_.FieldByName("LAYOUT").SetAsString(layout);
  cds_.FieldByName("FLG_PADRAO").SetAsString("N");
  cds_.Post();
}

void TfrmRelatorios::btnPadraoClick() {
  if (cds_.IsEmpty()) return MostraMensagem(kListaVazia, 2);
  cds_.Edit();
  cds_.FieldByName("FLG_PADRAO").SetAsString("S");
  cds_.Post();
  Grava();
}

void TfrmRelatorios::btnOriginalClick() {
  if (cds_.IsEmpty()) return MostraMensagem(kListaVazia, 2);
  if (MostraPergunta("Deseja realmente restaurar o modelo Original ?", 3, 3, false) != web::mrYes) return;
  // Restoring the original means that no stored layout stays marked. The rows are posted one by
  // one and saved by one Grava. FLG_PADRAO is no part of the DESCRICAO index, so a post does not
  // move the row and Next skips none.
  for (cds_.First(); !cds_.Eof(); cds_.Next()) {
    cds_.Edit();
    cds_.FieldByName("FLG_PADRAO").SetAsString("N");
    cds_.Post();
  }
  if (!Grava()) return;
  Notifica("Modelo Original restaurado com sucesso!");
  CarregaLista();
}

void TfrmRelatorios::Copiar1Click() {
  if (cds_.IsEmpty()) return MostraMensagem("Selecione um Relatório", 2);
  std::string nome;
  for (;;) {
    nome.clear();
    if (!InputQuery(Caption(), "Nome do Modelo:", nome)) {
      cds_.CancelUpdates();
      return MostraMensagem("Você clicou em \"Cancelar\". O Relatório não foi salvo", 2);
    }
    if (!IsBlank(nome)) break;
    MostraMensagem("Nome de relatório inválido", 2);
  }
  // The layout is read from the selected row before the call, because Append inside it moves the
  // cursor to the new row.
  AcrescentaLayout(nome, Campo(cds_, "LAYOUT"));
  if (!Grava()) return;
  Notifica("Layout copiado com Sucesso!");
  CarregaLista();
}

void TfrmRelatorios::Renomear1Click() {
  if (cds_.IsEmpty()) return MostraMensagem("Selecione um relatório.", 2);
  const std::string antigo = Campo(cds_, "DESCRICAO");
  std::string nome = antigo;
  if (!InputQuery(Caption(), "Novo nome do relatório:", nome)) return;
  if (IsBlank(nome)) return MostraMensagem("Nome de relatório inválido.", 2);
  // The scan below moves the cursor, and Edit works on the current row; without the bookmark the
  // rename would hit another row or stand at the end.
  const data::TBookmark linha = cds_.GetBookmark();
  bool usado = false;
  for (cds_.First(); !cds_.Eof() && !usado; cds_.Next()) usado = Campo(cds_, "DESCRICAO") == nome;
  cds_.GotoBookmark(linha);
  if (usado) {
    MostraMensagem("O nome escolhido (" + nome + "), já foi utilizado, escolha outro nome para o layout.", 2);
    MostraNotificacao("Operação cancelada.", 1, 5000, false, false);
    return;
  }
  cds_.Edit();
  cds_.FieldByName("DESCRICAO").SetAsString(UpperCase(Trim(nome)));
  cds_.Post();
  if (!Grava()) return;
  Notifica("Layout renomeado com sucesso.");
  CarregaLista();
}

void TfrmRelatorios::Excluir1Click() {
  if (cds_.IsEmpty()) return MostraMensagem("Selecione um Relatório", 2);
  if (MostraPergunta("Deseja realmente excluir o Modelo: " + Campo(cds_, "DESCRICAO") + " ?", 3, 3, false) !=
      web::mrYes)
    return;
  // Removes the row from the dataset only; if the save is refused, the reload in Grava brings it
  // back.
  cds_.Delete();
  if (!Grava()) return;
  Notifica("Modelo removido com sucesso!");
  CarregaLista();
}

void TfrmRelatorios::Exportarlayout1Click() {
  if (!_Relatorio) return;
  if (!cds_.IsEmpty()) {
    // The selected model is put into the form's report because that report is what the export is
    // given. It stays there afterwards.
    CarregaLayout(*_Relatorio, Campo(cds_, "LAYOUT"));
    servico_.Rel_SalvarLayoutArquivo(_FormRelatorio, *_Relatorio, _DescricaoRelatorio, Campo(cds_, "ORIGEM"));
  } else {
    // With no stored model the report goes out with the layout it has, and the form's name, or an
    // empty one without a form, stands as the origin.
    servico_.Rel_SalvarLayoutArquivo(_FormRelatorio, *_Relatorio, _DescricaoRelatorio,
                                     _FormRelatorio ? _FormRelatorio->Nome : std::string());
  }
}

void TfrmRelatorios::Importarlayout1Click() {
  // The choice is kept in a member because the upload completes in a later event. An empty list
  // has nothing to replace, so it goes straight to a new model.
  importacao_ = Importacao::Novo;
  if (!cds_.IsEmpty()) {
    int r = web::MostraDialogo("Carregar Layout", "Deseja substituir o relatório selecionado ou adicionar um novo?",
                               nullptr, 0, 3, {"Substituir", "Novo", "Cancelar"}, {0, 1, 4});
    if (r == web::mrYes) {
      importacao_ = Importacao::Substituir;
    } else if (r != web::mrNo) {
      importacao_ = Importacao::Nenhuma;
      return;
    }
  }
  _DestUpload.clear();
  _Arq7z.clear();
  UniFileUpload1->Execute();
}

void TfrmRelatorios::UniFileUpload1Error() {
  importacao_ = Importacao::Nenhuma;
  MostraMensagem("Erro ao efetuar o upload.", 1);
}

void TfrmRelatorios::UniFileUpload1Completed(const fs::path& arquivo) {
  if (importacao_ == Importacao::Nenhuma) return;
  _DestUpload = web::Session::Current().CacheDir().string();
  _Arq7z = arquivo.string();
  if (_Arq7z.empty() || !fs::exists(_Arq7z)) return;
  const fs::path pasta = fs::path(_DestUpload) / "ZAVREL";
  // Extracted into an emptied folder: leftovers of an earlier import never mix in.
  std::optional<std::string> senha = servico_.Senha();
  if (!senha) return MostraMensagem(std::string("Erro ao importar o modelo!!! ") + TReportClass::kSemSenhaPacote, 2);
  try {
    // The configured limit bounds the unpacked size, since a small archive can expand to a very
    // large one; going over it raises DescompactadoExcedido, whose own text is shown.
    if (!Descompacta7z(_Arq7z, pasta, senha, SessaoAtual().config.descompactado_maximo))
      return MostraMensagem("Erro ao importar o modelo!!!", 2);
  } catch (const DescompactadoExcedido& e) {
    return MostraMensagem(e.what(), 2);
  }
  if (!fs::exists(pasta / "CABREL.XML")) return MostraMensagem("Erro ao importar modelo!!!", 2);

  std::string form_nome, relatorio_nome;
  try {
    data::TClientDataSet cab("cdsCabRel");
    cab.LoadFromFile((pasta / "CABREL.XML").string());
    form_nome = cab.FieldByName("FORMNAME").AsString();
    relatorio_nome = cab.FieldByName("REPORTNAME").AsString();
  } catch (const data::EDatabaseError&) {
    return MostraMensagem("Erro ao importar modelo!!!", 2);
  }
  const std::string form = UpperCase(form_nome);
  // The package may name the form by the list's origin or by the form's own name, both without
  // regard to case.
  const bool do_form = form == UpperCase(_Origem) || (_FormRelatorio && form == UpperCase(_FormRelatorio->Nome));
  if (!do_form || !_Relatorio || UpperCase(relatorio_nome) != UpperCase(_Relatorio->layout().name))
    return MostraMensagem("Layout não pertence a este Relatório!!!", 0);
  const std::string modelo = UpperAscii(relatorio_nome) + ".RTM";
  // The name comes from the uploaded package and becomes part of a path, so it has to be a plain
  // file name. The file is looked up in upper case: "rel" needs "REL.RTM".
  if (!web::IsBareName(modelo) || !fs::exists(pasta / modelo)) return;
  Importa(pasta / modelo);
}

void TfrmRelatorios::Importa(const fs::path& modelo) {
  // Without a separate original, the form's own report stands in for it.
  report::Report& original = _Original ? *_Original : *_Relatorio;
  // The edited template goes into the form's report with its handlers; one that is no layout of
  // this module is refused before anything is stored.
  auto atribui = [&]() -> std::string {
    try {
      // The service returns the path of the adapted file, and its content is what gets stored. An
      // empty path or either exception ends as an empty text, the one failure sign both branches
      // test.
      std::string novo = servico_.Rel_AtribuiMetodosLayout(_FormRelatorio, *_Relatorio, original, modelo.string());
      return novo.empty() ? std::string() : LeArquivo(novo);
    } catch (const report::LayoutError&) {
      return {};
    } catch (const std::runtime_error&) {
      return {};
    }
  };
  // A model printing a field the report's data lack would print it blank: refused at once.
  auto campos_ausentes = [&](const std::string& layout) {
    std::vector<std::string> faltam;
    CamposAusentes(report::ParseLayout(layout), *_Relatorio, faltam);
    if (faltam.empty()) return false;
    std::string lista;
    for (const std::string& f : faltam) lista += (lista.empty() ? "" : ", ") + f;
    MostraMensagem("O modelo usa campos que este relatório não possui: " + lista + ".", 2);
    return true;
  };
  if (importacao_ == Importacao::Substituir) {
    std::string layout = atribui();
    if (layout.empty()) return MostraMensagem("Erro ao carregar o modelo!!!", 2);
    if (campos_ausentes(layout)) return;
    cds_.Edit();
    cds_.FieldByName("LAYOUT").SetAsString(layout);
    cds_.Post();
    if (!Grava()) return MostraMensagem("Erro ao carregar o modelo!!!", 2);
    MostraMensagem("Layout importado com sucesso!!!", 2);
    CarregaLista();
    return;
  }
  std::string nome;
  // The name is asked before atribui runs, so a cancel leaves the form's report as it was.
  if (!InputQuery(Caption(), "Informe um nome para o Modelo:", nome) || IsBlank(nome))
    return MostraMensagem("Operação cancelada pelo usuário!!!", 2);
  std::string layout = atribui();
  if (layout.empty()) return MostraMensagem("Erro ao importar modelo!!!", 2);
  if (campos_ausentes(layout)) return;
  AcrescentaLayout(nome, layout);
  if (!Grava()) return MostraMensagem("Erro ao importar modelo!!!", 2);
  MostraMensagem("Modelo importado com Sucesso!!!", 2);
  CarregaLista();
}

void TReportClass::Rel_AbrirGerenciadorLayout(TDonoRelatorio* Formulario, const std::string& Origem,
                                              report::Report& Relatorio, report::Report& Original,
                                              const std::string& Descricao) {
  TfrmRelatorios frm(*this, dm());
  frm._FormRelatorio = Formulario;
  // The form keeps the addresses of these references; they stay valid because ShowModal ends
  // before this method returns. _Origem has to be set by then, as the first load of the list
  // filters by it.
  frm._Relatorio = &Relatorio;
  frm._Nome = Descricao;
  frm._DescricaoRelatorio = Descricao;
  frm._Origem = Origem;
  frm._Original = &Original;
  frm.ShowModal();
}

}  // namespace orv
