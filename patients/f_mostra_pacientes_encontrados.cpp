/*
 * Shows the patients that a check found, one at a time over four read-only tabs, and can copy the
 * shown one into the caller's record. The constructor builds the boxes from column tables and
 * binds them all to cdsMostra, so moving the cursor is enough to change what they show. Mostra
 * must run before the form is displayed: it loads the packet, keeps the caller's dataset in
 * destino_ and decides whether Importar appears. Importar reads the full patient again by its
 * number and copies the matching fields into destino_, which stays the caller's property.
 */
#include "patients/f_mostra_pacientes_encontrados.h"

#include "model/u_classe_cadsocial.h"
#include "patients/u_campos_paciente.h"
#include "platform/web/data_field.h"
#include "platform/web/db_controls.h"
#include "platform/web/session.h"
#include "platform/web/vantarel_controls.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// One read-only box: the column of cdsMostra it shows and the label over it.
struct TCampoLista {
  const char* Coluna;
  const char* Rotulo;
};

// The order here is the order on the tab. A column may appear in more than one of these tables, as
// NCARTAO and USOMUN do.
const TCampoLista kPessoais[] = {
    {"NMATRICULA", "Matrícula"}, {"NOME", "Nome"}, {"SEXO", "Sexo"}, {"DATANASCIMENTO", "Nascimento"},
    {"NCARTAO", "Nº Cartão SUS"}, {"PAI", "Nome do Pai"}, {"NUM_CONVENIO", "Nº Convenio"}, {"RACA", "Raça/Cor"},
    {"MAE", "Nome da Mãe"}, {"SCONJUGAL", "Situação Familiar/Conjugal"}, {"DE_ETNIA", "Etnia"},
    {"CONJUGE", "Cônjuge"}, {"RELIGIAO", "Religião"}, {"ESTADO_CIVIL", "Estado Civil"}, {"PROFISSAO", "Profissão"},
    {"EMPRESA", "Empresa"}, {"EMPRESA_FONE", "Telefone/Fax Empresa"}, {"ESUS_APELIDO", "Nome Social"},
    {"CELULAR", "Fone Celular"}, {"FONE", "Fone Residencial"}, {"USOMUN", "Prontuário Fisico"},
    {"CONVENIO", "Convênio"}, {"DE_PLANO", "Plano"}, {"CONV_CARTEIRA_VALIDADE", "Validade"},
    {"CONV_CARTEIRA_ADM", "Admissão"}};
const TCampoLista kDomicilio[] = {
    {"ENDERECO", "Logradouro"}, {"NUMERO", "Número"}, {"COMPLEMENTO", "Complemento"}, {"BAIRRO", "Bairro"},
    {"CEP", "CEP"}, {"MUNICIPIO", "Município"}, {"UF", "UF"}, {"SEGMENTO", "Segmento"}, {"AREA", "Área"},
    {"MICROAREA", "Microárea"}, {"FAMILIA", "Família"}, {"USOMUN", "Uso Municipal"},
    {"NOMEFANTASIA", "Unidade de Origem"}, {"DTCHEGADA", "Chegada"}, {"DTMUDANCA", "Mudança/Saída"}};
const TCampoLista kDocumentos[] = {
    {"RG", "RG"}, {"UFRG", "UF"}, {"CPF", "CPF"}, {"PIS", "PIS/PASEP"}, {"NCARTAO", "CNS"},
    {"NACIONALIDADE", "País de Origem"}, {"DTNATURALIZACAO", "Naturalização"},
    {"PORTNATURA", "Nº Port. (Naturalização)"}, {"NATURALIDADE", "Naturalidade"}, {"NATURALIDADE_UF", "UF"},
    {"NCERTIDAO", "Nº Certidão (Novo Padrão)"}, {"LIVRO", "Livro"}, {"FOLHA", "Folha"}, {"TERMO", "Termo"},
    {"DTEMCERTIDAO", "Emissão"}, {"DISTCERTNASCIMENTO", "Distrito da Certidão"}, {"COCERTNASCIMENTO", "Comarca"},
    {"CARTTRABALHO", "Carteira Trabalho"}, {"SERIE", "Série"}, {"UFCARTEIRA", "UF"},
    {"DTEMCARTEIRA", "Data Emissão"}, {"TITULOELEITOR", "Título Eleitor"}, {"ZONA", "Zona"}, {"SECAO", "Seção"},
    {"DTCHEGADABRASIL", "Data Chegada"}};

}  // namespace

