// The full patient record: one CADSOCIAL row with its personal data, address, territory, documents,
// programmes and insurer card, kept with the patient's chart number in the register unit, the pictures
// (photo database) and the continuous-use medicines, all saved as one; and the form's own search tab.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "platform/web/vantarel_controls.h"

namespace orv {

struct TfrmPacienteDados {
  data::TClientDataSet cdsPaciente{"cdsPaciente"};
  data::TClientDataSet cdsLista{"cdsLista"};
  data::TClientDataSet cdsPacPront{"cdsPacPront"};
  data::TClientDataSet cdsProntExc{"cdsProntExc"};
};

// A data-aware edit that hands the keys of its list ("F3", by their browser names) to OnKey.
class TDBEditTeclas : public web::DBEdit {
 public:
  TDBEditTeclas(web::Container* parent, std::string name, std::vector<std::string> teclas);
  std::function<void(const std::string& tecla)> OnKey;
  void HandleEvent(const web::ClientEvent& ev) override;

 protected:
  void WriteProps(web::JsonOut& out) const override;
  void ListEvents(std::vector<const char*>& events) const override;

 private:
  std::vector<std::string> teclas_;
};

// The tooltip of a row of the search list by its marks ("" for none), tested in this order.
std::string MarcaLinhaPaciente(const std::string& obito, const std::string& gestante, const std::string& ativo,
                               const std::string& situacao);

struct TCaixaPaciente;
// The data-aware box of `c` over `ds`, added to `painel`, with its caption.
web::Control* CriaCaixaPaciente(web::Container* painel, const TCaixaPaciente& c, data::TClientDataSet& ds);
// The items of a lookup-list box from its dmLista list.
void CarregaItensLista(web::TUniVantarelDBComboBox& combo, const TCaixaPaciente& c);
// The list's navigation bar of a patient form: first, previous, next, last (steps -2, -1, 1, 2 to
// `navega`) and the row label, "0/0" at start.
web::Panel* BarraNavegacaoPaciente(web::Container* pai, std::function<void(int)> navega, web::Label*& lblRegistro);
// Moves `lista` by a step of that bar, when it has rows; the label shows the row.
void NavegaLista(data::TClientDataSet& lista, int passo, web::Label& lblRegistro);
// The house number against the street's range (`inicial` 0: none); outside it shows the range and gives false.
bool NumeroNaFaixa(const std::string& numero, int inicial, int final);

class TfrmPaciente : public TfrmPacienteDados, public web::Form {
 public:
  TfrmPaciente();

  // Opening mode (the form's tag): 1 new patient, 2 edit the patient of edPaciente, 3 the same for a
  // floating patient who becomes a register patient.
  std::string vAceita_Acentos, vProntuario, vSetor;
  int vNumInicial = 0, vNumFinal = 99999;
  std::filesystem::path DestinoUpload, ArquivoUpload;

  // Header and record tabs.
  web::PageControl *pgcPrincipal, *pgcCadastro;
  web::TabSheet *tsCadastro, *tsVisualizar;
  web::TabSheet *tsPessoais, *tsEndereco, *tsDocumentos, *tsProgramas, *tsUso, *tsFotos, *tsProntuarios;
  web::Label* lblNMATRICULA;
  TDBEditTeclas* dbeNMATRICULA;
  web::TUniVantarelDBComboBox* dbcESUS_SITUACAO;
  web::Label* imgInformacao;
  TDBEditTeclas* dbeUSOMUN_UNIDADE;  // the chart number in the register unit
  web::DBCheckBox* dbxOBITO;
  web::Label* lblBairroCNS;
  web::Label* lblPlano;
  web::Button *btnBuscaConvenio, *btnBuscaEtnia, *btnBuscaMunicipio, *btnBuscaNacionalidade;
  web::Button *btnBuscaNaturalidade, *btnBuscaProfissao, *btnBuscaLogradouro, *btnBuscaBairro;
  web::Edit* edProfissao;  // the hidden box the occupation picker writes

  // Top and bottom bars.
  web::Button *btnIncluir, *btnAlterar, *btnExcluir, *btnAnexos, *btnFamilia, *btnSalvar, *btnCancelar, *btnSair;
  web::MenuButton* btnHistorico;
  web::MenuButton* btnImprimir;
  web::Button* btnBuscaPacienteCNS;
  web::Button *btnWebcam1, *btnWebcam2;
  web::Panel* pnNavegar;
  web::Label* lblRegistro;

