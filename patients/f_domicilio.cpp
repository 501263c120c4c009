/*
 * Lets staff find, enter, change, relocate, delete and print households, with each family's
 * members, dwelling data and two risk scales. A search fills cdsLista; its current row opens the
 * household in Registro() and the members in cdsMembros, and edits stay in these two until
 * GravaFamilia writes both in one transaction. Changes to members or quantities go through
 * dbsQT_PAC_ACAMADOChange, which keeps resident count, crowding class and risk in step. The flags
 * inserindo_ and remanejando_ decide what a save checks and writes, so whatever starts or ends an
 * edit has to set them.
 */
#include "patients/f_domicilio.h"

#include "model/u_classe_cadsocial.h"
#include "model/u_classe_caduni_psf.h"
#include "model/u_classe_domicilio.h"
#include "model/u_classe_ruas.h"
#include "patients/f_paciente_historico_endereco.h"
#include "patients/f_pesquisa_paciente.h"
#include "patients/u_historico_paciente.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/f_pesquisa_simples.h"
#include "shell/u_configura_form.h"
#include "shell/u_dataset_geral.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tables/f_municipios.h"
#include "tables/f_pesquisa_bairro.h"
#include "tables/f_pesquisa_logradouro.h"

namespace orv {
namespace {

constexpr int kVermelhoDomicilio = 0x0000FF;  // BGR, as the grids take colours
constexpr int kPreto = 0x000000;
constexpr int kTealDomicilio = 0x808000;
constexpr int kBrancoDomicilio = 0xFFFFFF;

// The four parts of a family's code. Every list of code values here is in this order, since
// ParametrosCodigo and the save pair values with names by index alone.
const char* const kCodigo[] = {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA"};

// The LEFT JOINs keep a household in the list when it has no neighbourhood, municipality or head.
// The text ends in a space because MontaPesquisa appends its conditions straight to it.
const char* const kPesquisa =
    "SELECT D.*, B.DESCRICAO AS BAIRRO, M.MUNICIPIO, M.UF, P.NOME AS PACIENTE, P.NCARTAO, P.DATANASCIMENTO "
    "FROM DOMICILIO D LEFT JOIN REGIAO B ON B.CD_BAIRRO = D.CD_BAIRRO LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = "
    "D.CD_MUNICIPIO LEFT JOIN CADSOCIAL P ON P.NMATRICULA = D.CD_RESPONSAVEL ";

// The family head: the lowest number among the members marked, none when no member is.
const char* const kResponsavel =
    "UPDATE DOMICILIO D SET D.CD_RESPONSAVEL = (SELECT MIN(P.NMATRICULA) FROM CADSOCIAL P WHERE P.SEGMENTO = "
    "D.SEGMENTO AND P.AREA = D.AREA AND P.MICROAREA = D.MICROAREA AND P.FAMILIA = D.FAMILIA AND "
    "P.ESUS_RESP_FAMILIA = 'S') WHERE D.SEGMENTO = :SEGMENTO AND D.AREA = :AREA AND D.MICROAREA = :MICROAREA AND "
    "D.FAMILIA = :FAMILIA";

// A refused write whose message the data module has shown.
struct GravacaoRecusada {};

// Pairs values with kCodigo by position; parts missing from a short list become empty strings, so
// the query still gets all four parameters.
std::vector<data::TParam> ParametrosCodigo(const std::vector<std::string>& codigo) {
  std::vector<data::TParam> p;
  for (size_t i = 0; i < 4; ++i) p.push_back({kCodigo[i], data::Variant(i < codigo.size() ? codigo[i] : "")});
  return p;
}

// Each item is a label and the value stored in the column; a null value stores the label itself.
// {"Urbana", "83"} shows Urbana and stores 83, while {"Casa", nullptr} stores Casa. Rewording a
// label that has no value of its own therefore changes what is saved, and rows saved earlier no
// longer match an item.
web::TUniVantarelDBComboBox* Combo(web::Container* pai, const std::string& nome, const std::string& rotulo,
                                   data::TClientDataSet& cds, const std::string& coluna,
                                   std::vector<std::pair<const char*, const char*>> itens) {
  auto* c = pai->Add<web::TUniVantarelDBComboBox>(nome);
  c->SetFieldLabel(rotulo);
  for (const auto& [item, valor] : itens) c->AddItems(item, valor ? valor : item);
  c->SetField(web::DataField(cds, coluna));
  return c;
}

// For lists whose labels are also the stored values: each gets the null that Combo replaces with
// the label.
std::vector<std::pair<const char*, const char*>> Iguais(std::initializer_list<const char*> itens) {
  std::vector<std::pair<const char*, const char*>> r;
  for (const char* i : itens) r.push_back({i, nullptr});
  return r;
}

int Inteiro(const data::TField& f) { return f.IsNull() ? 0 : StrToIntSeguro(f.AsString()); }

// Uses the same query that CarregaDomicilio opens a household with, so a code counts as taken
// exactly when that query finds a row for it.
bool ExisteDomicilio(const std::vector<std::string>& codigo) {
  Tdm& d = dm();
  return d.ExisteLinha(d.cdsGet_Data, TDomicilio::Classe().Get_SQL(kSGBD, 2), ParametrosCodigo(codigo));
}

// Field writes need an open dataset in edit or insert state, and a Post ends that state. Handlers
// that also fire while a record is merely shown test this before they write.
bool EmEdicao(const data::TClientDataSet& cds) {
  return cds.Active() && (cds.State() == data::dsEdit || cds.State() == data::dsInsert);
}

}  // namespace

// Called from the constructor of the data struct, so the columns exist before the first query
// opens the list. EXCLUIR, CONTAR and the total QTD serve the screen's marking of members for
// removal.
void CriaCamposMembros(data::TClientDataSet& cds) {
  using data::FieldType;
  cds.AddField("NMATRICULA", FieldType::Integer).Required = true;
  cds.AddField("NOME", FieldType::String, 70);
  cds.AddField("SEXO", FieldType::String, 1);
  cds.AddField("DATANASCIMENTO", FieldType::DateTime);
  cds.AddField("USOMUN", FieldType::String, 100);
  cds.AddField("NCARTAO", FieldType::String, 15);
  cds.AddField("RG", FieldType::String, 15);
  cds.AddField("CPF", FieldType::String, 14);
  cds.AddField("EXCLUIR", FieldType::String, 1).Required = true;
  cds.AddField("FLG_FLUTUANTE", FieldType::String, 1);
  cds.AddField("ESUS_RESP_FAMILIA", FieldType::String, 1);
  // 1 for a member who stays and 0 for one marked for removal, so the sum in QTD is the family's
  // size after the save. With three members and one marked, QTD is 2 although the list holds three
  // rows.
  cds.AddField("CONTAR", FieldType::Integer);
  data::TField& qtd = cds.AddField("QTD", FieldType::Integer, 0, data::FieldKind::Aggregate);
  qtd.Expression = "SUM(CONTAR)";
  qtd.Active = true;
  cds.SetAggregatesActive(true);
}

// Opening the list also fires the AfterOpen handler set in the form's constructor, which writes to
// the household if that is being edited at the time.
void AbreMembros(data::TClientDataSet& membros, const std::vector<std::string>& codigo) {
  dm().AbreConsulta(membros, TCadsocial::Classe().Get_SQL(kSGBD, 16), ParametrosCodigo(codigo));
}

std::string_view LayoutFichaFamiliar() { return LayoutPacientes("ficha_familiar.json"); }

TfrmDomicilioDados::TfrmDomicilioDados() { CriaCamposMembros(cdsMembros); }

// One form per web session: all callers in a session share its search boxes, datasets and flags,
// which is why AoMostrar resets them.
TfrmDomicilio& frmDomicilio() { return web::Session::Current().Single<TfrmDomicilio>(); }

// Builds the controls, binds them to the datasets and wires their events. The handlers capture
// this, so they are valid just as long as the form lives, and they may use controls created
// further down because they run later.
TfrmDomicilio::TfrmDomicilio()
    : TfrmCadastro({.nome = "frmDomicilio",
                    .caption = ".: Manutenção de Famílias",
                    .direito = "",
                    .classe = &TDomicilio::Classe(),
                    .chave = "FAMILIA",
                    .descricao = "FAMILIA",
                    .titulo_detalhes = "",
                    .colunas = {{"SEGMENTO", "Segmento"},
                                {"AREA", "Área"},
                                {"MICROAREA", "Microárea"},
                                {"FAMILIA", "Família"},
                                {"CD_DOMICILIO", "Domicílio"},
                                {"ENDERECO", "Endereço"},
                                {"COMPLEMENTO", "Complemento"},
                                {"NUMERO", "Número"},
                                {"BAIRRO", "Bairro"},
                                {"MUNICIPIO", "Município"}},
                    .ordena_pela_chave = false,
                    .ordem = ""},
                   dm().cdsFamilia),
      Relatorio(LayoutFichaFamiliar(), "PRONT_FAMILIA", "Domicílio") {
  data::TClientDataSet& cds = Registro();
  web::Container* topo = btnImprimir->Parent();
  btnLayout = topo->Add<web::Button>("btnLayout", "Layout");
  btnRemanejar = topo->Add<web::Button>("btnRemanejar", "Remanejar");
  btnHistorico = topo->Add<web::Button>("btnHistorico", "Endereços");
  btnHistorico->SetTag(1);

  // Search: segment and area come from the caller or the working unit.
  edSegmento = EditPesquisa("edSegmento", "Segmento", false);
  edArea = EditPesquisa("edArea", "Área", false);
  for (web::Edit* e : {edSegmento, edArea}) {
    e->SetTag(1);
    e->SetReadOnly(true);
  }
  // The lengths 2, 4, 2 and 4 for segment, area, micro-area and family are the same in the
  // record's boxes and in the relocation boxes, so a code typed in one place fits the others.
  edSegmento->SetMaxLength(2);
  edArea->SetMaxLength(4);
  edMicroArea = EditPesquisa("edMicroArea", "Microárea", true);
  edMicroArea->SetMaxLength(2);
  edFamilia = EditPesquisa("edFamilia", "Família", false);
  edFamilia->SetMaxLength(4);
  edEndereco = EditPesquisa("edEndereco", "Endereço/Logradouro", true);
  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  for (web::Edit* e : {edSegmento, edArea, edMicroArea, edFamilia, edEndereco})
    e->OnEnterKey = [this] { btnPesquisaClick(); };
  edSegmento->OnExit = [this] { SaiCodigo(*edSegmento, TParteCodigo::Segmento, nullptr); };
  edArea->OnExit = [this] { SaiCodigo(*edArea, TParteCodigo::Area, nullptr); };
  edMicroArea->OnExit = [this] { SaiCodigo(*edMicroArea, TParteCodigo::MicroArea, nullptr); };
  edFamilia->OnExit = [this] { SaiCodigo(*edFamilia, TParteCodigo::Familia, nullptr); };
  edEndereco->OnExit = [this] { SaiCodigo(*edFamilia, TParteCodigo::Familia, nullptr); };

  // Record pages.
  pgcCadastro = pnDetalhes->Add<web::PageControl>("pgcCadastro");
  tsFamilia = pgcCadastro->AddPage("tsFamilia", ".: Identificação ::.");
  tsMoradia = pgcCadastro->AddPage("tsMoradia", ".: Domicílio ::.");
  tsMembros = pgcCadastro->AddPage("tsMembros", ".: Integrantes ::.");
  tsEscalas = pgcCadastro->AddPage("tsEscalas", "  .: Escalas ::.");

  // Identification.
  auto* pnCodigo = tsFamilia->Add<web::Panel>("pnCodigo", web::Panel::Direction::kRow);
  dbeSEGMENTO = CampoRegistro(pnCodigo, "dbeSEGMENTO", "SEGMENTO", "Segmento", 2);
  dbeAREA = CampoRegistro(pnCodigo, "dbeAREA", "AREA", "Área", 4);
  dbeMICROAREA = CampoRegistro(pnCodigo, "dbeMICROAREA", "MICROAREA", "Microárea", 2);
  dbeFAMILIA = CampoRegistro(pnCodigo, "dbeFAMILIA", "FAMILIA", "Família", 4);
  // The order of the items matters: dbcTP_LOCALIZACAOChange goes by the index, 0 for Urbana and 1
  // for Rural, not by the stored 83 or 84.
  dbcTP_LOCALIZACAO =
      Combo(pnCodigo, "dbcTP_LOCALIZACAO", "Localização", cds, "TP_LOCALIZACAO", {{"Urbana", "83"}, {"Rural", "84"}});
  dbcTP_ACESSO = Combo(pnCodigo, "dbcTP_ACESSO", "Tipo de Acesso", cds, "TP_ACESSO",
                       Iguais({"Pavimento", "Chão Batido", "Fluvial", "Outro"}));
  auto* pnEndereco = tsFamilia->Add<web::Panel>("pnEndereco", web::Panel::Direction::kRow);
  dbeCD_LOGRADOURO = CampoRegistro(pnEndereco, "dbeCD_LOGRADOURO", "CD_LOGRADOURO", "Endereço", 0);
  btnBusca_Logradouro = pnEndereco->Add<web::Button>("btnBusca_Logradouro", "");
  dbeENDERECO = CampoRegistro(pnEndereco, "dbeENDERECO", "ENDERECO", "", 50);
  dbeNUMERO = CampoRegistro(pnEndereco, "dbeNUMERO", "NUMERO", "Número", 7);
  auto* pnBairro = tsFamilia->Add<web::Panel>("pnBairro", web::Panel::Direction::kRow);
  dbeCD_BAIRRO = CampoRegistro(pnBairro, "dbeCD_BAIRRO", "CD_BAIRRO", "Bairro", 5);
  btnBusca_Bairro = pnBairro->Add<web::Button>("btnBusca_Bairro", "");
  dbeBAIRRO = CampoRegistro(pnBairro, "dbeBAIRRO", "BAIRRO", "", 0);
  dbeCOMPLEMENTO = CampoRegistro(pnBairro, "dbeCOMPLEMENTO", "COMPLEMENTO", "Complemento", 50);
  dbeCEP = CampoRegistro(pnBairro, "dbeCEP", "CEP", "CEP", 9);
  dbeCEP->SetMask("99999-999");
  auto* pnMunicipio = tsFamilia->Add<web::Panel>("pnMunicipio", web::Panel::Direction::kRow);
  dbeCD_MUNICIPIO = CampoRegistro(pnMunicipio, "dbeCD_MUNICIPIO", "CD_MUNICIPIO", "Município", 7);
  btnBusca_Municipio = pnMunicipio->Add<web::Button>("btnBusca_Municipio", "");
  dbeMUNICIPIO = CampoRegistro(pnMunicipio, "dbeMUNICIPIO", "MUNICIPIO", "", 0);
  dbeUF = CampoRegistro(pnMunicipio, "dbeUF", "UF", "", 2);
  dbeFONE = CampoRegistro(pnMunicipio, "dbeFONE", "FONE", "Fone Residencial", 14);
  dbeFONE->SetMask("(99)99999-9999");
  dbeREFERENCIA = CampoRegistro(tsFamilia, "dbeREFERENCIA", "REFERENCIA", "Referência", 0);
  // Names that follow from the neighbourhood and municipality codes. They are shown for the user
  // to check and cannot be typed, so that name and code do not drift apart.
  for (web::DBEdit* e : {dbeBAIRRO, dbeMUNICIPIO, dbeUF}) {
    e->SetTag(1);
    e->SetReadOnly(true);
  }
  for (web::Button* b : {btnBusca_Logradouro, btnBusca_Bairro, btnBusca_Municipio}) b->SetImageIndex(0);

  // Dwelling.
  auto* gbMoradia = tsMoradia->Add<web::Panel>("gbMoradia");
  gbMoradia->SetTitle(" Condições de Moradia e Saneamento ");
  dbcTP_DOMICILIO = Combo(gbMoradia, "dbcTP_DOMICILIO", "Tipo de Moradia", cds, "TP_DOMICILIO",
                          Iguais({"Casa", "Apartamento", "Cômodo", "Maloca", "Improvisado", "Outro", ""}));
  dbeQT_COMODOS = CampoRegistro(gbMoradia, "dbeQT_COMODOS", "QT_COMODOS", "Qtde. Cômodos", 0);
  dbeQT_HABITANTES = CampoRegistro(gbMoradia, "dbeQT_HABITANTES", "QT_HABITANTES", "Qtde. Habitantes", 0);
  dbcST_MORADIA = Combo(gbMoradia, "dbcST_MORADIA", "Situação/Posse", cds, "ST_MORADIA",
                        {{"Próprio", "75"}, {"Financiado", "76"}, {"Alugado", "77"}, {"Arrendado", "78"},
                         {"Cedido", "79"}, {"Ocupação", "80"}, {"Situação de Rua", "81"}, {"Temporária", "204"},
                         {"Outra", "82"}});
  dbcTP_POSSE_TERRA = Combo(gbMoradia, "dbcTP_POSSE_TERRA", "Posse/Uso de Terra", cds, "TP_POSSE_TERRA",
                            Iguais({"Proprietário", "Parceiro/Meeiro", "Assentado", "Posseiro", "Arrendatário",
                                    "Comodatário", "Banco da Terra", "Terra indígena demarcada",
                                    "Terra não demarcada", "Não se aplica"}));
  dbcTP_CONSTRUCAO = Combo(gbMoradia, "dbcTP_CONSTRUCAO", "Tipo de Construção/Material ", cds, "TP_CONSTRUCAO",
                           Iguais({"Alvenaria revestida", "Alvenaria não revestida", "Taipa revestida",
                                   "Taipa não revestida", "Madeira", "Material aproveitado", "Palha", "Lona",
                                   "Misto/Diferentes materiais", "Caule de palmeira", "Sem parede", "Outros"}));
  dbcTP_ENERGIA = Combo(gbMoradia, "dbcTP_ENERGIA", "Energia Elétrica", cds, "TP_ENERGIA",
                        {{"Possui", "Sim"}, {"Não possui", "Não"}});
  dbcTIPO_ENERGIA = Combo(gbMoradia, "dbcTIPO_ENERGIA", "Tipo de Energia Elétrica", cds, "TIPO_ENERGIA",
                          {{"Gerador comunitário", "227"}, {"Gerador individual", "228"},
                           {"Fotovoltaica individual", "229"}, {"Concessionária", "230"},
                           {"Fotovoltaica comunitária", "231"}});
  dbcTP_AGUA_ABASTECIMENTO =
      Combo(gbMoradia, "dbcTP_AGUA_ABASTECIMENTO", "Abastecimento de Água", cds, "TP_AGUA_ABASTECIMENTO",
            Iguais({"Rede pública", "Rede própria da aldeia (SESAI)", "Poço ou nascente", "Cisterna", "Carro pipa",
                    "Captação de rio", "Captação de poço coletivo", "Ponto coletivo-chafariz", "Outros"}));
  // Two labels have a stored value cut to their first 30 characters; the others fit within 30 and
  // are stored whole. Keep the cut text exactly as it is, since saved rows are matched against it.
  dbcTP_AGUA_TRATAMENTO =
      Combo(gbMoradia, "dbcTP_AGUA_TRATAMENTO", "Tratamento da Água", cds, "TP_AGUA_TRATAMENTO",
            {{"Filtrada com filtro de barro", nullptr},
             {"Filtrada por outro tipo de filtro", "Filtrada por outro tipo de fil"},
             {"Fervida", nullptr},
             {"Clorada", nullptr},
             {"Clorada intradomiciliar-hipoclorito de sódio", "Clorada intradomiciliar-hipocl"},
             {"Mineral", nullptr},
             {"Sem tratamento", nullptr}});
  dbcTP_ESCOAMENTO = Combo(gbMoradia, "dbcTP_ESCOAMENTO", "Escoamento Sanitário", cds, "TP_ESCOAMENTO",
                           Iguais({"Rede pública", "Fossa séptica", "Fossa rudimentar", "Direto rio, lago ou mar",
                                   "Céu aberto", "Outra forma"}));
  dbcTP_LIXO = Combo(gbMoradia, "dbcTP_LIXO", "Destino do Lixo", cds, "TP_LIXO",
                     Iguais({"Coletado", "Queimado", "Enterrado", "Céu aberto", "Outro"}));
  auto* gbAnimais = tsMoradia->Add<web::Panel>("gbAnimais", web::Panel::Direction::kRow);
  gbAnimais->SetTitle("Animais de Estimação/Criação");
  // The five boxes share one handler, and dbeAnimais keeps them for it to add up. A new kind of
  // animal added to this list is included in the total with no other change.
  for (auto [nome, coluna, rotulo] : {std::tuple{"dbeQT_GATOS", "QT_GATOS", "Gatos"},
                                      std::tuple{"dbeQT_CACHORROS", "QT_CACHORROS", "Cachorros"},
                                      std::tuple{"dbeQT_PASSAROS", "QT_PASSAROS", "Pássaros"},
                                      std::tuple{"dbeQT_CRIACAO", "QT_CRIACAO", "de Criação"},
                                      std::tuple{"dbeQT_OUTROS", "QT_OUTROS", "Outros"}}) {
    web::DBEdit* e = CampoRegistro(gbAnimais, nome, coluna, rotulo, 0);
    e->OnChange = [this] { dbeQT_GATOSChange(); };
    dbeAnimais.push_back(e);
  }
  // Read-only because dbeQT_GATOSChange works it out: 2 cats, 1 dog and 3 birds give 6.
  dbeQT_ANIMAIS = CampoRegistro(gbAnimais, "dbeQT_ANIMAIS", "QT_ANIMAIS", "Total", 0);
  dbeQT_ANIMAIS->SetTag(1);
  dbeQT_ANIMAIS->SetReadOnly(true);
  auto* gbCobertura = tsMoradia->Add<web::Panel>("gbCobertura");
  gbCobertura->SetTitle(" Domicílio Coberto por ");
  for (auto [nome, coluna, rotulo] :
       {std::tuple{"dbcFLG_COB_PACS", "FLG_COB_PACS", "PACS (Programa de Agentes Comunitários de Saúde)"},
        std::tuple{"dbcFLG_COB_PSF", "FLG_COB_PSF", "PSF (Programa de Saúde da Família)"},
        std::tuple{"dbcFLG_COB_SIMILAR_PSF", "FLG_COB_SIMILAR_PSF", "Similares ao PSF"},
        std::tuple{"dbcFLG_COB_OUTRO", "FLG_COB_OUTRO", "Outros Tipos"}}) {
    auto* c = gbCobertura->Add<web::DBCheckBox>(nome, rotulo);
    c->SetField(web::DataField(cds, coluna));
  }

  // Members.
  auto* pnMembros = tsMembros->Add<web::Panel>("pnMembros", web::Panel::Direction::kRow);
  pnMembros->Add<web::Label>("lblMembros", "     Membros");
  sbMembros_Incluir = pnMembros->Add<web::Button>("sbMembros_Incluir", "[Insert] - Incluir");
  sbMembros_Resp = pnMembros->Add<web::Button>("sbMembros_Resp", "[F4] - Responsável");
  sbMembros_Excluir = pnMembros->Add<web::Button>("sbMembros_Excluir", "[Delete] - Excluir");
  for (web::Button* b : {sbMembros_Incluir, sbMembros_Resp, sbMembros_Excluir}) b->SetTag(55);
  dbgMembros = tsMembros->Add<web::DBGrid>("dbgMembros");
  dbgMembros->SetTag(9);
  dbgMembros->SetReadOnly(true);
  dbgMembros->SetPaged(false);
  for (auto [campo, titulo] : {std::pair{"NMATRICULA", "Matrícula"}, std::pair{"NOME", "Nome"},
                               std::pair{"ESUS_RESP_FAMILIA", "Resp"}, std::pair{"SEXO", "Sexo"},
                               std::pair{"DATANASCIMENTO", "Nascimento"}, std::pair{"NCARTAO", "Cartão SUS"}})
    dbgMembros->AddColumn(campo, titulo);
  dbgMembros->SetDataSet(&cdsMembros);
  // The removal mark is tested first, so a head of family who is marked for removal shows red
  // rather than teal.
  dbgMembros->OnRowColor = [](data::TClientDataSet& m, int& fundo, int& fonte) {
    if (m.FieldByName("EXCLUIR").AsString() == "S") {
      fundo = kVermelhoDomicilio, fonte = kPreto;
    } else if (m.FieldByName("ESUS_RESP_FAMILIA").AsString() == "S") {
      fundo = kTealDomicilio, fonte = kBrancoDomicilio;
    }
  };
  // Insert and F4 rely on the checks inside their handlers; Delete is passed on just when there is
  // a row to mark.
  dbgMembros->OnKeyDown = [this](int tecla, bool, bool) {
    if (tecla == web::kKeyInsert) sbMembros_IncluirClick();
    else if (tecla == web::kKeyF4) sbMembros_RespClick();
    else if (tecla == web::kKeyDelete && cdsMembros.Active() && !cdsMembros.IsEmpty()) sbMembros_ExcluirClick();
  };
  dbeQTD = tsMembros->Add<web::DBEdit>("dbeQTD");
  dbeQTD->SetField(web::DataField(cdsMembros, "QTD"));
  dbeQTD->SetVisible(false);
  dbeQTD->SetTag(1);
  sbMembros_Incluir->OnClick = [this] { sbMembros_IncluirClick(); };
  sbMembros_Resp->OnClick = [this] { sbMembros_RespClick(); };
  sbMembros_Excluir->OnClick = [this] { sbMembros_ExcluirClick(); };

  // Scales: Coelho.
  pgcEscalas = tsEscalas->Add<web::PageControl>("pgcEscalas");
  tsCoelho = pgcEscalas->AddPage("tsCoelho", "  .: Coelho ::.");
  tsEVFAM = pgcEscalas->AddPage("tsEVFAM", "  .: EVFam ::.");
  auto* gbQuantitativo = tsCoelho->Add<web::Panel>("gbQuantitativo");
  gbQuantitativo->SetTitle(" Quantitativo ");
  // Boxes are made from the same item list that the score reads its columns from, so an item added
  // to ItensCoelho gets a box and enters the calculation together. The control's name is "dbs"
  // plus the column.
  for (const TItemCoelho& item : ItensCoelho()) {
    web::DBEdit* e = CampoRegistro(gbQuantitativo, std::string("dbs") + item.coluna, item.coluna, item.rotulo, 0);
    e->OnChange = [this] { dbsQT_PAC_ACAMADOChange(); };
    dbsQuantidades.push_back(e);
  }
  btnAtualizar = gbQuantitativo->Add<web::Button>("btnAtualizar", "");
  btnAtualizar->SetImageIndex(0);
  btnAtualizar->SetHint("Clique aqui para atualizar as quantidades baseado no cadastro dos membros");
  btnAtualizar->SetWaitText("Carregando...");
  btnAtualizar->SetTag(88);
  auto* gbQualitativo = tsCoelho->Add<web::Panel>("gbQualitativo");
  gbQualitativo->SetTitle(" Qualitativo ");
  dbcFLG_DOM_SAN_RUIM =
      gbQualitativo->Add<web::DBCheckBox>("dbcFLG_DOM_SAN_RUIM", "possui Baixas Condições de Saneamento");
  dbcFLG_DOM_SAN_RUIM->SetField(web::DataField(cds, "FLG_DOM_SAN_RUIM"));
  dbcFLG_DOM_SAN_RUIM->OnChange = [this] { dbsQT_PAC_ACAMADOChange(); };
  auto* pnFator = gbQualitativo->Add<web::Panel>("pnFator", web::Panel::Direction::kRow);
  pnFator->Add<web::Label>("lblFatorTitulo", "Fator Habitante/Cômodo: ");
  lblFator = pnFator->Add<web::Label>("lblFator", "Indefinido");
  // Crowding classes come from ClassesComodo, label and stored value. The combo stays hidden:
  // dbsQT_PAC_ACAMADOChange sets its field from residents and rooms, and MostraFator uses its
  // items to turn the stored value into the text of lblFator.
  std::vector<std::pair<const char*, const char*>> comodos;
  for (const TComodo& c : ClassesComodo()) comodos.push_back({c.item, c.valor});
  dbrFLG_DOM_PAC_COMODO = Combo(gbQualitativo, "dbrFLG_DOM_PAC_COMODO", "", cds, "FLG_DOM_PAC_COMODO", comodos);
  dbrFLG_DOM_PAC_COMODO->SetVisible(false);
  dbrFLG_DOM_PAC_COMODO->OnChange = [this] {
    dbrFLG_DOM_PAC_COMODOChange();
    dbsQT_PAC_ACAMADOChange();
  };
  auto* gbResultado = tsCoelho->Add<web::Panel>("gbResultado", web::Panel::Direction::kRow);
  gbResultado->SetTitle(" Resultado ");
  gbResultado->Add<web::Label>("lblScoreTitulo", "Score:");
  lblScore = gbResultado->Add<web::Label>("lblScore", "0");
  gbResultado->Add<web::Label>("lblRiscoTitulo", "Risco:");
  lblRisco = gbResultado->Add<web::Label>("lblRisco", "Nenhum");
  // The number of rooms sits on the dwelling page but decides the crowding class, so a change to
  // it has to recalculate the Coelho score as well.
  for (web::DBEdit* e : {dbeQT_COMODOS}) e->OnChange = [this] { dbsQT_PAC_ACAMADOChange(); };

  // Scales: EVFam.
  int tag = 0;
  // One radio group per question, bound to the question's column. The stored "S" and "N" are what
  // the counts compare with; an unanswered question holds neither, which is how
  // CalculaVulnerabilidade detects it.
  for (const TPerguntaEVFam& p : PerguntasEVFam()) {
    auto* r = tsEVFAM->Add<web::DBRadioGroup>(std::string("dbr") + p.coluna, p.texto);
    r->SetItems({"Sim", "Não"});
    r->SetValues({"S", "N"});
    r->SetColumns(2);
    r->SetTag(++tag);
    r->SetField(web::DataField(cds, p.coluna));
    r->OnClick = [this] { dbrFLG_PAC_DIF_FINANCEIRAClick(); };
    dbrPerguntas.push_back(r);
  }
  auto* pnEVFam = tsEVFAM->Add<web::Panel>("pnEVFam", web::Panel::Direction::kRow);
  pnEVFam->Add<web::Label>("lblScoreEVFamTitulo", "Score:");
  lblScoreEVFAM = pnEVFam->Add<web::Label>("lblScoreEVFAM", "0");
  pnEVFam->Add<web::Label>("lblRiscoEVFamTitulo", "Vulnerabilidade:");
  lblRiscoEVFam = pnEVFam->Add<web::Label>("lblRiscoEVFam", "Nenhuma ");

  // Relocation.
  tsRemanejamento = pgcPrincipal->AddPage("tsRemanejamento", "");
  // The page has no tab of its own; btnRemanejarClick reaches it by making it the active page.
  tsRemanejamento->SetTabVisible(false);
  auto* pnNovo = tsRemanejamento->Add<web::Panel>("pnNovo", web::Panel::Direction::kRow);
  pnNovo->SetTitle("Remanejando família para:");
  edSegmentoNovo = pnNovo->Add<web::Edit>("edSegmentoNovo");
  edSegmentoNovo->SetFieldLabel("Segmento");
  edSegmentoNovo->SetMaxLength(2);
  edAreaNovo = pnNovo->Add<web::Edit>("edAreaNovo");
  edAreaNovo->SetFieldLabel("Área");
  edAreaNovo->SetMaxLength(4);
  edMicroAreaNovo = pnNovo->Add<web::Edit>("edMicroAreaNovo");
  edMicroAreaNovo->SetFieldLabel("Microárea");
  edMicroAreaNovo->SetMaxLength(2);
  edFamiliaNovo = pnNovo->Add<web::Edit>("edFamiliaNovo");
  edFamiliaNovo->SetFieldLabel("Família");
  edFamiliaNovo->SetMaxLength(4);
  edSegmentoNovo->OnExit = [this] { SaiCodigo(*edSegmentoNovo, TParteCodigo::Segmento, nullptr); };
  edAreaNovo->OnExit = [this] { SaiCodigo(*edAreaNovo, TParteCodigo::Area, nullptr); };
  edMicroAreaNovo->OnExit = [this] { SaiCodigo(*edMicroAreaNovo, TParteCodigo::MicroArea, nullptr); };
  edFamiliaNovo->OnExit = [this] { SaiCodigo(*edFamiliaNovo, TParteCodigo::Familia, nullptr); };

  // The record's boxes pass their column name, so SaiCodigo puts the normalised code in the field.
  // The search and relocation boxes pass nullptr and get it back as text.
  dbeSEGMENTO->OnExit = [this] { SaiCodigo(*dbeSEGMENTO, TParteCodigo::Segmento, "SEGMENTO"); };
  dbeAREA->OnExit = [this] { SaiCodigo(*dbeAREA, TParteCodigo::Area, "AREA"); };
  dbeMICROAREA->OnExit = [this] { SaiCodigo(*dbeMICROAREA, TParteCodigo::MicroArea, "MICROAREA"); };
  dbeFAMILIA->OnExit = [this] { SaiCodigo(*dbeFAMILIA, TParteCodigo::Familia, "FAMILIA"); };
  dbeCD_LOGRADOURO->OnExit = [this] { dbeCD_LOGRADOUROExit(); };
  dbeNUMERO->OnExit = [this] { dbeNUMEROExit(); };
  btnBusca_Logradouro->OnClick = [this] { btnBusca_LogradouroClick(); };
  btnBusca_Bairro->OnClick = [this] { btnBusca_BairroClick(); };
  btnBusca_Municipio->OnClick = [this] { btnBusca_MunicipioClick(); };
  dbcTP_LOCALIZACAO->OnChange = [this] { dbcTP_LOCALIZACAOChange(); };
  btnAtualizar->OnClick = [this] { btnAtualizarClick(); };
  btnRemanejar->OnClick = [this] { btnRemanejarClick(); };
  btnHistorico->OnClick = [this] { btnHistoricoClick(); };
  btnLayout->OnClick = [this] { btnLayoutClick(); };
  // Brings the resident count and crowding class up to date when the list is opened during an
  // edit. The row count is enough at this point, as freshly read rows carry no removal marks from
  // the screen. While a household is merely shown the handler leaves at once, so browsing changes
  // nothing.
  cdsMembros.AfterOpen = [this](data::TClientDataSet& m) {
    data::TClientDataSet& familia = Registro();
    if (!EmEdicao(familia)) return;
    familia.FieldByName("QT_HABITANTES").SetAsInteger(m.RecordCount());
    // No class comes back for some pairs of residents and rooms; the class already stored then
    // stays as it is.
    if (auto classe = ClasseComodo(Inteiro(familia.FieldByName("QT_HABITANTES")),
                                   Inteiro(familia.FieldByName("QT_COMODOS")))) {
      familia.FieldByName("FLG_DOM_PAC_COMODO").SetAsString(*classe);
      MostraFator();
    }
  };
  TDataset_geral::Atribui(dm(), cdspaciente);

  // The report: the household, its members, the list and the unit's header.
  Tdm& d = dm();
  // The form owns the pipelines, while the report and dono_ get plain pointers to them, so they
  // have to live as long as either may use them. The list and unit pipelines read datasets of the
  // data module rather than of this form, which is why Imprime copies the search result there.
  ppFamilia_ = std::make_unique<report::DataSetPipeline>(cds, "ppFamilia", "Familia", "frmDomicilio",
                                                          report::OwnerKind::Form);
  ppMembros_ = std::make_unique<report::DataSetPipeline>(cdsMembros, "ppMembros", "Membros", "frmDomicilio",
                                                          report::OwnerKind::Form);
  ppLista_ = std::make_unique<report::DataSetPipeline>(d.cdsLista, "ppLista", "Lista", "dm",
                                                        report::OwnerKind::DataModule);
  ppCabUnidade_ = std::make_unique<report::DataSetPipeline>(d.cdsUA, "ppCabUnidade", "CabUnidade", "dm",
                                                             report::OwnerKind::DataModule);
  Relatorio.Relatorio.SetPipeline("Familia", ppFamilia_.get());
  Relatorio.Relatorio.SetPipeline("Membros", ppMembros_.get());
  Relatorio.Relatorio.SetPipeline("Lista", ppLista_.get());
  Relatorio.Relatorio.SetPipeline("CabUnidade", ppCabUnidade_.get());
  dono_.Nome = "frmDomicilio";
  dono_.Tipo = report::OwnerKind::Form;
  // Lists the two pipelines whose owner is this form; the other two were created with dm as their
  // owner.
  dono_.Pipelines = {ppFamilia_.get(), ppMembros_.get()};
  dono_.Relatorios = {&Relatorio.Relatorio};
  OnClose = [this](web::CloseAction&) {
    Registro().Close();
    cdsMembros.Close();
  };
}

// Runs before the members and base classes are destroyed, so the grids let go of their datasets
// while both still exist.
TfrmDomicilio::~TfrmDomicilio() {
  dbgMembros->SetDataSet(nullptr);
  dbgLista->SetDataSet(nullptr);
}

// The cast is there because the state is read through Registro(), which this const method could
// not otherwise call; nothing is changed.
bool TfrmDomicilio::Editando() const { return EmEdicao(const_cast<TfrmDomicilio*>(this)->Registro()); }
bool TfrmDomicilio::Remanejando() const { return remanejando_; }

// ---- Show, search, load ----

void TfrmDomicilio::AoMostrar() {
  // Puts the form back to its first page and to no operation in progress, then decides how to
  // start. If the caller has filled all four code boxes it searches at once; if even one is blank
  // it takes segment and area from the working unit and waits in the micro-area box.
  Relatorio.SalvaPadrao();
  MostraAbas(false);
  pgcCadastro->SetActivePage(tsFamilia);
  pgcEscalas->SetActivePage(tsCoelho);
  pgcPrincipal->SetActivePage(tsCadastro);
  pnNavegar->SetVisible(false);
  // Left over from an earlier opening, these flags would make the next save look for a relocation
  // target or treat the family as new.
  remanejando_ = false;
  inserindo_ = false;
  // A new opening shows only what its caller asked for.
  cdsLista.Close();
  Registro().Close();
  cdsMembros.Close();
  MostraPosicao();
  bool completo = true;
  // Text of blanks alone counts as empty. The caller must fill the boxes before showing the form,
  // since they are read here.
  for (web::Edit* e : {edSegmento, edArea, edMicroArea, edFamilia})
    if (Trim(e->Text()).empty()) completo = false;
  if (completo) {
    btnPesquisaClick();
    return;
  }
  Tdm& d = dm();
  if (d.cdsUA.Active() && !d.cdsUA.IsEmpty()) {
    data::TClientDataSet psf;
    // Looks up the segment and area assigned to the working unit. A unit with no such row leaves
    // the two boxes as they were.
    dm().AbreConsulta(psf, TCaduni_psf::Classe().Get_SQL(kSGBD, 2), {{"CD_UNIDADE", d.cdsUA.FieldByName("CD_UNIDADE").Value()}});
    if (!psf.IsEmpty()) {
      edSegmento->SetText(psf.FieldByName("SEGMENTO").AsString());
      edArea->SetText(psf.FieldByName("AREA").AsString());
    }
  }
  edMicroArea->SetFocus();
}

// The address history of the family the four search boxes name.
void TfrmDomicilio::btnHistoricoClick() {
  // Goes through the boxes in order and stops at the first blank one, with its own message and the
  // focus there, so the history form opens with a complete code or not at all.
  const std::pair<web::Edit*, const char*> campos[] = {{edSegmento, "Informe um segmento!"},
                                                       {edArea, "Informe uma área!"},
                                                       {edMicroArea, "Informe uma microárea!"},
                                                       {edFamilia, "Informe uma família!"}};
  for (const auto& [campo, mensagem] : campos) {
    if (!Trim(campo->Text()).empty()) continue;
    MostraMensagem(mensagem, 0);
    campo->SetFocus();
    return;
  }
  TfrmPaciente_Historico_Endereco& f = frmPaciente_Historico_Endereco();
  f.vSegmento = Trim(edSegmento->Text());
  f.vArea = Trim(edArea->Text());
  f.vMicroArea = Trim(edMicroArea->Text());
  f.vFamilia = Trim(edFamilia->Text());
  f.vNmatricula = 0;
  f.ShowModal();
}

// Members are closed before the search so that those of the previous family do not stay on screen.
// When the search finds nothing, the vulnerability labels are reset as well, as no row is left to
// fill them.
void TfrmDomicilio::btnPesquisaClick() {
  cdsMembros.Close();
  TfrmCadastro::btnPesquisaClick();
  if (!cdsLista.Active() || cdsLista.IsEmpty()) {
    cdsMembros.Close();
    ResetaVulnerabilidade();
  }
}

// Blank boxes add no condition, so a search with every box blank lists all households. Column
// names come from the fixed table below and typed text goes in as parameters.
void TfrmDomicilio::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  sql = kPesquisa;
  const std::pair<web::Edit*, const char*> campos[] = {
      {edSegmento, "SEGMENTO"}, {edArea, "AREA"}, {edMicroArea, "MICROAREA"}, {edFamilia, "FAMILIA"}};
  for (const auto& [edit, coluna] : campos) {
    const std::string texto = Trim(edit->Text());
    if (texto.empty()) continue;
    // ClausulaFiltro is given the text built so far to choose what joins the next condition, so it
    // has to be asked again for each one, before that condition is appended.
    sql += ClausulaFiltro(sql) + "D." + coluna + " = :" + coluna + " ";
    params.push_back({coluna, data::Variant(texto)});
  }
  const std::string endereco = Trim(edEndereco->Text());
  if (!endereco.empty()) {
    // Matches the text anywhere in the address and regardless of case: "flores" becomes
    // "%FLORES%". The CAST fixes the parameter's type and its length, 200 characters with both
    // percent signs included.
    sql += ClausulaFiltro(sql) + "UPPER(D.ENDERECO) LIKE CAST(:ENDERECO AS VARCHAR(200)) ";
    params.push_back({"ENDERECO", data::Variant("%" + UpperCase(endereco) + "%")});
  }
}

// Takes the code from the row the list stands on, so the cursor of cdsLista must be on the wanted
// family before this runs.
void TfrmDomicilio::CarregaLinha() {
  MostraPosicao();
  std::vector<std::string> codigo;
  for (const char* c : kCodigo) codigo.push_back(cdsLista.FieldByName(c).AsString());
  CarregaDomicilio(codigo);
}

// The household comes first because opening the members looks at its state, and the scales come
// last because they read the loaded household.
void TfrmDomicilio::CarregaDomicilio(const std::vector<std::string>& codigo) {
  AbreRegistro(2, ParametrosCodigo(codigo));
  AbreMembros(cdsMembros, codigo);
  MostraEscalas();
}

// Reads the record being edited, not the search boxes. During a relocation it thus returns the old
// code until btnSalvarClick has written the new one into the fields, and the new code afterwards.
std::vector<std::string> TfrmDomicilio::CodigoDomicilio() const {
  std::vector<std::string> r;
  data::TClientDataSet& cds = const_cast<TfrmDomicilio*>(this)->Registro();
  for (const char* c : kCodigo) r.push_back(Trim(cds.FieldByName(c).AsString()));
  return r;
}

// Normalises one part of a family code when its box loses the focus. A blank box is accepted here,
// and btnSalvarClick later refuses a code with a part missing. An invalid code is wiped and the
// focus goes back to the box, so it cannot reach a query or the record.
void TfrmDomicilio::SaiCodigo(web::Edit& edit, TParteCodigo parte, const char* campo) {
  // Upper-case edits show capitals but hand over what was typed.
  std::string texto = Trim(edit.Text());
  if (&edit == dbeMICROAREA || &edit == edMicroArea) texto = UpperAscii(texto);
  if (texto.empty()) return;
  data::TClientDataSet& cds = Registro();
  const std::optional<std::string> codigo = NormalizaCodigo(texto, parte);
  if (codigo) {
    if (campo) {
      // A bound box shows its field, so the code goes to the field and not to the box. Outside an
      // edit nothing is written.
      if (EmEdicao(cds)) cds.FieldByName(campo).SetAsString(*codigo);
    } else {
      edit.SetText(*codigo);
    }
    return;
  }
  MostraMensagem("Código inválido", 2);
  if (campo && EmEdicao(cds)) cds.FieldByName(campo).Clear();
  edit.SetText("");
  edit.SetFocus();
}

// ---- Insert, alter, cancel ----

void TfrmDomicilio::ResetaVulnerabilidade() {
  // Shows the vulnerability scale as not yet worked out, which is different from the score 0 that
  // MostraEscalas shows for a stored family with no result.
  lblScoreEVFAM->SetCaption("-");
  lblRiscoEVFam->SetCaption("A Calcular");
  Contador = 0;
  Verificando = false;
}

// Prepares an empty household and an empty member list. The order counts: the members are opened
// before Append, so their AfterOpen handler finds no edit in progress and writes nothing.
void TfrmDomicilio::btnIncluirClick() {
  try {
    AbreRegistro(1, {});
    ResetaVulnerabilidade();
    // A placeholder code with the right lengths, used to get an open list with no rows in it; that
    // holds as long as no family has this code.
    AbreMembros(cdsMembros, {"XX", "XXXX", "XX", "XXXX"});
    data::TClientDataSet& cds = Registro();
    cds.Append();
    // Segment and area are taken from the search boxes and their record boxes are locked below, so
    // the user types just the micro-area and family parts.
    cds.FieldByName("SEGMENTO").SetAsString(Trim(edSegmento->Text()));
    cds.FieldByName("AREA").SetAsString(Trim(edArea->Text()));
    // Must be set before MostraEscalas, which then leaves "A Calcular" on the labels, and it makes
    // btnSalvarClick refuse a code that already exists.
    inserindo_ = true;
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcCadastro->SetActivePage(tsFamilia);
    pgcPrincipal->SetActivePage(tsVisualizar);
    dbeQTD->SetReadOnly(true);
    dbeSEGMENTO->SetEnabled(false);
    dbeAREA->SetEnabled(false);
    dbeMICROAREA->SetFocus();
    MostraEscalas();
  } catch (const std::exception&) {
    MostraMensagem("Impossível incluir registro!", 0);
  }
}

// Opens the shown household for editing. The vulnerability result is worked out again from the
// answers if one was stored; otherwise it starts as not calculated, so that an old family without
// answers does not bring up a message about a missing one.
void TfrmDomicilio::btnAlterarClick() {
  data::TClientDataSet& cds = Registro();
  if (!cds.Active() || cds.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    cds.Edit();
    inserindo_ = false;
    if (cds.FieldByName("FLG_VULNERABILIDADE").IsNull()) {
      ResetaVulnerabilidade();
    } else {
      CalculaVulnerabilidade();
    }
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcCadastro->SetActivePage(tsFamilia);
    pgcPrincipal->SetActivePage(tsVisualizar);
    dbeQTD->SetReadOnly(true);
    // The code identifies the family and its members refer to it, so it is locked here;
    // btnRemanejarClick is the way to change it.
    for (web::DBEdit* e : {dbeSEGMENTO, dbeAREA, dbeMICROAREA, dbeFAMILIA}) e->SetEnabled(false);
    dbeCD_LOGRADOURO->SetFocus();
  } catch (const std::exception&) {
    MostraMensagem("Impossivel alterar registro!", 0);
  }
}

// Hides the two ordinary tabs during a relocation, so the user leaves it by saving or cancelling.
// The relocation tab stays hidden in both cases.
void TfrmDomicilio::MostraAbas(bool remanejando) {
  tsCadastro->SetTabVisible(!remanejando);
  tsVisualizar->SetTabVisible(!remanejando);
  tsRemanejamento->SetTabVisible(false);
}

void TfrmDomicilio::VoltaDoRemanejamento() {
  MostraAbas(false);
  remanejando_ = false;
  pgcPrincipal->SetActivePage(tsCadastro);
}

// Closing the datasets drops the pending edits. The current row of the list is then read again
// from the database, so the screen shows the stored family rather than the abandoned one.
void TfrmDomicilio::btnCancelarClick() {
  Registro().Close();
  cdsMembros.Close();
  if (remanejando_) {
    VoltaDoRemanejamento();
  } else {
    pgcPrincipal->SetActivePage(tsVisualizar);
  }
  inserindo_ = false;
  Estado(false);
  if (!cdsLista.Active()) {
    pnNavegar->SetVisible(false);
    return;
  }
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
  if (!cdsLista.IsEmpty()) {
    std::vector<std::string> codigo;
    for (const char* c : kCodigo) codigo.push_back(cdsLista.FieldByName(c).AsString());
    CarregaDomicilio(codigo);
  }
}

// ---- Address ----

void TfrmDomicilio::dbeCD_LOGRADOUROExit() {
  // Looks up the street code and fills the address from it. A code that is not a number or is not
  // found opens the street search; an empty box is left alone.
  data::TClientDataSet& cds = Registro();
  const std::string digitado = Trim(dbeCD_LOGRADOURO->Text());
  if (digitado.empty() || !cds.Active()) return;
  data::TClientDataSet rua;
  const std::optional<int> codigo = TryStrToInt(digitado);
  // The query runs for a numeric code alone. Below, !codigo is tested first, so the emptiness of a
  // dataset that was not opened is not asked for.
  if (codigo) dm().AbreConsulta(rua, TRuas::Classe().Get_SQL(kSGBD, 2), {{"CD_LOGRADOURO", data::Variant(int64_t{*codigo})}});
  if (!codigo || rua.IsEmpty()) {
    MostraMensagem("Código de logradouro inválido", 0);
    btnBusca_LogradouroClick();
    return;
  }
  if (!EmEdicao(cds)) cds.Edit();
  // Copies what the street record has and skips its blank columns, so a street with no postal code
  // does not wipe one already typed.
  for (auto [de, para] : {std::pair{"NOME", "ENDERECO"}, std::pair{"CD_BAIRRO", "CD_BAIRRO"},
                          std::pair{"BAIRRO", "BAIRRO"}, std::pair{"CEP", "CEP"},
                          std::pair{"CD_MUNICIPIO", "CD_MUNICIPIO"}, std::pair{"MUNICIPIO", "MUNICIPIO"},
                          std::pair{"UF", "UF"}}) {
    const data::TField* f = rua.FindField(de);
    if (f && !Trim(f->AsString()).empty()) cds.FieldByName(para).SetAsString(f->AsString());
  }
  const data::TField& ini = rua.FieldByName("NR_INI");
  const data::TField& fim = rua.FieldByName("NR_FIM");
  // A blank lower limit becomes 0, which turns the check in dbeNUMEROExit off; a blank upper limit
  // becomes 99999. A street with NR_INI 100 and no NR_FIM accepts 100 to 99999.
  Numero_Inicio = Trim(ini.AsString()).empty() ? 0 : StrToIntSeguro(ini.AsString());
  Numero_Fim = Trim(fim.AsString()).empty() ? 99999 : StrToIntSeguro(fim.AsString());
  // Eight characters are a postal code typed as the street's code.
  if (Utf8Length(digitado) == 8)
    cds.FieldByName("CEP").SetAsString(digitado.substr(0, 5) + "-" + digitado.substr(5, 3));
}

// Checks the house number against the limits set by the last street lookup. With limits 100 and
// 500, 600 brings the message and the focus back, while 100 and 500 themselves pass. Text that is
// not a number, such as "S/N", is not checked.
void TfrmDomicilio::dbeNUMEROExit() {
  data::TClientDataSet& cds = Registro();
  if (Numero_Inicio <= 0 || !cds.Active()) return;
  const std::optional<int> numero = TryStrToInt(cds.FieldByName("NUMERO").AsString());
  if (!numero || (*numero >= Numero_Inicio && *numero <= Numero_Fim)) return;
  MostraMensagem("Número está fora da faixa permitida para esse logradouro!\r\rFaixa: " +
                     std::to_string(Numero_Inicio) + " à " + std::to_string(Numero_Fim),
                 2);
  dbeNUMERO->SetFocus();
}

// Puts the street chosen in the search window into the record. With no choice made, the field
// keeps its value.
void TfrmDomicilio::btnBusca_LogradouroClick() {
  dbeCD_LOGRADOURO->SetFocus();
  TfrmPesq_Logradouro& f = frmPesq_Logradouro();
  data::TClientDataSet& cds = Registro();
  if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty() && cds.Active()) {
    if (!EmEdicao(cds)) cds.Edit();
    cds.FieldByName("CD_LOGRADOURO").SetValue(f.cdsPesquisa.FieldByName("CD_LOGRADOURO").Value());
  }
  // Called directly so that the address columns and number limits follow the code now in the box,
  // whether or not the user leaves the box.
  dbeCD_LOGRADOUROExit();
}