TfrmMostra_Pacientes_Encontrados& frmMostra_Pacientes_Encontrados() {
  return web::Session::Current().Single<TfrmMostra_Pacientes_Encontrados>();
}

TfrmMostra_Pacientes_Encontrados::TfrmMostra_Pacientes_Encontrados() : web::Form("frmMostra_Pacientes_Encontrados") {
  SetCaption(".: Paciente(s) encontrado(s) com as mesmas características (1º Nome, 1º Nome da Mãe e Nascimento)");
  SetWidth(900);
  pgcPrincipal = Add<web::PageControl>("pgcMostra");
  // Builds one bound box per table entry and returns the panel, so that the caller can add
  // controls of another kind after them.
  auto campos = [this](web::TabSheet* aba, const auto& lista) {
    auto* painel = aba->Add<web::Panel>(aba->Name() + "_campos", web::Panel::Direction::kRow);
    for (const TCampoLista& c : lista) {
      // The tab's name is part of the box's name because some columns are on two tabs: NCARTAO
      // becomes dbeNCARTAO_tsDadosPessoais and dbeNCARTAO_tsDocumentacaoMostra.
      auto* e = painel->Add<web::DBEdit>(std::string("dbe") + c.Coluna + "_" + aba->Name());
      e->SetFieldLabel(c.Rotulo);
      e->SetReadOnly(true);
      e->SetField(web::DataField(cdsMostra, c.Coluna));
    }
    return painel;
  };
  web::TabSheet* tsPessoais = pgcPrincipal->AddPage("tsDadosPessoais", "Dados Pessoais");
  auto* pessoais = campos(tsPessoais, kPessoais);
  auto* flutuante = pessoais->Add<web::DBCheckBox>("dbxFLG_FLUTUANTE");
  flutuante->SetCaption("Paciente Flutuante");
  flutuante->SetValues("T", "F");
  flutuante->SetReadOnly(true);
  flutuante->SetField(web::DataField(cdsMostra, "FLG_FLUTUANTE"));
  campos(pgcPrincipal->AddPage("tsDomicilio", "Dados do Domicílio"), kDomicilio);
  auto* documentos = campos(pgcPrincipal->AddPage("tsDocumentacaoMostra", "Documentação"), kDocumentos);
  // The certificate type by its item text.
  auto* certidao = documentos->Add<web::TUniVantarelDBComboBox>("dblTIPOCERTIDAO");
  certidao->SetFieldLabel("Tipo de Certidao");
  for (const TItemCombo& i : kItensTipoCertidao) certidao->AddItems(i.Texto, i.Valor);
  certidao->SetReadOnly(true);
  certidao->SetField(web::DataField(cdsMostra, "TIPOCERTIDAO"));
  web::TabSheet* tsProgramas = pgcPrincipal->AddPage("tsProgramasMostra", "Programas / Características");
  auto* programas = tsProgramas->Add<web::Panel>("pnProgramasMostra", web::Panel::Direction::kRow);
  // The same table of marks builds the check boxes of the patient record, so a mark added there
  // appears in both forms with the same checked and unchecked values.
  for (const TMarcaPaciente& m : kMarcasPaciente) {
    auto* x = programas->Add<web::DBCheckBox>(std::string("dbxMostra") + m.Coluna);
    x->SetCaption(m.Rotulo);
    x->SetValues(m.Marcado, m.Desmarcado);
    x->SetReadOnly(true);
    x->SetField(web::DataField(cdsMostra, m.Coluna));
  }
  auto* alerta = tsProgramas->Add<web::DBMemo>("dbmALERTA_Mostra");
  alerta->SetFieldLabel("Alertas / Informações Importantes: ");
  alerta->SetReadOnly(true);
  alerta->SetField(web::DataField(cdsMostra, "ALERTA"));

  auto* rodape = Add<web::Panel>("pnRodapeMostra", web::Panel::Direction::kRow);
  // The steps given to Navega: 1 and -1 go to the neighbouring patient, 2 and -2 to the last and
  // the first.
  const std::pair<const char*, int> botoes[] = {{"btnPrimeiroMostra", -2}, {"btnAnteriorMostra", -1}, {"btnProximoMostra", 1}, {"btnUltimoMostra", 2}};
  const char* setas[] = {"|<", "<", ">", ">|"};
  for (int i = 0; i < 4; ++i) {
    auto* b = rodape->Add<web::Button>(botoes[i].first, setas[i]);
    // Copied inside the loop so that each button's handler keeps its own step.
    const int passo = botoes[i].second;
    b->OnClick = [this, passo] { Navega(passo); };
  }
  lblRegistro = rodape->Add<web::Label>("lblRegistroMostra", "0/0");
  btnImportar = rodape->Add<web::Button>("btnImportar", "Importar");
  btnCancelar = rodape->Add<web::Button>("btnCancelarMostra", "Cancelar");
  btnImportar->OnClick = [this] { btnImportarClick(); };
  btnCancelar->OnClick = [this] { Close(); };
}