  // Search tab.
  web::Edit *edPaciente, *edNome, *edNascimento, *edMae, *edMunicipal;
  web::Edit *edSegmento, *edArea, *edMicroarea, *edFamilia;
  web::Button *btnPesquisa, *btnBuscaPaciente;
  web::DBGrid* dbgLista;

  // Sub-records.
  web::Image *imgFoto1, *imgFoto2;
  web::DBCheckBox *dbxCENTER1, *dbxAJUSTAR1, *dbxCENTER2, *dbxAJUSTAR2;
  web::Button *btnCarregarFoto1, *btnCarregarFoto2, *btnExcluirFoto1, *btnExcluirFoto2;
  web::FileUpload* uplFoto;
  web::DBGrid *dbgUso, *dbgPront, *dbgProntExc;
  web::Button *btnIncluirUso, *btnMedicamentoUso, *btnExcluirUso;

  // The working unit of the session (0 when none is open).
  static int UnidadeTrabalho();
  // A patient whom care, billing or scheduling rows still name is merged, never deleted: the message,
  // and true, when such rows exist.
  static bool RecusaExclusao(int64_t matricula);

  // The box of a column on the record tabs (the first one when two show it), or nullptr.
  web::Control* Caixa(const std::string& nome) const;

  void UniFormShow();
  void CarregaPaciente();
  void AjustaPlano();
  bool ValidaConvenioPaciente();
  void btnIncluirClick();
  void btnAlterarClick();
  void btnSalvarClick();
  void btnCancelarClick();
  void btnExcluirClick();
  void btnPesquisaClick();
  void edMatriculaF3();
  void ProntuarioF3();
  void RegraNacionalidade();
  void RegraSituacao();
  void RegraLogradouro();
  void CarregaProfissao();
  void uplFotoCompleted(const std::string& nome, const std::filesystem::path& salvo);
  // Picture `numero` from the camera dialog.
  void btnWebcamClick(int numero);
  void btnIncluirUsoClick();
  void btnMedicamentoUsoClick();
  void btnExcluirUsoClick();
  void cdsPacUsoCD_MEDICAMENTOChange();
  void AcaoSelecionado(const std::string& acao);
  // "Imprimir" -> "Listagem": the patient list, its number range taken from the search list.
  void Listagem();
  // The national health card lookup, its chosen answer copied into the record.
  void btnBuscaPacienteCNSClick();

 private:
  // Takes `bytes` as picture `numero` of the photo row when it is a JPEG.
  bool CarregaFoto(int numero, const std::string& bytes);
  void MontaCadastro();
  void MontaVisualizar();
  void MontaSubRegistros();
  void LigaRegras();
  void Estado(bool edicao);
  void Navega(int passo);
  void AbreSubRegistros(int64_t matricula);
  void FechaRegistro();
  bool Novo() const;
  int UnidadeCadastro() const;
  // A chart number of the working unit's counter that no other patient holds at the register unit.
  std::string GeraProntuario();
  // Whether another patient holds chart number `numero` at the register unit.
  bool ProntuarioDeOutro(const std::string& numero);
  void MostraFotos();
  void MarcaLeitura(const std::string& nome, bool marcado);
  void SaidaCPF(bool documentacao);
  void SaidaCartao();
  void MostraEncontrado(int64_t matricula);
  void EnviaFoto(int numero);
  bool Salva();
  // False when refused; nullopt when whether the database kept it is not known (the user was told).
  std::optional<bool> Exclui();
  // The tables of care, billing or scheduling that still name the patient, ", " between them.
  static std::string ReferenciasPaciente(int64_t matricula);

  std::map<std::string, web::Control*> caixas_;
  std::map<std::string, bool> marcas_;  // read-only marks kept while editing
  int foto_destino_ = 1;
  bool renumerar_ = false;
  bool inclusao_ = false;  // a new patient, also while a refused save keeps his rows pending
  bool gerar_prontuario_ = false;  // F3's Yes: the chart row takes a number at the save
};

TfrmPaciente& frmPaciente();

// The street rule of a patient row: the street of its CD_LOGRADOURO fills the address columns ENDERECO,
// CD_BAIRRO, CEP and CD_MUNICIPIO it has (all four for a street of the postal service). A blank code
// fills nothing; an unknown one shows "Código de Logradouro Inválido" and gives nullopt.
struct TRuaPaciente {
  bool Vazio = false;                 // no code typed
  std::array<bool, 4> Preenchidos{};  // ENDERECO, CD_BAIRRO, CEP, CD_MUNICIPIO taken from the street
  int NumInicial = 0, NumFinal = 99999;
};
std::optional<TRuaPaciente> AplicaLogradouroPaciente(data::TClientDataSet& paciente);

}  // namespace orv