void TfrmDomicilio::btnBusca_BairroClick() {
  dbeCD_BAIRRO->SetFocus();
  TfrmPesq_Bairro& f = frmPesq_Bairro();
  data::TClientDataSet& cds = Registro();
  // A change needs both a confirmed window and a current row in its list, as mrOk alone does not
  // prove there is a row to read.
  if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty() && cds.Active()) {
    if (!EmEdicao(cds)) cds.Edit();
    cds.FieldByName("CD_BAIRRO").SetAsString(f.cdsPesquisa.FieldByName("CD_BAIRRO").AsString());
  }
  dbeCEP->SetFocus();
}

void TfrmDomicilio::btnBusca_MunicipioClick() {
  PesquisaCampo("Município", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO, UF", Registro().FieldByName("CD_MUNICIPIO"),
                ClasseFormulario<TfrmMunicipios>("TfrmMunicipios"));
  if (dbeFONE->Visible()) dbeFONE->SetFocus();
}

// Land tenure applies to rural homes and housing situation to the rest, so one of the two combos
// is locked. The column of the locked one is also reset, otherwise an answer from before the
// change would be saved with it.
void TfrmDomicilio::dbcTP_LOCALIZACAOChange() {
  data::TClientDataSet& cds = Registro();
  const int i = dbcTP_LOCALIZACAO->ItemIndex();
  const bool rural = i == 1;
  dbcTP_POSSE_TERRA->SetEnabled(rural);
  dbcST_MORADIA->SetEnabled(!rural);
  // While a record is just being shown, the combos are locked or unlocked but its values stay as
  // stored.
  if (!EmEdicao(cds)) return;
  if (i == 0) {
    cds.FieldByName("TP_POSSE_TERRA").SetAsString("Não se aplica");
  } else {
    cds.FieldByName("ST_MORADIA").Clear();
  }
}