void TfrmMostra_Pacientes_Encontrados::Mostra(const data::TDataPacket& encontrados, data::TClientDataSet* destino) {
  // Kept as a plain pointer and used again when Importar is clicked, so the caller's dataset has
  // to outlive the display of this form.
  destino_ = destino;
  cdsMostra.SetData(encontrados);
  cdsMostra.First();
  pgcPrincipal->SetActivePage(pgcPrincipal->Pages().front());
  MostraPosicao(cdsMostra, *lblRegistro);
  // Only a floating patient is taken into a record, and only into one being typed.
  btnImportar->SetVisible(!cdsMostra.IsEmpty() && cdsMostra.FieldByName("FLG_FLUTUANTE").AsString() == "T" &&
                          destino_ && Editando(*destino_));
}

// The position label is rewritten when MoveLista reports a move.
void TfrmMostra_Pacientes_Encontrados::Navega(int passo) {
  if (MoveLista(cdsMostra, passo)) MostraPosicao(cdsMostra, *lblRegistro);
}

void TfrmMostra_Pacientes_Encontrados::btnImportarClick() {
  // Tested again at the click, because the destination may have left editing since Mostra looked
  // at it.
  if (!cdsMostra.Active() || cdsMostra.IsEmpty() || !destino_ || !Editando(*destino_)) return;
  Tdm& d = dm();
  try {
    // cdsMostra holds what the check selected, so the whole record is read here by its number.
    d.AbreLeitor(d.cdsGet_Data, TCadsocial::Classe().Get_SQL(kSGBD, 2),
                 {{"NMATRICULA", cdsMostra.FieldByName("NMATRICULA").Value()}});
    // The record is copied out and the shared reader closed before any field of the destination is
    // set, so rules that run on those assignments find the reader free.
    cdsPaciente.SetData(d.cdsGet_Data.Data());
    Tdm::FechaLeitor(d.cdsGet_Data);
    for (size_t i = 0; i < cdsPaciente.FieldCount(); ++i) {
      const data::TField& origem = cdsPaciente.Fields(i);
      // The destination keeps its own number; copying this one would make the record being typed
      // claim the identity of the patient found.
      if (origem.FieldName == "NMATRICULA") continue;
      data::TField* alvo = destino_->FindField(origem.FieldName);
      // Columns the destination lacks, read-only ones and those that are not plain data fields,
      // such as calculated ones, are passed over.
      if (alvo && !alvo->ReadOnly && alvo->Kind == data::FieldKind::Data) alvo->SetValue(origem.Value());
    }
  } catch (const std::exception& e) {
    // Fields already copied before the failure stay in the destination, which is still being
    // edited and can be cancelled by its own form. The form closes after the message too.
    Tdm::FechaLeitor(d.cdsGet_Data);
    cdsPaciente.Close();
    MostraMensagem(std::string("Não foi possível importar!\r\rErro: ") + e.what(), 1);
  }
  Close();
}

}  // namespace orv
