/*
 * Builds the session's lookup lists from one static table of definitions and keeps the datasets,
 * their data sources and the printout's report pipelines together. The constructor works in a
 * fixed order: datasets with their sources first, then the settings of single lists, then the
 * pipelines, which find their sources by name. Screens reach a list, source or pipeline through
 * the name lookups. dmLista() hands out the session's instance and ties it to the main data module
 * once the session has one; the destructor undoes that tie.
 */
#include "billing/u_dm_listas.h"

#include <stdexcept>

#include "platform/base/text.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"

namespace orv {

// The tables are joined with LEFT JOIN, so a sheet without a patient, doctor or insurer still
// gives its row, with nulls in those columns. CADMUN is joined twice, as MU for the unit and as MP
// for the patient, and the patient's columns end in _P to keep the names apart. The text ends in a
// space and has no WHERE, so a filter can be appended directly.
const char* const kSQLFichaAtendimento =
    "SELECT P.EMPRESA, P.PROFISSAO, P.EMPRESA_FONE, F.*, U.NOMEFANTASIA, U.CGC, U.GESTOR, U.DIR, U.CD_MUNICIPIO, "
    "MU.MUNICIPIO, MU.UF, P.NOME AS PACIENTE, P.DATANASCIMENTO, P.ENDERECO, P.NUMERO, P.NCARTAO, P.CD_BAIRRO, "
    "B.DESCRICAO AS BAIRRO, P.CD_MUNICIPIO AS CD_MUNICIPIO_P, MP.MUNICIPIO AS MUNICIPIO_P, MP.UF AS UF_P, P.CEP, "
    "P.RG, P.PAI, P.MAE, P.MICROAREA, P.FAMILIA, P.CD_RACA, R.RACA, P.USOMUN, P.SEXO, P.FONE, P.FONE2, "
    "P.CONV_CARTEIRA, P.CONV_CARTEIRA_VALIDADE, E.ESPECIFICACAO, E.CD_CBO, M.NOME AS MEDICO, M.TIPCODIGO, "
    "M.CNS AS CNS_MEDICO, M.CPF AS CPF_MEDICO, M.NUMEROCR AS CR_MEDICO, C.NOME AS CONVENIO "
    "FROM FICHAATENDIMENTO F "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE "
    "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = U.CD_MUNICIPIO "
    "LEFT JOIN TIPOFICHA T ON T.CD_TIPOFICHA = F.CD_TIPOFICHA "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = F.NMATRICULA "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = F.CD_ESPEC "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = F.CD_MEDICO "
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO "
    "LEFT JOIN CADMUN MP ON MP.CD_MUNICIPIO = P.CD_MUNICIPIO "
    "LEFT JOIN RACA R ON R.CD_RACA = P.CD_RACA "
    "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = F.CD_CONVENIO ";

// The table is built on the first call and then kept, so the returned reference stays valid. A
// name must start with "cds", because NomeFonte cuts three characters, and the index must be ""
// rather than null, because the constructor reads its first character.
const std::vector<DefinicaoLista>& ListasDoModulo() {
  // name, read-only, aggregates, index fields, data source
  // clang-format off
  static const std::vector<DefinicaoLista> listas = {
      {"cdsLisRaca", true, true, "", true},
      {"cdsLisEscol", true, true, "", true},
      {"cdsLisIdent", true, true, "TIPO", true},
      {"cdsLisPlano", false, false, "", true},
      {"cdsLisTipAnex", false, false, "", true},
      {"cdsLisSitInt", false, false, "", true},
      {"cdsLisAcao", false, false, "Codigo", true},
      {"cdsLisAcoTiss", false, false, "CD_TIPO_ACOMODACAO", true},
      {"cdsLisUnid", false, false, "CD_UNIDADE", true},
      {"cdsLisPerf", false, false, "", true},
      {"cdsLisTipLogr", false, false, "", true},
      {"cdsLisSitAlt", false, false, "", true},
      {"cdsLisUsu", false, false, "", true},
      {"cdsLisEsf", false, false, "", true},
      {"cdsLisNat", false, false, "", true},
      {"cdsLisOrig", false, false, "OR_DESCRI", true},
      {"cdsLisRes", false, false, "DE_TIPO_RESULTADO", true},
      {"cdsLisRes2", false, false, "DE_TIPO_RESULTADO", true},
      {"cdsInterna", false, false, "", true},
      {"cdsLisAbo", false, false, "DE_ABORH", true},
      {"cdsTabTiss", false, false, "", true},
      {"cdsPC", false, false, "", true},
      {"cdsPP", false, false, "", true},
      {"cdsPCL", false, false, "", true},
      {"cdsPSRV", false, false, "", true},
      {"cdsPOPM1", false, false, "", true},
      {"cdsPOPM2", false, false, "", true},
      {"cdsOPM_O", false, false, "", true},
      {"cdsOPM_P", false, false, "", true},
      {"cdsPR", false, false, "", true},
      {"cdsPM", false, false, "", true},
      {"cdsLisTip", false, false, "", true},
      {"cdsModelos", false, false, "", true},
      {"cdsLisEsp", true, true, "", true},
      {"cdsModFA", false, false, "DESCRICAO", true},
      {"cdsModFAP", false, false, "DESCRICAO", true},
      {"cdsLisConv", false, false, "", true},
      {"cdsLisCar", false, false, "", true},
      {"cdsLisAte", false, false, "", true},
      {"cdsLisFalta", false, true, "DE_MOTIVO_FALTA", true},
      {"cdsLisRis", true, true, "", true},
      {"cdsFicAte", false, false, "", true},
      {"cdsRecFic", false, false, "", true},
      {"cdsPreFic", false, false, "", true},
      {"cdsAteFic", false, false, "", true},
      {"cdsExaFic", false, false, "", true},
      {"cdsGuiaFic", false, false, "", true},
      {"cdsLMEFic", false, false, "", true},
      {"cdsLisFer", false, false, "", false},
      {"cdsLisAus", false, false, "", false},
      {"cdsModRec", false, false, "DESCRICAO", true},
      {"cdsLisCIAP", false, false, "DE_CIAP", true},
      {"cdsLisProd", false, false, "DISC1", true},
      {"cdsLisApl", false, false, "DE_APLICACAO", true},
      {"cdsLisServ", false, false, "DE_SERVICO", true},
      {"cdsLisDest", false, false, "LUGAR", true},
      {"cdsLisCBO", false, false, "DE_CBO", true},
      {"cdsLisAC", false, false, "NOME", true},
      {"cdsLisOri", true, false, "", true},
      {"cdsLisDente", true, false, "CD_DENTE", true},
      {"cdsLisDoc", false, false, "", true},
      {"cdsLisMov", false, false, "", true},
      {"cdsInter", false, false, "", true},
      {"cdsPRC", false, false, "", false},
      {"cdsLisVagEnc", false, false, "DE_ENCA_TIPO_VAGA", true},
      {"cdsLisProfUni", false, false, "", true},
  };
  // clang-format on
  return listas;
}

namespace {

// The constructor matches fonte by name against the module's data sources; a source without a
// dataset still gets a pipeline, though an empty one.
struct DefinicaoPipeline {
  const char* nome;
  const char* user_name;
  const char* fonte;
};
const DefinicaoPipeline kPipelines[] = {
    {"ppFicha", "FichaAtendimento", "dsFicAte"}, {"ppProcedimento", "Procedimentos", "dsProFic"},
    {"ppCID", "CIDs", "dsCidFic"},               {"ppReceita", "Receitas", "dsRecFic"},
    {"ppPrescricao", "Prescricoes", "dsPreFic"}, {"ppAtestado", "Atestados", "dsAteFic"},
    {"ppSADT", "SADTs", "dsExaFic"},             {"ppGuia", "Guias", "dsGuiaFic"},
    {"ppLME", "LMEs", "dsLMEFic"},
};

// "cdsLisRaca" gives "dsLisRaca": the first three characters are dropped unchecked.
std::string NomeFonte(const std::string& cds) { return "ds" + cds.substr(3); }

}  // namespace

TdmLista::TdmLista() : TDataModule("dmLista") {
  for (const DefinicaoLista& d : ListasDoModulo()) {
    auto cds = std::make_unique<data::TClientDataSet>(d.nome);
    cds->ReadOnly = d.somente_leitura;
    cds->SetAggregatesActive(d.agregados);
    if (*d.indice) cds->SetIndexFieldNames(d.indice);
    AddDataSet(*cds);
    // The source takes a plain pointer before ownership moves into listas_, since cds is null
    // after the move. The dataset's address does not change with the move, so this pointer and the
    // registration above stay valid.
    if (d.fonte) fontes_.push_back({NomeFonte(d.nome), cds.get()});
    listas_.push_back(std::move(cds));
  }
  // Settings of single lists.
  data::TClientDataSet& acao = Lista("cdsLisAcao");
  acao.IndexDefs = {{"DEFAULT_ORDER", "", 0, ""}, {"CHANGEINDEX", "", 0, ""}};
  data::TClientDataSet& perfis = Lista("cdsLisPerf");
  perfis.FieldDefs = {{"Unidade", data::FieldType::Integer}, {"RazaoSocial", data::FieldType::String, 80},
                      {"Permissao", data::FieldType::String, 1}};
  data::TClientDataSet& ausencias = Lista("cdsLisAus");
  ausencias.AddField("DATA", data::FieldType::String, 18);
  ausencias.AddField("MOTIVO", data::FieldType::String, 20);
  // Filters on this list compare text without regard to case.
  Lista("cdsLisServ").SetFilterOptions(data::foCaseInsensitive);
  Lista("cdsPRC").ProviderName = "dspPRC";
  // Opened with this text as it stands, the dataset would read the whole sheet table, so the
  // filter has to be added first.
  Lista("cdsFicAte").CommandText = kSQLFichaAtendimento;
  // The printout's two data sources without a dataset of this module.
  fontes_.push_back({"dsProFic", nullptr});
  fontes_.push_back({"dsCidFic", nullptr});

  for (const DefinicaoPipeline& p : kPipelines) {
    // This must come after the last push_back on fontes_: the pointer refers to an element of that
    // vector, and growth would leave it dangling.
    const TDataSource* fonte = FindDataSource(p.fonte);
    std::unique_ptr<report::DataPipeline> dados;
    // An unknown name gives a null pointer, while dsProFic and dsCidFic are found but show no
    // dataset; both cases take the branch below.
    if (fonte && fonte->DataSet) {
      // The pipeline refers to the list's dataset, which must outlive it; pipelines_ is declared
      // after listas_ and is therefore destroyed first.
      dados = std::make_unique<report::DataSetPipeline>(*fonte->DataSet);
    } else {
      dados = std::make_unique<report::MemoryPipeline>(std::vector<std::string>{});
    }
    pipelines_.push_back({p.nome, p.user_name, p.fonte, std::move(dados)});
  }
}

// dm_ is set when dmLista() registers the module, so an instance that was not registered has
// nothing to remove. The main module must still exist at this point.
TdmLista::~TdmLista() {
  if (dm_) dm_->RemoveModulo(*this);
}

// Turns a failed lookup into an exception, so a misspelt name in the constructor's settings stops
// construction instead of dereferencing null.
data::TClientDataSet& TdmLista::Lista(const std::string& nome) const {
  data::TClientDataSet* cds = FindDataSet(nome);
  if (!cds) throw std::out_of_range("dmLista: lista " + nome + " inexistente");
  return *cds;
}

// Case is ignored for ASCII letters: "DSFICATE" finds dsFicAte. A found source may still have a
// null DataSet, which the caller has to check.
const TDataSource* TdmLista::FindDataSource(const std::string& nome) const {
  for (const TDataSource& f : fontes_)
    if (UpperAscii(f.Name) == UpperAscii(nome)) return &f;
  return nullptr;
}

// Unlike FindDataSource this compares case exactly, so "cids" does not find "CIDs". The module
// keeps ownership of the pipeline.
report::DataPipeline* TdmLista::Pipeline(const std::string& user_name) const {
  for (const TPipelineLista& p : pipelines_)
    if (p.UserName == user_name) return p.Dados.get();
  return nullptr;
}

TdmLista& dmLista() {
  TdmLista& lista = web::Session::Current().Single<TdmLista>();
  // The list may be asked for before the session has its main module. Registration is then tried
  // again on later calls, and dm_ being set keeps it from happening twice.
  if (!lista.dm_ && SessaoAtual().dm) {
    lista.dm_ = SessaoAtual().dm.get();
    lista.dm_->RegistraModulo(lista);
  }
  return lista;
}

}  // namespace orv