// Adds what stands in the boxes rather than the fields. The test for an edit keeps the filling of
// the boxes on load from changing the record.
void TfrmDomicilio::dbeQT_GATOSChange() {
  data::TClientDataSet& cds = Registro();
  if (!EmEdicao(cds)) return;
  int total = 0;
  for (web::DBEdit* e : dbeAnimais) total += StrToIntSeguro(e->Text());
  cds.FieldByName("QT_ANIMAIS").SetAsInteger(total);
}

// ---- Members ----

void TfrmDomicilio::sbMembros_IncluirClick() {
  // Adds the patient picked in the search window. The household must be in edit, because its blank
  // address fields may be filled further down.
  if (!cdsMembros.Active() || !Editando()) return;
  TfrmPesq_Paciente& f = frmPesq_Paciente();
  f.HabilitaBotoesCadastro();
  if (f.ShowModal() != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return;
  data::TClientDataSet& escolhido = f.cdsLista;
  const data::Variant matricula = escolhido.FieldByName("NMATRICULA").Value();
  // A listed patient is not added twice; one marked for removal stays.
  if (cdsMembros.Locate("NMATRICULA", matricula)) {
    // Locate has moved the cursor to that patient's row, so the toggle acts on it and takes the
    // mark off. Picking someone again is thus a second way to undo a removal.
    if (cdsMembros.FieldByName("EXCLUIR").AsString() == "S") sbMembros_ExcluirClick();
    return;
  }
  cdsMembros.Append();
  // Columns that the search list does not have are skipped and stay empty in the new row.
  for (const char* c : {"NMATRICULA", "NOME", "SEXO", "DATANASCIMENTO", "NCARTAO", "USOMUN"})
    if (const data::TField* origem = escolhido.FindField(c)) cdsMembros.FieldByName(c).SetValue(origem->Value());
  // Set explicitly because the toggles compare with "N": a row with no value would count as
  // already marked or already head.
  cdsMembros.FieldByName("EXCLUIR").SetAsString("N");
  cdsMembros.FieldByName("ESUS_RESP_FAMILIA").SetAsString("N");
  cdsMembros.FieldByName("CONTAR").SetAsInteger(1);
  // The first member usually gives a new household its address.
  data::TClientDataSet paciente;
  dm().AbreConsulta(paciente, TCadsocial::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", matricula}});
  data::TClientDataSet& cds = Registro();
  if (!paciente.IsEmpty()) {
    for (const char* c : {"CD_LOGRADOURO", "ENDERECO", "NUMERO", "COMPLEMENTO", "CEP", "CD_BAIRRO", "CD_MUNICIPIO",
                          "FONE"}) {
      data::TField& destino = cds.FieldByName(c);
      const data::TField& origem = paciente.FieldByName(c);
      // Fills blank fields of the household and leaves the others, so the address of a second
      // member does not replace that of the first.
      if (Trim(destino.AsString()).empty() && !origem.IsNull()) destino.SetValue(origem.Value());
    }
  }
  cdsMembros.Post();
  // Comes after Post, so that the new row is part of QTD when the resident count and risk are
  // worked out.
  dbsQT_PAC_ACAMADOChange();
}

// Switches the removal mark of the current row on or off. The row is not deleted from the list:
// GravaMembros needs it to find the patient and detach him from the family on saving.
void TfrmDomicilio::sbMembros_ExcluirClick() {
  if (!cdsMembros.Active() || cdsMembros.IsEmpty()) return;
  const bool removido = cdsMembros.FieldByName("EXCLUIR").AsString() != "N";
  cdsMembros.Edit();
  cdsMembros.FieldByName("EXCLUIR").SetAsString(removido ? "N" : "S");
  // Kept in step with EXCLUIR, since QTD adds up this column. Unmarking one of two marked members
  // in a family of five takes QTD from 3 to 4.
  cdsMembros.FieldByName("CONTAR").SetAsInteger(removido ? 1 : 0);
  cdsMembros.Post();
  dbsQT_PAC_ACAMADOChange();
}

// Keeps at most one head in the list: choosing a member clears the mark of the others. Choosing
// the present head takes his mark off and leaves the family with none.
void TfrmDomicilio::sbMembros_RespClick() {
  if (!cdsMembros.Active() || cdsMembros.IsEmpty()) return;
  if (cdsMembros.FieldByName("ESUS_RESP_FAMILIA").AsString() != "N") {
    cdsMembros.Edit();
    cdsMembros.FieldByName("ESUS_RESP_FAMILIA").SetAsString("N");
    cdsMembros.Post();
    return;
  }
  // Remembered by value because the loop moves the cursor; the row is found again afterwards so
  // that the grid stays on the chosen member.
  const data::Variant escolhido = cdsMembros.FieldByName("NMATRICULA").Value();
  cdsMembros.DisableControls();
  for (cdsMembros.First(); !cdsMembros.Eof(); cdsMembros.Next()) {
    const bool este = cdsMembros.FieldByName("NMATRICULA").Value() == escolhido;
    const char* valor = este ? "S" : "N";
    // Rows that already hold the right value are not edited, so at most the old and the new head
    // are posted when the list had one head.
    if (cdsMembros.FieldByName("ESUS_RESP_FAMILIA").AsString() == valor) continue;
    cdsMembros.Edit();
    cdsMembros.FieldByName("ESUS_RESP_FAMILIA").SetAsString(valor);
    cdsMembros.Post();
  }
  cdsMembros.Locate("NMATRICULA", escolhido);
  cdsMembros.EnableControls();
}

// ---- Scales ----

void TfrmDomicilio::MostraFator() {
  // Shows the label of the stored crowding class. An index outside the list, as with no class
  // stored, gives "Indefinido".
  const int i = dbrFLG_DOM_PAC_COMODO->ItemIndex();
  const auto& itens = dbrFLG_DOM_PAC_COMODO->Items();
  lblFator->SetCaption(i >= 0 && i < static_cast<int>(itens.size()) ? itens[i] : "Indefinido");
}

void TfrmDomicilio::dbrFLG_DOM_PAC_COMODOChange() {
  MostraFator();
  GetSession().Synchronize();
}

// Recalculates the Coelho score after any change to what it depends on: quantities, sanitation,
// rooms or members. Outside an edit it refreshes the labels and leaves the record alone.
void TfrmDomicilio::dbsQT_PAC_ACAMADOChange() {
  data::TClientDataSet& cds = Registro();
  if (!cds.Active()) return;
  const bool edicao = EmEdicao(cds);
  // The crowding class first, so that this score counts it.
  if (edicao) {
    // Takes the total of members who stay, not the number of rows, so marking a member for removal
    // lowers the residents at once. A household with no open member list keeps the number it has.
    if (cdsMembros.Active()) cds.FieldByName("QT_HABITANTES").SetAsInteger(Inteiro(cdsMembros.FieldByName("QTD")));
    if (auto classe = ClasseComodo(Inteiro(cds.FieldByName("QT_HABITANTES")), Inteiro(cds.FieldByName("QT_COMODOS"))))
      if (cds.FieldByName("FLG_DOM_PAC_COMODO").AsString() != *classe)
        cds.FieldByName("FLG_DOM_PAC_COMODO").SetAsString(*classe);
    MostraFator();
  }
  // Built in the order of ItensCoelho, since ScoreCoelho gets bare numbers and can tell them apart
  // by position alone. Empty columns count as 0.
  std::vector<int> quantidades;
  for (const TItemCoelho& item : ItensCoelho()) quantidades.push_back(Inteiro(cds.FieldByName(item.coluna)));
  const int score = ScoreCoelho(quantidades, cds.FieldByName("FLG_DOM_SAN_RUIM").AsString() == "S",
                                Trim(cds.FieldByName("FLG_DOM_PAC_COMODO").AsString()));
  const TRisco risco = ClasseRisco(score);
  lblScore->SetCaption(std::to_string(score));
  lblRisco->SetCaption(risco.rotulo);
  // The risk is stored with the household, so it has to be worked out again before each save.
  if (edicao) cds.FieldByName("FLG_RISCO").SetAsString(risco.valor);
}

// Fills the labels of both scales from the loaded record and writes to no field, so it can run
// each time the user moves through the list.
void TfrmDomicilio::MostraEscalas() {
  data::TClientDataSet& cds = Registro();
  if (!cds.Active()) return;
  const bool edicao = EmEdicao(cds);
  std::vector<int> quantidades;
  for (const TItemCoelho& item : ItensCoelho()) quantidades.push_back(Inteiro(cds.FieldByName(item.coluna)));
  const int score = ScoreCoelho(quantidades, cds.FieldByName("FLG_DOM_SAN_RUIM").AsString() == "S",
                                Trim(cds.FieldByName("FLG_DOM_PAC_COMODO").AsString()));
  lblScore->SetCaption(std::to_string(score));
  lblRisco->SetCaption(ClasseRisco(score).rotulo);
  MostraFator();
  if (edicao && inserindo_) return;  // a new household starts "A Calcular"
  // No stored result is shown as score 0 and "Nenhuma", even if some questions have answers.
  if (cds.FieldByName("FLG_VULNERABILIDADE").IsNull()) {
    lblScoreEVFAM->SetCaption("0");
    lblRiscoEVFam->SetCaption("Nenhuma ");
    Contador = 0;
    return;
  }
  int sim = 0;
  for (const TPerguntaEVFam& p : PerguntasEVFam())
    if (cds.FieldByName(p.coluna).AsString() == "S") ++sim;
  Contador = sim;
  lblScoreEVFAM->SetCaption(std::to_string(sim));
  if (auto classe = ClasseVulnerabilidade(sim)) lblRiscoEVFam->SetCaption(classe->rotulo);
}

// Shows Contador and its class, and stores the class during an edit. When no class fits the count,
// the previous label and stored class stay.
void TfrmDomicilio::MostraVulnerabilidade() {
  lblScoreEVFAM->SetCaption(std::to_string(Contador));
  const std::optional<TVulnerabilidade> classe = ClasseVulnerabilidade(Contador);
  if (!classe) return;
  lblRiscoEVFam->SetCaption(classe->rotulo);
  data::TClientDataSet& cds = Registro();
  if (EmEdicao(cds)) cds.FieldByName("FLG_VULNERABILIDADE").SetAsString(classe->valor);
}

// Shared by all the question groups. It counts the answers afresh instead of adding or subtracting
// one, so changing an answer back and forth cannot make the score drift.
void TfrmDomicilio::dbrFLG_PAC_DIF_FINANCEIRAClick() {
  data::TClientDataSet& cds = Registro();
  if (!EmEdicao(cds) || Verificando) return;
  // The score is the number of "Sim" answers as they stand.
  int sim = 0;
  for (const TPerguntaEVFam& p : PerguntasEVFam())
    if (cds.FieldByName(p.coluna).AsString() == "S") ++sim;
  Contador = sim;
  MostraVulnerabilidade();
}

// Goes through the questions in order and stops at the first with no answer, which it reports by
// number. With "S", "N" and then a blank, the score is 1, the message names question 3 and the
// result is false. Unlike the click handler, it thus counts no answers beyond the gap.
bool TfrmDomicilio::CalculaVulnerabilidade() {
  // While this is set, dbrFLG_PAC_DIF_FINANCEIRAClick leaves at once and does not replace the
  // count being made here.
  Verificando = true;
  data::TClientDataSet& cds = Registro();
  int sim = 0;
  bool completo = true;
  int numero = 0;
  for (const TPerguntaEVFam& p : PerguntasEVFam()) {
    ++numero;
    const std::string resposta = cds.FieldByName(p.coluna).AsString();
    if (resposta == "S") {
      ++sim;
    } else if (resposta != "N") {
      MostraMensagem("Faltou responder à pergunta " + std::to_string(numero) + "!", 2);
      completo = false;
      break;
    }
  }
  Contador = sim;
  MostraVulnerabilidade();
  Verificando = false;
  return completo;
}

// Reports the first missing part of the address and opens the page where it is typed. The number
// just has to be filled in; it may be text.
bool TfrmDomicilio::ChecaEndereco() {
  for (auto [campo, mensagem] : {std::pair{"ENDERECO", "O endereço é obrigatório!"},
                                 std::pair{"NUMERO", "O número do endereço é obrigatório!"},
                                 std::pair{"CD_BAIRRO", "O bairro é obrigatório!"},
                                 std::pair{"CD_MUNICIPIO", "O município é obrigatório!"}}) {
    if (!Trim(Registro().FieldByName(campo).AsString()).empty()) continue;
    MostraMensagem(mensagem, 0);
    pgcCadastro->SetActivePage(tsFamilia);
    return false;
  }
  return true;
}

// Guards against a wrong code or list rewriting the address of many patients. Up to 19 members it
// answers true without asking; from 20 on the user must say yes. Members marked for removal do not
// count, and a closed list counts as 0.
bool TfrmDomicilio::ConfirmaQuantidade(const std::string& inicio, const std::string& separador) {
  const int qtd = cdsMembros.Active() ? Inteiro(cdsMembros.FieldByName("QTD")) : 0;
  if (qtd < 20) return true;
  const std::string texto = inicio + std::to_string(qtd) + " pacientes selecionados, " + separador +
                            "e esse número de membros parece ANORMAL para uma família. " +
                            (separador.empty() ? "" : separador) + "Confirma a atualização?";
  return MostraPergunta(texto, 3, 3, false) == web::mrYes;
}

// Fills the Coelho quantities from the members' own records. The family is saved first, because
// the counts are made in CADSOCIAL by family code and a member added on screen is not there under
// that code until then. The new quantities themselves stay in an open edit for the user to check
// and save.
void TfrmDomicilio::btnAtualizarClick() {
  data::TClientDataSet& cds = Registro();
  if (!cds.Active() || (cds.IsEmpty() && !EmEdicao(cds))) return;
  if (!ChecaEndereco()) return;
  if (!cdsMembros.Active() || cdsMembros.IsEmpty()) {
    MostraMensagem("Informe ao menos um membro da família!", 0);
    pgcCadastro->SetActivePage(tsMembros);
    return;
  }
  if (!EmEdicao(cds)) cds.Edit();
  cds.FieldByName("DT_ATUALIZACAO").SetAsDate(dm().Relogio().date);
  cds.Post();
  if (!ConfirmaQuantidade("Você está prestes a atualizar o endereço dos ", "\r")) return;
  if (!GravaFamilia(TGravacaoMembros::AtualizarQuantidades)) return;
  // Read before the search below, which loads the record again; the same code then serves all the
  // counts.
  const std::vector<std::string> codigo = CodigoDomicilio();
  edSegmento->SetText(codigo[0]);
  edArea->SetText(codigo[1]);
  edMicroArea->SetText(codigo[2]);
  edFamilia->SetText(codigo[3]);
  // The household is in the database from here on. Still flagged as new, it would be refused as a
  // duplicate by the next save.
  inserindo_ = false;
  btnPesquisaClick();
  if (!cds.Active() || cds.IsEmpty()) return;
  Tdm& d = dm();
  for (const TContagemRisco& c : ContagensRisco()) {
    // The condition is joined into the text because it comes from the fixed table of counts; the
    // family code goes in as parameters. The brackets keep an OR inside a condition from escaping
    // the limit to this family.
    std::string sql = std::string("SELECT COUNT(*) AS TOTAL FROM CADSOCIAL WHERE (") + c.condicao +
                      ") AND SEGMENTO = :SEGMENTO AND AREA = :AREA AND MICROAREA = :MICROAREA AND FAMILIA = :FAMILIA";
    std::vector<data::TParam> params = ParametrosCodigo(codigo);
    // The date is passed just to conditions that name it, so that parameters and text agree.
    if (std::string_view(c.condicao).find(":HOJE") != std::string_view::npos)
      params.push_back({"HOJE", data::Variant(d.Relogio().date)});
    d.AbreLeitor(d.cdsGet_Values, sql, std::move(params));
    const int total = d.cdsGet_Values.FieldByName("TOTAL").AsInteger();
    // The same reader serves every count, so it is closed before the next one opens it.
    Tdm::FechaLeitor(d.cdsGet_Values);
    if (!EmEdicao(cds)) cds.Edit();
    cds.FieldByName(c.coluna).SetAsInteger(total);
  }
  Estado(true);
  pnNavegar->SetVisible(false);
  for (web::DBEdit* e : {dbeSEGMENTO, dbeAREA, dbeMICROAREA, dbeFAMILIA}) e->SetEnabled(false);
  dbsQT_PAC_ACAMADOChange();
  pgcPrincipal->SetActivePage(tsVisualizar);
  pgcCadastro->SetActivePage(tsEscalas);
}

// ---- Save, relocation, delete ----

void TfrmDomicilio::GravaMembros(TGravacaoMembros variante) {
  // Writes the family's data into each member's patient record, one at a time, with the columns
  // chosen by ColunasRetorno for the kind of save and for whether the member is leaving. It must
  // run inside the transaction of GravaFamilia: a failure halfway throws, and the patients already
  // written are undone there.
  Tdm& d = dm();
  data::TClientDataSet& casa = Registro();
  // Read once, so all members get the same date even if the save runs past midnight.
  const Date hoje = d.Relogio().date;
  const int usuario = StrToIntSeguro(d.UniMainModule.US_CODIGO);
  cdsMembros.DisableControls();
  try {
    for (cdsMembros.First(); !cdsMembros.Eof(); cdsMembros.Next()) {
      dm().AbreConsulta(cdspaciente, TCadsocial::Classe().Get_SQL(kSGBD, 2),
           {{"NMATRICULA", cdsMembros.FieldByName("NMATRICULA").Value()}});
      // A listed patient with no record any more is passed over and does not stop the save of the
      // others.
      if (cdspaciente.IsEmpty()) {
        cdspaciente.Close();
        continue;
      }
      const bool removido = cdsMembros.FieldByName("EXCLUIR").AsString() == "S";
      cdspaciente.Edit();
      for (const TColunaRetorno& c : ColunasRetorno(variante, removido)) {
        data::TField& f = cdspaciente.FieldByName(c.coluna);
        switch (c.valor) {
          // The patient's column becomes a copy of the household's, blank included.
          case TValorRetorno::DoDomicilio: {
            const data::TField& origem = casa.FieldByName(c.origem);
            if (origem.IsNull()) f.Clear();
            else f.SetValue(origem.Value());
            break;
          }
          // A blank in the household leaves the patient's own value in place, unlike the case
          // above.
          case TValorRetorno::DoDomicilioSePreenchido:
            if (!Trim(casa.FieldByName(c.origem).AsString()).empty()) f.SetValue(casa.FieldByName(c.origem).Value());
            break;
          // Copies from another column of the same patient as it stands at this step. In the list
          // of columns it therefore has to come before any entry that overwrites its source.
          case TValorRetorno::CodigoAnterior: {
            const data::TField& origem = cdspaciente.FieldByName(c.origem);
            if (origem.IsNull()) f.Clear();
            else f.SetValue(origem.Value());
            break;
          }
          case TValorRetorno::Limpa: f.Clear(); break;
          case TValorRetorno::Situacao: f.SetAsString(c.texto); break;
          case TValorRetorno::Hoje: f.SetAsDate(hoje); break;
          case TValorRetorno::Marcador:
            f.SetAsString(MarcadorEndereco(casa.FieldByName("ENDERECO").AsString(), casa.FieldByName("NUMERO").AsString()));
            break;
          // Taken from the row in the member list, so what was marked on screen reaches the
          // patient's record.
          case TValorRetorno::DaLinha: f.SetValue(cdsMembros.FieldByName(c.origem).Value()); break;
          case TValorRetorno::Ativo: f.SetAsString("T"); break;
        }
      }
      // A user code that is not a positive number leaves the column with its earlier value.
      if (usuario > 0) cdspaciente.FieldByName("USUARIO_ALTEROU").SetAsInteger(usuario);
      if (d.cdsUA.Active() && !d.cdsUA.IsEmpty())
        cdspaciente.FieldByName("CD_UNIDADE_ALTEROU").SetValue(d.cdsUA.FieldByName("CD_UNIDADE").Value());
      cdspaciente.Post();
      // The refusal has been shown by then, so what is thrown carries no text; GravaFamilia
      // catches it without a second message.
      if (d.GravaDadosNaTransacao({&cdspaciente}) != 0) throw GravacaoRecusada{};
      cdspaciente.Close();
    }
  } catch (...) {
    // Controls were disabled before the loop and must be enabled on this way out too, or the grid
    // would stay frozen after a failed save. The exception goes on to GravaFamilia, which rolls
    // back.
    cdspaciente.Close();
    cdsMembros.EnableControls();
    throw;
  }
  cdsMembros.EnableControls();
}

// Saves household and members together or not at all, and returns whether it worked. The caller
// must have posted the household first, since what is sent is its list of pending changes.
bool TfrmDomicilio::GravaFamilia(TGravacaoMembros variante) {
  Tdm& d = dm();
  data::TClientDataSet& casa = Registro();
  // Taken before anything is written. A rollback undoes the database alone, so these copies are
  // what brings the two datasets back to match it and lets the user try again with his changes
  // intact.
  const data::TDataPacket casa_antes = casa.Data();
  const data::TDataPacket membros_antes = cdsMembros.Data();
  bool gravou = false;
  {
    data::TTransactionScope transacao(d.Conexao);
    try {
      // The household goes before its members. With no pending changes there is nothing to send,
      // and on a deletion it is left for after the members.
      if (variante != TGravacaoMembros::Excluir && casa.ChangeCount() > 0 &&
          d.GravaDadosNaTransacao({&casa}) != 0)
        throw GravacaoRecusada{};
      if (cdsMembros.Active()) GravaMembros(variante);
      if (variante == TGravacaoMembros::Excluir) {
        // Deleted after the members, because GravaMembros may still read the household's current
        // row, which Delete takes away.
        casa.Delete();
        if (d.GravaDadosNaTransacao({&casa}) != 0) throw GravacaoRecusada{};
      }
      // Comes last because the statement looks for the head among the patients just written.
      // CodigoDomicilio gives the new code after a relocation, the same one the household now has.
      if (variante == TGravacaoMembros::Salvar)
        d.Conexao.ExecuteDirect(kResponsavel, ParametrosCodigo(CodigoDomicilio()));
      transacao.Commit();
      gravou = true;
    } catch (const GravacaoRecusada&) {
    } catch (const data::EAbort&) {
      // A member's record rules refused him and showed why.
    } catch (const std::exception& e) {
      TrataErroAtualizacao(e.what(), d.Mensagens);
    }
    // Reached with gravou false after each of the caught failures, so none of them leaves part of
    // the family written.
    if (!gravou) transacao.Rollback();
  }
  if (!gravou) {
    casa.SetData(casa_antes);
    cdsMembros.SetData(membros_antes);
  }
  return gravou;
}

// Checks the code, the address and the members, writes the new code if the family is being
// relocated, then saves and searches for the family again. Each failed check returns before
// anything is sent to the database.
void TfrmDomicilio::btnSalvarClick() {
  data::TClientDataSet& cds = Registro();
  if (!cds.Active()) return;
  const std::vector<std::string> codigo = CodigoDomicilio();
  const char* const kObrigatorios[] = {"O segmento é obrigatório!", "A área é obrigatória!",
                                        "A microárea é obrigatória!", "A família é obrigatória!"};
  for (size_t i = 0; i < 4; ++i) {
    if (!codigo[i].empty()) continue;
    MostraMensagem(kObrigatorios[i], 0);
    return;
  }
  // Asked for new families alone, as an existing one would find itself.
  if (inserindo_ && ExisteDomicilio(codigo)) {
    MostraMensagem("Já existe uma família com o mesmo código!\rVerifique.", 0);
    return;
  }
  if (!ChecaEndereco()) return;
  // A family being relocated may have no members; otherwise at least one row is needed, even one
  // marked for removal.
  if (!remanejando_ && (!cdsMembros.Active() || cdsMembros.IsEmpty())) {
    MostraMensagem("Informe ao menos um membro da família!", 0);
    pgcCadastro->SetActivePage(tsMembros);
    return;
  }
  if (remanejando_) {
    const std::vector<std::string> novo = {Trim(edSegmentoNovo->Text()), Trim(edAreaNovo->Text()),
                                           Trim(edMicroAreaNovo->Text()), Trim(edFamiliaNovo->Text())};
    const char* const kNovos[] = {"Informe o novo segmento da família!", "Informe a nova área da família!",
                                  "Informe a nova microárea da família!", "Informe o novo código da família!"};
    for (size_t i = 0; i < 4; ++i) {
      if (!novo[i].empty()) continue;
      MostraMensagem(kNovos[i], 0);
      return;
    }
    // Also catches the case where the user has not touched the boxes, since btnRemanejarClick
    // fills them with the present code.
    if (novo == codigo) {
      MostraMensagem(
          "Os campos Segmento, Area, Microarea e Família de destino não podem ser iguais aos de origem!\rVerifique.",
          0);
      return;
    }
    // The target has to be free: two families under one code could no longer be told apart by
    // their members.
    if (ExisteDomicilio(novo)) {
      MostraMensagem("Já existe uma família com o mesmo código!\rVerifique.", 0);
      return;
    }
    if (!EmEdicao(cds)) cds.Edit();
    // Changes the household's own code in place, so the move is an update of the same row and not
    // a new household.
    for (size_t i = 0; i < 4; ++i) cds.FieldByName(kCodigo[i]).SetAsString(novo[i]);
  }
  if (!EmEdicao(cds)) cds.Edit();
  cds.FieldByName("DT_ATUALIZACAO").SetAsDate(dm().Relogio().date);
  // Runs before Post, so that the resident count, crowding class and risk saved are those of the
  // members as they now stand.
  dbsQT_PAC_ACAMADOChange();
  try {
    cds.Post();
  } catch (const data::EAbort&) {
    return;
  }
  if (!ConfirmaQuantidade("Você está prestes a atualizar o endereço desses ", "")) return;
  ShowMask("Aguarde ...");
  const bool gravou = GravaFamilia(TGravacaoMembros::Salvar);
  HideMask();
  if (!gravou) {
    // Back to editing, so that the restored data can be corrected and saved again.
    if (cds.Active() && !cds.IsEmpty()) cds.Edit();
    return;
  }
  // After a relocation this is the new code, and it goes into the search boxes so that the search
  // below finds the family where it now is.
  const std::vector<std::string> salvo = CodigoDomicilio();
  MostraMensagem("Alterações Salvas com sucesso!", 2);
  inserindo_ = false;
  Estado(false);
  if (remanejando_) VoltaDoRemanejamento();
  edSegmento->SetText(salvo[0]);
  edArea->SetText(salvo[1]);
  edMicroArea->SetText(salvo[2]);
  edFamilia->SetText(salvo[3]);
  // An address typed for an earlier search could filter out the family just saved.
  edEndereco->SetText("");
  btnPesquisaClick();
}

// Starts a relocation: the target boxes begin with the present code, so the user changes just the
// parts that differ. The move itself is made by btnSalvarClick, which remanejando_ tells to read
// these boxes.
void TfrmDomicilio::btnRemanejarClick() {
  data::TClientDataSet& cds = Registro();
  if (!cds.Active() || cds.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    if (!EmEdicao(cds)) cds.Edit();
    inserindo_ = false;
    remanejando_ = true;
    pgcPrincipal->SetActivePage(tsRemanejamento);
    const std::vector<std::string> codigo = CodigoDomicilio();
    edSegmentoNovo->SetText(codigo[0]);
    edAreaNovo->SetText(codigo[1]);
    edMicroAreaNovo->SetText(codigo[2]);
    edFamiliaNovo->SetText(codigo[3]);
    edSegmentoNovo->SetFocus();
    MostraAbas(true);
    pnNavegar->SetVisible(false);
    Estado(true);
  } catch (const std::exception&) {
    MostraMensagem("Impossivel alterar registro!", 0);
  }
}

// Deletes the household after up to two questions, the second for families of 20 or more members.
// The patients are not deleted: GravaMembros updates their records first.
void TfrmDomicilio::btnExcluirClick() {
  data::TClientDataSet& cds = Registro();
  if (!cds.Active() || cds.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  if (MostraPergunta("Deseja realmente excluir esta Família?\rO endereço dos integrantes também serão "
                     "apagados.\r\rConfirma ?",
                     3, 3, false) != web::mrYes)
    return;
  try {
    if (!ConfirmaQuantidade("Você está prestes a atualizar o endereço desses ", "")) return;
    if (GravaFamilia(TGravacaoMembros::Excluir)) btnPesquisaClick();
  } catch (const std::exception&) {
    MostraMensagem("Impossível excluir este registro!", 0);
  }
}

// ---- Print ----

bool TfrmDomicilio::Imprime() {
  // The report's list pipeline reads the data module's cdsLista, so the search result is copied
  // there first. In layout mode the copy is all that is needed and nothing is printed.
  Tdm& d = dm();
  d.cdsLista.Close();
  d.cdsLista.SetData(cdsLista.Data());
  if (Relatorio.ModoLayout) return true;
  // The layout is loaded for each print, before the report is generated from it.
  Relatorio.CarregaLayout();
  GerarImpressao("domicilio", Relatorio.Relatorio);
  return true;
}

// The manager gets a callback to supply data, and with an empty search result the callback does
// nothing. Both it and dono_ refer to this form, which has to stay alive meanwhile.
void TfrmDomicilio::btnLayoutClick() {
  Relatorio.AbreGerenciador(dono_, [this] {
    if (cdsLista.Active() && !cdsLista.IsEmpty()) Imprime();
  });
}

}  // namespace orv
