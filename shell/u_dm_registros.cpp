// The register providers of the main data module as one table, their key rules, and the field
// creation, defaults and posting rules of their client datasets.
#include <set>
#include <optional>
#include <stdexcept>

#include "model/u_classe_Recado.h"
#include "model/u_classe_Relatorio.h"
#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_anexos.h"
#include "model/u_classe_arquivos_android.h"
#include "model/u_classe_cadest_outros.h"
#include "model/u_classe_campo_customizado.h"
#include "model/u_classe_desenho_campo_customizado.h"
#include "model/u_classe_desfor.h"
#include "model/u_classe_medico_convenio.h"
#include "model/u_classe_nacionalidade.h"
#include "model/u_classe_prescricao_modelo.h"
#include "model/u_classe_prescricao_modelo_item.h"
#include "model/u_classe_questionario.h"
#include "model/u_classe_cadsocial_continuo.h"
#include "model/u_classe_documento_anexo.h"
#include "model/u_classe_tipo_anexo.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_cadmun.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_cadsocial_caduni.h"
#include "model/u_classe_cadsocial_obrigatorios.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_caduni_habilitacao.h"
#include "model/u_classe_caduni_ine.h"
#include "model/u_classe_caduni_psf.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_domicilio.h"
#include "model/u_classe_encaminhamento_pdf.h"
#include "model/u_classe_fotos.h"
#include "model/u_classe_medico_proced.h"
#include "model/u_classe_medico_proced_convenio.h"
#include "model/u_classe_notificacao.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_regiao.h"
#include "model/u_classe_ruas.h"
#include "model/u_classe_senhas_totem.h"
#include "model/u_classe_telefones_uteis.h"
#include "model/u_classe_tipologr.h"
#include "model/u_classe_usuario_certificado.h"
#include "model/u_classe_usuario_preferencia.h"
#include "model/u_classe_usuario_unidade.h"
#include "model/u_classe_usuarios.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_change_principal.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

using Tipo = RegraChave::Tipo;

// One register provider: its table, the class whose flags it takes (none: no flags), its
// connection, key rule, work after the row and the client dataset bound to it (if any).
struct ProvedorRegistro {
  // Identity of the row, rather than the table: CADSOCIAL, RECADO and UNIDADE_PROF_ESPEC appear
  // twice, under different providers. The key rules also look up parents by this name, so renaming
  // "dspPaciente", "dspAnexo" or "dspMPre" here means changing AplicaRegraChave too.
  const char* provider;
  const char* tabela;
  const TClasse_Base* classe;
  // Photos and attachment contents point to CnxFoto, the other rows to Conexao, so a parent and
  // its satellite may be written through different connections.
  data::TSQLConnection* conexao;
  // What AplicaRegraChave does to the key field of a row on its way to the table; the field name
  // in it must exist in the delta.
  RegraChave regra;
  TrabalhoApos apos;
  // Null where the provider is registered but no dataset of this module is bound to it; the
  // binding loop then stops after configuring the provider.
  data::TClientDataSet* cds;
};

// A numeric comparison: null is no number.
std::optional<int64_t> Numero(const data::Variant& v) {
  // An empty optional differs from 0, so a test such as `Numero(x) != 0` is true for null as well
  // as for 5. The key rules rely on this: only an explicit 0 asks for a key, and a null is left as
  // it came.
  if (v.IsNull() || v.IsUnassigned()) return std::nullopt;
  return v.AsInt64();
}

// A text field rewritten as its integer value with `digitos` digits; cleared when it is no number.
void FormataInteiro(data::TField& f, int digitos) {
  // Null stays null, so callers can test IsNull afterwards to learn both that nothing was given
  // and that the text given was no number.
  if (f.IsNull()) return;
  // With 4 digits "7" becomes "0007", while "7A" has no integer value and is cleared instead of
  // being refused.
  if (std::optional<int> n = TryStrToInt(f.AsString())) f.SetAsString(ComZeros(*n, digitos));
  else f.Clear();
}

// A text of blanks counts as missing, so it cannot pass a required field check that tests only for
// null.
bool EmBranco(const data::TField& f) { return f.IsNull() || IsBlank(f.AsString()); }

// Another professional's lotation in the same unit, area and micro-area.
const char* const kMicroareaOcupada =
    "SELECT * FROM UNIDADE_PROF_ESPEC WHERE CD_UNIDADE = :CD_UNIDADE AND AREA = :AREA AND MICROAREA = :MICROAREA "
    "AND CD_MEDICO <> :CD_MEDICO";
const char* const kAreasDaUnidade = "SELECT AREA FROM CADUNI_PSF WHERE CD_UNIDADE = :CD_UNIDADE";

using C = TChange_principal;
using E = RegraCampo::Evento;
constexpr auto kTexto = E::Texto;

// Builds a rule for a field's change event. The text handler stays null, and AplicaRegrasDeCampo
// picks the handler by the event, so the event and the filled slot must agree.
RegraCampo Muda(const char* ds, const char* campo, void (*h)(data::TField&)) {
  return {ds, campo, E::Alteracao, h, nullptr};
}
namespace dm_registros {
// Counterpart of Muda for rules that receive the typed text along with the field; here the change
// handler is the one left null.
RegraCampo Texto(const char* ds, const char* campo, void (*h)(data::TField&, const std::string&)) {
  return {ds, campo, kTexto, nullptr, h};
}
}  // namespace dm_registros

}  // namespace

// Built on the first call and then shared by each module instance. That works because rules name
// their dataset instead of pointing to it; a pointer would tie the table to the module that
// happened to build it. LigaRegrasDeCampo resolves the names for its own module.
const std::vector<RegraCampo>& Tdm::RegrasDeCampo() {
  static const std::vector<RegraCampo> kRegras = {
      Muda("cdsProfEspec", "CD_UNIDADE", &C::CD_UNIDADE_OnChange),
      Muda("cdsProfEspec", "CD_ESPEC", &C::CD_ESPEC_OnChange),
      Muda("cdsProfissional", "CARGO", &C::CARGO_OnChange),
      Muda("cdsProfUni", "CD_UNIDADE", &C::CD_UNIDADE_OnChange),
      Muda("cdsBairro", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange),
      Muda("cdsEntidade", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange),
      Muda("cdsEntidade", "CD_UNIDADE", &C::CD_UNIDADE_OnChange),
      Muda("cdsLogradouro", "CD_BAIRRO", &C::CD_BAIRRO_OnChange),
      Muda("cdsLogradouro", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange),
      Muda("cdsInstituicao", "CD_UNIDADE_ESTOQUE", &C::CD_UNIDADE_ESTOQUE_OnChange),
      Muda("cdsInstituicao", "CD_UNIDADE_INTERNA", &C::CD_UNIDADE_INTERNA_OnChange),
      Muda("cdsInstituicao", "ID_ENCA_STATUS", &C::ID_ENCA_STATUS_OnChange),
      Muda("cdsInstituicao", "ID_ENCA_STATUS_RESULTADO", &C::ID_STATUS_GUIA_RESULTADO_OnChange),
      Muda("cdsInstituicao", "ID_STATUS_GUIA_AGENDADA", &C::ID_STATUS_GUIA_AGENDADA_OnChange),
      Muda("cdsInstituicao", "ID_STATUS_GUIA_AGEND_EXC", &C::ID_STATUS_GUIA_AGEND_EXC_OnChange),
      Muda("cdsInstituicao", "ID_ENCA_STATUS_INICIAL", &C::ID_ENCA_STATUS_INICIAL_OnChange),
      Muda("cdsInstituicao", "CD_MEDICO_OVL_SADT", &C::CD_MEDICO_SADT_OnChange),
      Muda("cdsItMPre", "CADPRO", &C::CADPRO_MOnChange),
      Muda("cdsItMPre", "CD_SERVICO", &C::CD_SERVICO_MOnChange),
      Muda("cdsItMPre", "CD_APLICACAO", &C::CD_APLICACAO_MOnChange),
      Muda("cdsUnidade", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange),
      Muda("cdsUnidade", "CD_TIPOPREST", &C::CD_TIPOPREST_OnChange),
      Muda("cdsUnidade", "CD_TIPOUNI", &C::CD_TIPOUNI_OnChange),
      Muda("cdsUnidade", "CD_TURNO", &C::CD_TURNO_OnChange),
      Muda("cdsUnidade", "CD_UNIDADE_CADASTRO", &C::CD_UNIDADE_CADASTRO_OnChange),
      Muda("cdsUnidade", "CD_AUDITOR", &C::CD_AUDITOR_OnChange),
      Muda("cdsUsuario", "CD_MEDICO", &C::CD_MEDICO_OnChange),
      Muda("cdsUsuario", "CD_PROF", &C::CD_PROF_OnChange),
      Muda("cdsUsuario", "CD_RX_PROF", &C::CD_PROF_RX_OnChange),
      // The patient register and its satellites.
      Muda("cdsPaciente", "CEP", &C::CEP_OnChange),
      Muda("cdsPaciente", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange),
      Muda("cdsPaciente", "CD_BAIRRO", &C::CD_BAIRRO_OnChange),
      Muda("cdsPaciente", "CD_NACIONALIDADE", &C::CD_NACIONALIDADE_OnChange),
      Muda("cdsPaciente", "MUNNASCTO", &C::MUNNASCTO_OnChange),
      Muda("cdsPaciente", "CD_CONVENIO", &C::CD_CONVENIO_PAC_OnChange),
      Muda("cdsPaciente", "CD_PLANO", &C::CD_PLANO_OnChange),
      Muda("cdsPaciente", "CD_ETNIA", &C::CD_ETNIA_OnChange),
      Muda("cdsPaciente", "ESUS_CD_COMUNIT", &C::CD_COMUNIT_OnChange),
      Muda("cdsPaciente", "CD_UNIDADE_ORIGEM", &C::CD_UNIDADE_OnChange),
      Muda("cdsPaciente", "CD_CBO_PROFISSAO", &C::CD_CBO_PROFISSAO_OnChange),
      dm_registros::Texto("cdsPaciente", "FONE", &C::CorrigeTELEFONE),
      dm_registros::Texto("cdsPaciente", "FONE2", &C::CorrigeTELEFONE),
      dm_registros::Texto("cdsPaciente", "CELULAR", &C::CorrigeTELEFONE),
      Muda("cdsFlutuante", "CD_LOGRADOURO", &C::CD_LOGRADOURO_OnChange),
      Muda("cdsFlutuante", "CD_BAIRRO", &C::CD_BAIRRO_OnChange),
      Muda("cdsFlutuante", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange),
      Muda("cdsFlutuante", "CD_ETNIA", &C::CD_ETNIA_OnChange),
      Muda("cdsFlutuante", "CD_CONVENIO", &C::CD_CONVENIO_OnChange),
      Muda("cdsFlutuante", "CD_PLANO", &C::CD_PLANO_OnChange),
      dm_registros::Texto("cdsFlutuante", "FONE", &C::CorrigeTELEFONE),
      dm_registros::Texto("cdsFlutuante", "FONE2", &C::CorrigeTELEFONE),
      dm_registros::Texto("cdsFlutuante", "CELULAR", &C::CorrigeTELEFONE),
      Muda("cdsPacUso", "CADPRO", &C::CADPRO_PACUSO_OnChange),
      Muda("cdsPacUso", "CD_MEDICAMENTO", &C::CD_MEDICAMENTO_PACUSO_OnChange),
      Muda("cdsFamilia", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange),
      Muda("cdsFamilia", "CD_BAIRRO", &C::CD_BAIRRO_OnChange),
      dm_registros::Texto("cdsFamilia", "FONE", &C::CorrigeTELEFONE),
      dm_registros::Texto("cdsFamilia", "FONE2", &C::CorrigeTELEFONE),
  };
  return kRegras;
}

// Puts the handlers on the fields of one open dataset, matching the rules by dataset name. It
// assigns rather than chains, so a handler already on that event of the field is replaced, and of
// two rules for the same field and event the later one in the table would win.
void Tdm::AplicaRegrasDeCampo(data::TClientDataSet& d, const std::string& dataset) {
  for (const RegraCampo& r : RegrasDeCampo()) {
    if (r.dataset != dataset) continue;
    data::TField* f = d.FindField(r.campo);
    // A column that the opened dataset does not carry just loses its rule; opening does not fail
    // for it.
    if (!f) continue;
    if (r.evento == RegraCampo::Evento::Alteracao) f->OnChange = r.alteracao;
    else f->OnSetText = r.texto;
  }
}

// Wraps the AfterOpen of each dataset named in the table so that the rules are attached at every
// open. It finds datasets through DataSets(), so they must have been added before, and it must run
// once per module: a second run would wrap the handlers again.
void Tdm::LigaRegrasDeCampo() {
  // A set, because many rules share a dataset. Wrapping once per rule would chain dozens of
  // handlers on cdsPaciente, each of them attaching all its rules.
  std::set<std::string> nomes;
  for (const RegraCampo& r : RegrasDeCampo()) nomes.insert(r.dataset);
  for (const std::string& nome : nomes) {
    data::TClientDataSet* cds = nullptr;
    for (data::TClientDataSet* d : DataSets())
      if (d->Name == nome) cds = d;
    // A rule naming an unknown dataset stops the module from being built, so a misspelled name
    // shows at once instead of leaving a field silently without its rule.
    if (!cds) throw std::logic_error("regra de campo de um dataset que o módulo não tem: " + nome);
    // Attached after whatever else the dataset does when it opens (its fields are made by then).
    cds->AfterOpen = [nome, anterior = cds->AfterOpen](data::TClientDataSet& d) {
      // The earlier handler goes first because for some datasets, cdsFlutuante among them, it is
      // the one that adds the fields the rules are attached to.
      if (anterior) anterior(d);
      // The rules look values up and speak through the session; a module used outside one (its own
      // tests, tools) opens its registers without them.
      if (web::Session::CurrentOrNull()) AplicaRegrasDeCampo(d, nome);
    };
  }
}

// Builds the registers in stages: providers and their datasets from the table, then field
// creation, defaults and posting rules, then the two companion methods, and the field rules at the
// end. Most events are set by plain assignment, so a later stage that sets the same event of the
// same dataset replaces the earlier handler.
void Tdm::CriaRegistros() {
  const RegraChave nenhuma;
  // Local and not static, since the rows hold addresses of this module's own connections and
  // datasets. Parents stand before the rows that depend on their new keys; keep that order when
  // adding a register.
  const ProvedorRegistro kRegistros[] = {
      {"dspUnidade", "CADUNI", &TCaduni::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, &cdsUnidade},
      {"dspUniHab", "CADUNI_HABILITACAO", &TCaduni_habilitacao::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       nullptr},
      {"dspUniINE", "CADUNI_INE", &TCaduni_ine::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, nullptr},
      {"dspUniPSF", "CADUNI_PSF", &TCaduni_psf::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, &cdsUniPsf},
      {"dspUsuario", "USUARIOS", &TUsuario::Classe(), &Conexao, {Tipo::UsuarioNovo, "CODIGO"},
       TrabalhoApos::LimpaPermissoes, &cdsUsuario},
      {"dspUsuPerm", "PERMISSAO", &TPermissao::Classe(), &Conexao, {Tipo::UsuarioGuardado, "CODIGO"},
       TrabalhoApos::LimpaPermissoes, &cdsUsuPerm},
      {"dspUsuUnid", "USUARIO_UNIDADE", &TUsuario_Unidade::Classe(), &Conexao, {Tipo::UsuarioGuardado, "CODIGO"},
       TrabalhoApos::LimpaPermissoes, &cdsUsuUnid},
      {"dspUser_cert", "USUARIO_CERTIFICADO", &TUsuario_certificado::Classe(), &Conexao, nenhuma,
       TrabalhoApos::Nenhum, &cdsUser_Cert},
      // The neighbourhood's key is taken when its record is created.
      {"dspBairro", "REGIAO", &TRegiao::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, &cdsBairro},
      {"dspLogradouro", "RUAS", &TRuas::Classe(), &Conexao, {Tipo::GeraIDSeZero, "CD_LOGRADOURO"},
       TrabalhoApos::Nenhum, &cdsLogradouro},
      {"dspMunicipio", "CADMUN", &TCadmun::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, &cdsMunicipio},
      {"dspTipLogr", "TIPOLOGR", &TTipologr::Classe(), &Conexao, {Tipo::GeraID, "CD_TIPOLOGR"}, TrabalhoApos::Nenhum,
       &cdsTipLogr},
      {"dspProfissional", "CADMEDICO", &TCadmedico::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       &cdsProfissional},
      {"dspProfLota", "UNIDADE_PROF_ESPEC", &TUnidade_prof_espec::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       nullptr},
      {"dspProfEspec", "UNIDADE_PROF_ESPEC", &TUnidade_prof_espec::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       &cdsProfEspec},
      {"dspProfUni", "UNIDADE_PROF", &TUnidade_prof::Classe(), &Conexao, {Tipo::MedicoDoProfissional, "CD_MEDICO"},
       TrabalhoApos::Nenhum, &cdsProfUni},
      {"dspProfProc", "MEDICO_PROCED", &TMedico_proced::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, nullptr},
      {"dspProfProConv", "MEDICO_PROCED_CONVENIO", &TMedico_proced_convenio::Classe(), &Conexao,
       {Tipo::MedicoDoProfissional, "CD_MEDICO"}, TrabalhoApos::Nenhum, nullptr},
      {"dspInstituicao", "DADOSMUNICIPIOS", &TDadosMunicipios::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       &cdsInstituicao},
      {"dspEntidade", "TELEFONES_UTEIS", &TTelefones_uteis::Classe(), &Conexao, {Tipo::GeraID, "CONT"},
       TrabalhoApos::Nenhum, &cdsEntidade},
      {"dspRecEnv", "RECADO", &TRecado::Classe(), &Conexao, {Tipo::GeraID, "ID_RECADO"}, TrabalhoApos::Nenhum,
       &cdsRecEnv},
      {"dspRecRec", "RECADO", &TRecado::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, &cdsRecRec},
      {"dspNotifica", "NOTIFICACAO", &TNotificacao::Classe(), &Conexao, {Tipo::GeraIDSeZero, "CD_NOTIFICACAO"},
       TrabalhoApos::Nenhum, &cdsNotifica},
      {"dspRelatorio", "RELATORIO", &TRelatorio::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, &cdsRelatorio},
      {"dspPreferencia", "USUARIO_PREFERENCIA", &TUsuario_preferencia::Classe(), &Conexao, nenhuma,
       TrabalhoApos::Nenhum, &cdsPreferencia},
      {"dspEncPDF", "ENCAMINHAMENTO_PDF", &TEncaminhamento_pdf::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       &cdsEncPDF},
      {"dspAndroid", "ARQUIVOS_ANDROID", &TArquivos_android::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       &cdsAndroid},
      {"dspTiposSenhas", "SENHAS_TOTEM", &TSenhas_totem::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       &cdsTiposSenhas},
      {"dspChamadas", "CHAMADAS", nullptr, &Conexao, {Tipo::GeraID, "CD_CHAMADA"}, TrabalhoApos::Nenhum,
       &cdsChamadas},
      // The patient comes before its satellites in a save: they take its new number from its tag.
      {"dspPaciente", "CADSOCIAL", &TCadsocial::Classe(), &Conexao, {Tipo::Paciente, "NMATRICULA"},
       TrabalhoApos::Paciente, &cdsPaciente},
      {"dspFlutuante", "CADSOCIAL", &TCadsocial::Classe(), &Conexao, {Tipo::Flutuante, "NMATRICULA"},
       TrabalhoApos::Nenhum, &cdsFlutuante},
      {"dspPacUni", "CADSOCIAL_CADUNI", &TCadsocial_caduni::Classe(), &Conexao, {Tipo::DoPaciente, "NMATRICULA"},
       TrabalhoApos::Nenhum, &cdsPacUni},
      {"dspPacFot", "FOTOS", &TFotos::Classe(), &CnxFoto, {Tipo::DoPaciente, "NMATRICULA"}, TrabalhoApos::Nenhum,
       &cdsPacFot},
      {"dspPacUso", "CADSOCIAL_CONTINUO", &TCadsocial_continuo::Classe(), &Conexao, {Tipo::DoPaciente, "NMATRICULA"},
       TrabalhoApos::Nenhum, &cdsPacUso},
      {"dspFamilia", "DOMICILIO", &TDomicilio::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, &cdsFamilia},
      // The document comes before its content in a save: the content takes its new key from its tag.
      {"dspAnexo", "DOCUMENTO_ANEXO", &TDocumento_anexo::Classe(), &Conexao, {Tipo::GeraIDSeZeroOuMenos, "ID_ANEXO"},
       TrabalhoApos::Nenhum, &cdsAnexo},
      {"dspImagem", "ANEXOS", &TAnexos::Classe(), &CnxFoto, {Tipo::DoAnexo, "ID_ANEXO"}, TrabalhoApos::Nenhum,
       &cdsImagem},
      {"dspTipAnex", "TIPO_ANEXO", &TTipo_anexo::Classe(), &Conexao, {Tipo::GeraID, "ID_TIPO_ANEXO"},
       TrabalhoApos::Nenhum, &cdsTipAnex},
      {"dspOutMed", "CADEST_OUTROS", &TCadest_outros::Classe(), &Conexao, {Tipo::GeraID, "CD_MEDICAMENTO"},
       TrabalhoApos::Nenhum, &cdsOutMed},
      {"dspPacFields", "CADSOCIAL_OBRIGATORIOS", &TCadsocial_obrigatorios::Classe(), &Conexao, nenhuma,
       TrabalhoApos::Nenhum, &cdsPacFields},
      {"dspPais", "NACIONALIDADE", &TNacionalidade::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum, &cdsPais},
      {"dspProfConv", "MEDICO_CONVENIO", &TMedico_convenio::Classe(), &Conexao, nenhuma, TrabalhoApos::Nenhum,
       nullptr},
      {"dspFornecedor", "DESFOR", &TDesfor::Classe(), &Conexao, {Tipo::GeraIDSeZeroOuMenos, "CODIF"},
       TrabalhoApos::Nenhum, &cdsFornecedor},
      // The model comes before its items in a save: the items take its new key from its tag.
      {"dspMPre", "PRESCRICAO_MODELO", &TPrescricao_modelo::Classe(), &Conexao,
       {Tipo::GeraIDSeZero, "CD_PRESCRICAO_MODELO"}, TrabalhoApos::Nenhum, &cdsMPre},
      {"dspItMPre", "PRESCRICAO_MODELO_ITEM", &TPrescricao_modelo_item::Classe(), &Conexao,
       {Tipo::DoModelo, "CD_PRESCRICAO_MODELO"}, TrabalhoApos::Nenhum, &cdsItMPre},
      {"dspQuest", "QUESTIONARIO", &TQuestionario::Classe(), &Conexao, {Tipo::Questionario, "CD_QUESTIONARIO"},
       TrabalhoApos::Nenhum, &cdsQuest},
      {"dspCampo", "CAMPO_CUSTOMIZADO", &TCampo_customizado::Classe(), &Conexao, {Tipo::GeraID, "ID_CAMPO"},
       TrabalhoApos::CampoCustomizado, &cdsCampo},
      {"dspDesenho", "DESENHO_CAMPO_CUSTOMIZADO", &TDesenho_campo_customizado::Classe(), &Conexao, nenhuma,
       TrabalhoApos::Nenhum, &cdsDesenho},
  };
  for (const ProvedorRegistro& r : kRegistros) {
    // The dataset below keeps the address of this provider, so AddProvider must hand out an object
    // that does not move when further providers are added.
    data::TSQLProvider& p = AddProvider(r.provider, r.conexao);
    ConfiguraProvider(p, r.classe, r.tabela, r.regra, true, r.apos);
    // Rows without a dataset, such as dspUniINE, are complete at this point.
    if (!r.cds) continue;
    r.cds->ProviderName = r.provider;
    r.cds->Provider = &p;
    // Makes the dataset visible in DataSets(), where LigaRegrasDeCampo looks for the names its
    // rules use.
    AddDataSet(*r.cds);
  }
  // These two have no row in the table, so they are registered by hand and get no provider here.
  AddDataSet(cdsLayout);
  AddDataSet(cdsValidaPSF);

  // The user code kept for the rights and units of a new user lasts for the save that made it.
  for (auto* fim : {&Conexao.AfterCommit, &Conexao.AfterRollback, &Conexao.AfterUnclearCommit}) {
    *fim = [this, anterior = *fim](data::TSQLConnection& c) {
      // Reset on all three ways a transaction can end. If the code 57 of a new user stayed in the
      // tag, a rights row of user 0 in a later save would be given to user 57, because the tag is
      // consulted before the current user row.
      cdsUsuario.Tag = 0;
      if (anterior) anterior(c);
    };
  }

  // Fields from a class before or after the dataset opens, with its presentation when asked.
  auto campos = [](data::TClientDataSet& cds, const TClasse_Base& classe, bool antes, bool propriedades) {
    (antes ? cds.BeforeOpen : cds.AfterOpen) = [&classe, propriedades](data::TClientDataSet& d) {
      // Creates the fields first, since the presentation set next is applied to them. The handler
      // replaces whatever was on the chosen event, and it keeps a reference to the class object,
      // which must therefore outlive the dataset.
      TClasse_Base::AddFields(d);
      if (propriedades) classe.SetFieldsProperties(d);
    };
  };
  campos(cdsPreferencia, TUsuario_preferencia::Classe(), false, false);
  campos(cdsProfEspec, TUnidade_prof_espec::Classe(), true, false);
  campos(cdsProfUni, TUnidade_prof::Classe(), true, false);
  campos(cdsRecEnv, TRecado::Classe(), false, false);
  campos(cdsRecRec, TRecado::Classe(), false, false);
  campos(cdsAndroid, TArquivos_android::Classe(), true, true);
  campos(cdsEncPDF, TEncaminhamento_pdf::Classe(), true, true);
  campos(cdsInstituicao, TDadosMunicipios::Classe(), true, true);
  campos(cdsLayout, TRelatorio::Classe(), true, true);
  campos(cdsUniPsf, TCaduni_psf::Classe(), true, true);
  campos(cdsUser_Cert, TUsuario_certificado::Classe(), true, true);
  // Fields are made in AfterOpen here, the same event the field rules use. LigaRegrasDeCampo
  // chains its work behind the handler in place, so AddFields has already run when the rules look
  // for CD_LOGRADOURO or FONE.
  campos(cdsFlutuante, TCadsocial::Classe(), false, false);
  campos(cdsFamilia, TDomicilio::Classe(), true, true);
  campos(cdsPacFields, TCadsocial_obrigatorios::Classe(), true, true);
  campos(cdsPacUso, TCadsocial_continuo::Classe(), false, false);
  campos(cdsAnexo, TDocumento_anexo::Classe(), true, true);
  campos(cdsImagem, TAnexos::Classe(), true, true);
  // Filled by the shared reader, it loses its provider name; it is saved through its own provider.
  cdsUser_Cert.AfterOpen = [this](data::TClientDataSet& d) {
    // A provider name still in place means an ordinary open, and the binding made from the table
    // is kept. Fields for this dataset are made in BeforeOpen, so taking AfterOpen here does not
    // displace them.
    if (!d.ProviderName.empty()) return;
    d.ProviderName = "dspUser_cert";
    // Name and pointer are restored together, as they were set when the register was bound.
    d.Provider = FindProvider(d.ProviderName);
  };
  cdsRelatorio.SetIndexFieldNames("NOME");
  cdsRelatorio.AfterOpen = [](data::TClientDataSet& d) { d.SetIndexFieldNames("DESCRICAO"); };
  // The parts are compared from left to right. As text, "10" would sort before "9"; the zeros
  // added in BeforePost below give "0009" and "0010", which sort as numbers do.
  cdsValidaPSF.SetIndexFieldNames("CD_UNIDADE;SEGMENTO;AREA");

  // Defaults of new records.
  auto zero = [](data::TClientDataSet& cds, const char* campo) {
    // Zero stands for a key not yet given; the provider's rule swaps it for a generated number
    // when the row is inserted. The lambda keeps only the pointer to the field name, so pass a
    // string literal. It also takes the whole OnNewRecord event: a dataset that needs more
    // defaults must set its own handler.
    cds.OnNewRecord = [campo](data::TClientDataSet& d) { d.FieldByName(campo).SetAsInteger(0); };
  };
  zero(cdsTipLogr, "CD_TIPOLOGR");
  zero(cdsChamadas, "CD_CHAMADA");
  zero(cdsEntidade, "CONT");
  // Here the zero is essential and not just a placeholder: the rule of this provider is
  // GeraIDSeZero, which generates a number for 0 but leaves a null key as it is.
  zero(cdsLogradouro, "CD_LOGRADOURO");
  zero(cdsTipAnex, "ID_TIPO_ANEXO");
  zero(cdsOutMed, "CD_MEDICAMENTO");
  cdsInstituicao.OnNewRecord = [](data::TClientDataSet& d) { d.FieldByName("CONT").SetAsInteger(1); };
  cdsProfissional.OnNewRecord = [](data::TClientDataSet& d) { d.FieldByName("FLG_ATIVO").SetAsString("T"); };
  // Rows created under an open professional belong to that professional. For cdsProfUni the
  // MedicoDoProfissional rule writes the code once more at insertion, so it follows the
  // professional as it stands at the save.
  for (data::TClientDataSet* cds : {&cdsProfEspec, &cdsProfUni}) {
    cds->OnNewRecord = [this](data::TClientDataSet& d) {
      if (cdsProfissional.Active())
        d.FieldByName("CD_MEDICO").SetAsString(cdsProfissional.FieldByName("CD_MEDICO").AsString());
    };
  }
  cdsRecEnv.OnNewRecord = [](data::TClientDataSet& d) {
    // Replaced at insertion by the GeraID rule of dspRecEnv.
    d.FieldByName("ID_RECADO").SetAsInteger(0);
    for (const char* f : {"FLG_LIDO", "FLG_EXCLUIDO_ORIGEM", "FLG_EXCLUIDO_DESTINO"}) d.FieldByName(f).SetAsString("N");
    // The clock is read once for both fields. Two readings around midnight could pair one day's
    // date with the other day's time.
    const DateTime agora = DateTime::Now();
    d.FieldByName("DATA").SetAsDate(agora.date);
    d.FieldByName("HORA").SetValue(data::Variant(agora.time));
  };
  // The number is taken (and consumed) when the record is created; a generator failure adds no record.
  cdsBairro.OnNewRecord = [this](data::TClientDataSet& d) {
    // Since the number is drawn now and not at the save, cancelling the new record leaves a gap in
    // the sequence.
    const int numero = GeraID("REGIAO");
    // The code is text of five digits: number 42 is stored as "00042".
    d.FieldByName("CD_BAIRRO").SetAsString(ComZeros(numero, 5));
  };
  cdsNotifica.OnNewRecord = [this](data::TClientDataSet& d) {
    const int numero = GeraID("NOTIFICACAO");
    // Being non-zero, this key passes the GeraIDSeZero rule of dspNotifica untouched, so no second
    // number is drawn at the save. The rule still serves rows that arrive with 0.
    d.FieldByName("CD_NOTIFICACAO").SetAsInteger(numero);
  };
  cdsUser_Cert.OnNewRecord = [this](data::TClientDataSet& d) {
    d.FieldByName("CD_USUARIO").SetValue(cdsUsuario.FieldByName("CODIGO").Value());
  };
  cdsUsuario.OnNewRecord = [](data::TClientDataSet& d) {
    // The user gets its real code at insertion. Until then rights and units created with it carry
    // 0 as well, which is how the UsuarioGuardado rule recognises them.
    d.FieldByName("CODIGO").SetAsInteger(0);
    // The working hours, where the register has them.
    for (const char* f : {"HORA_DE", "HORA_ATE"})
      if (data::TField* hora = d.FindField(f)) hora->Clear();
  };
  cdsValidaPSF.OnNewRecord = [this](data::TClientDataSet& d) {
    if (cdsUA.Active()) d.FieldByName("CD_UNIDADE").SetValue(cdsUA.FieldByName("CD_UNIDADE").Value());
  };

  // Posting rules.
  cdsProfEspec.BeforePost = [this](data::TClientDataSet& d) { cdsProfEspecBeforePost(d); };
  cdsValidaPSF.BeforePost = [](data::TClientDataSet& d) {
    // Segment 3 is stored as "03" and area 12 as "0012".
    for (auto [campo, digitos] : {std::pair{"SEGMENTO", 2}, std::pair{"AREA", 4}}) {
      data::TField& f = d.FieldByName(campo);
      std::optional<int> n = TryStrToInt(f.AsString());
      // Unlike FormataInteiro, which clears such a text, this refuses the post: both fields are
      // part of the index and have to hold a number.
      if (!n)
        throw data::EDatabaseError("'" + f.AsString() + "' não é um número válido para o campo " + campo + "!");
      f.SetAsString(ComZeros(*n, digitos));
    }
  };
  CriaPacientes();
  CriaOutrosRegistros();
  // Has to stay last. It wraps the AfterOpen handlers as it finds them, and CriaOutrosRegistros,
  // for one, assigns a new AfterOpen to cdsItMPre, which also has field rules; assigned after the
  // wrapping, it would discard them.
  LigaRegrasDeCampo();
}

// Second stage of CriaRegistros, for custom fields, suppliers, prescription models and
// questionnaires. It relies on their datasets being bound already and on the field rules being
// attached afterwards.
void Tdm::CriaOutrosRegistros() {
  auto campos = [](data::TClientDataSet& cds, const TClasse_Base& classe) {
    // Uses BeforeOpen for every dataset given to it, which leaves AfterOpen free for the item
    // numbering of cdsItMPre below.
    cds.BeforeOpen = [&classe](data::TClientDataSet& d) {
      TClasse_Base::AddFields(d);
      classe.SetFieldsProperties(d);
    };
  };
  campos(cdsCampo, TCampo_customizado::Classe());
  campos(cdsDesenho, TDesenho_campo_customizado::Classe());
  campos(cdsMPre, TPrescricao_modelo::Classe());
  campos(cdsItMPre, TPrescricao_modelo_item::Classe());
  // Fields with the same FLAG_ORDEM fall back to ID_CAMPO, so their relative order is fixed.
  cdsCampo.SetIndexFieldNames("FLAG_ORDEM;ID_CAMPO");

  auto zero = [](data::TClientDataSet& cds, const char* campo) {
    cds.OnNewRecord = [campo](data::TClientDataSet& d) { d.FieldByName(campo).SetAsInteger(0); };
  };
  zero(cdsCampo, "ID_CAMPO");
  // The supplier rule also replaces negative codes, but not null ones, so a new record needs this
  // starting value.
  zero(cdsFornecedor, "CODIF");
  zero(cdsMPre, "CD_PRESCRICAO_MODELO");

  // Tag 99: the form gives the questionnaires their keys; any other tag is cleared on each open.
  cdsQuest.AfterOpen = [](data::TClientDataSet& d) {
    // The tag is a switch set from outside; clearing other values keeps a leftover number from
    // being carried from one open to the next. The switch is read again in OnNewRecord and in the
    // Questionario rule, and the three tests have to use the same value.
    if (d.Tag != 99) d.Tag = 0;
  };
  cdsQuest.OnNewRecord = [](data::TClientDataSet& d) {
    // With the tag at 99 the key is left empty for the form; otherwise it starts at 0 and is
    // generated at insertion.
    if (d.Tag != 99) d.FieldByName("CD_QUESTIONARIO").SetAsInteger(0);
  };

  // The items of a model are numbered from the highest in use, kept in the tag; cancelling or deleting
  // the last one frees its number.
  cdsItMPre.AfterOpen = [](data::TClientDataSet& d) {
    // With no items the tag stays 0, so the first item of a new model is number 1.
    d.Tag = 0;
    if (d.IsEmpty()) return;
    // Keeps bound controls from following the jump to the last row and back.
    d.DisableControls();
    d.Last();
    // The last row has the highest number only if the rows come ordered by CD_PRESCRICAO_ITEM.
    // Whatever opens this dataset must keep that order, or new items could repeat a number in use.
    d.Tag = d.FieldByName("CD_PRESCRICAO_ITEM").AsInteger();
    d.First();
    d.EnableControls();
  };
  cdsItMPre.OnNewRecord = [this](data::TClientDataSet& d) {
    // For a model not yet saved this copies 0, and the DoModelo rule puts the generated key in its
    // place when the item is inserted.
    if (cdsMPre.Active())
      d.FieldByName("CD_PRESCRICAO_MODELO").SetValue(cdsMPre.FieldByName("CD_PRESCRICAO_MODELO").Value());
    // Incremented before use, so the tag equals the number just given: with 5 as the highest item,
    // the new one is 6 and the tag becomes 6.
    d.FieldByName("CD_PRESCRICAO_ITEM").SetAsInteger(++d.Tag);
  };
  auto libera = [](data::TClientDataSet& d) {
    // Only the highest number can be given back. With the tag at 5, deleting item 5 takes it to 4
    // and the next item is 5 again, while deleting item 3 leaves the tag alone and a gap in the
    // numbering.
    if (!d.FieldByName("CD_PRESCRICAO_ITEM").IsNull() && d.FieldByName("CD_PRESCRICAO_ITEM").AsInteger() == d.Tag)
      --d.Tag;
  };
  cdsItMPre.BeforeCancel = libera;
  cdsItMPre.BeforeDelete = libera;
}

// Settles the key of one row of the delta according to its provider's rule, before the row is
// written. A parent rule leaves the generated number in a tag and the satellite rules read it from
// there, so the parent's row must be handled first within the same save. Rules that cannot find
// their parent throw instead of writing a row with key 0.
void Tdm::AplicaRegraChave(const RegraChave& regra, const std::string& tabela, data::TSQLProvider& provider,
                           data::TDeltaRecord& delta, data::UpdateKind kind) {
  const bool inclusao = kind == data::UpdateKind::Insert;
  // Draws the next number of the table, writes it into the row and leaves it in the provider's
  // tag. DoAnexo and DoModelo read the tags of dspAnexo and dspMPre this way.
  auto gera = [&](data::TDeltaField& chave) {
    chave.SetNewValue(data::Variant(static_cast<int64_t>(GeraID(tabela))));
    provider.Tag = static_cast<int>(chave.NewValue.AsInt64());
  };
  switch (regra.tipo) {
    case Tipo::Nenhuma: return;
    case Tipo::GeraID:
      // The number replaces whatever the inserted row carried, unlike the two rules below, which
      // respect a key already chosen.
      if (inclusao) gera(delta.FieldByName(regra.campo));
      return;
    case Tipo::GeraIDSeZero:
    case Tipo::GeraIDSeZeroOuMenos: {
      if (!inclusao) return;
      data::TDeltaField& chave = delta.FieldByName(regra.campo);
      std::optional<int64_t> n = Numero(chave.Value());
      // Key 15 is kept and 0 is replaced under both rules. A key of -3 is replaced only under
      // GeraIDSeZeroOuMenos; GeraIDSeZero stores it as it is. Null is kept by both.
      if (n && (*n == 0 || (regra.tipo == Tipo::GeraIDSeZeroOuMenos && *n < 0))) gera(chave);
      return;
    }
    case Tipo::UsuarioNovo:
      if (!inclusao) {
        // Changing or deleting an existing user is not a new user. With the tag at 0 the rights
        // and units of the save fall back on the code of the current user row.
        cdsUsuario.Tag = 0;
        return;
      }
      gera(delta.FieldByName(regra.campo));
      // Copied to the dataset's tag because that is where UsuarioGuardado looks and what the
      // transaction handlers reset.
      cdsUsuario.Tag = provider.Tag;
      return;
    case Tipo::UsuarioGuardado: {
      // The row's own user decides; a row of user 0 belongs to the user saved with it.
      data::TDeltaField& codigo = delta.FieldByName(regra.campo);
      // Made for every kind of update, not just insertions. A row with code 12 stays with user 12
      // whichever user is on screen; null also passes unchanged.
      if (Numero(codigo.Value()) != 0) return;
      int64_t usuario = cdsUsuario.Tag;
      // The user created in this save has precedence, as its dataset row may still show 0. Only
      // when there is none does the user row under the cursor decide.
      if (usuario == 0 && cdsUsuario.Active() && !cdsUsuario.IsEmpty())
        usuario = Numero(cdsUsuario.FieldByName("CODIGO").Value()).value_or(0);
      if (usuario == 0)
        throw data::EDatabaseError("Não foi possível identificar o usuário do registro de " + tabela +
                                   "! Grave o usuário junto com as suas permissões e unidades.");
      codigo.SetNewValue(data::Variant(usuario));
      return;
    }
    case Tipo::MedicoDoProfissional:
      // Overwrites the code on each inserted row, even one already filled. With the professional's
      // dataset closed, the row keeps what it brought.
      if (inclusao && cdsProfissional.Active())
        delta.FieldByName(regra.campo).SetNewValue(data::Variant(cdsProfissional.FieldByName("CD_MEDICO").AsString()));
      return;
    case Tipo::Paciente: ChavePaciente(provider, delta, kind); return;
    case Tipo::Flutuante: ChaveFlutuante(delta, kind); return;
    case Tipo::DoPaciente: {
      if (!inclusao) return;
      data::TDeltaField& chave = delta.FieldByName(regra.campo);
      // A row added to an existing patient already names it, say 345, and needs no patient in the
      // same save. Only 0 waits for the number left by the patient's own rule.
      if (Numero(chave.Value()) != 0) return;
      // The tag holds only a patient of this save: a row without one would join another patient.
      const data::TSQLProvider* paciente = FindProvider("dspPaciente");
      if (!paciente || paciente->Tag <= 0)
        throw data::EDatabaseError("O registro de " + tabela + " precisa ser gravado junto com o seu paciente!");
      chave.SetNewValue(data::Variant(static_cast<int64_t>(paciente->Tag)));
      return;
    }
    case Tipo::DoAnexo: {
      if (!inclusao) return;
      data::TDeltaField& chave = delta.FieldByName(regra.campo);
      std::optional<int64_t> n = Numero(chave.Value());
      // Zero and negative keys are both provisional, matching the GeraIDSeZeroOuMenos rule of the
      // document itself; a positive key names a document already stored.
      if (!n || *n > 0) return;
      // The tag holds only a document of this save: a content without one would name a stranger's key.
      const data::TSQLProvider* anexo = FindProvider("dspAnexo");
      if (!anexo || anexo->Tag <= 0)
        throw data::EDatabaseError("O conteúdo do anexo precisa ser gravado junto com o seu documento!");
      chave.SetNewValue(data::Variant(static_cast<int64_t>(anexo->Tag)));
      return;
    }
    case Tipo::DoModelo: {
      if (!inclusao) return;
      data::TDeltaField& chave = delta.FieldByName(regra.campo);
      // Items of a stored model carry its key and pass. Only 0 is replaced, the same value that
      // makes the model's own rule generate a key.
      if (Numero(chave.Value()) != 0) return;
      const data::TSQLProvider* modelo = FindProvider("dspMPre");
      if (!modelo || modelo->Tag <= 0)
        throw data::EDatabaseError("Os itens do modelo de prescrição precisam ser gravados junto com o seu modelo!");
      chave.SetNewValue(data::Variant(static_cast<int64_t>(modelo->Tag)));
      return;
    }
    case Tipo::Questionario:
      // Tag 99: the form gives the questionnaire its key.
      if (inclusao && cdsQuest.Tag != 99) gera(delta.FieldByName(regra.campo));
      return;
  }
}

// Checks and normalises a professional's lotation before it is posted. Unit and specialty are
// always required; the area becomes required, and the place is checked against other
// professionals, only when a micro-area is given. The fields are padded before they are looked up,
// so the query compares them in the form in which this method stores them.
void Tdm::cdsProfEspecBeforePost(data::TClientDataSet& cds) {
  auto recusa = [&](const std::string& mensagem) {
    // The message has to be delivered here because the abort that follows is silent. Without a
    // Mensagens handler the post is still refused, only without a text.
    if (Mensagens) Mensagens(mensagem, TipoMensagem::Informacao);
    // Professional and lotation are both put back in edit state so the user can correct the entry
    // and save again.
    if (cdsProfissional.Active()) cdsProfissional.Edit();
    cds.Edit();
    // Throws, so recusa never returns to its caller. The checks below depend on that and have no
    // return of their own after calling it.
    data::Abort();
  };
  // The rows of `sql` read through the shared reader, `ler` called on each.
  auto consulta = [&](const char* sql, std::vector<data::TParam> params, const std::function<void()>& ler) {
    // The reader is shared by the module and may still be open from another use; it is closed
    // before its text and parameters change. For the same reason `ler` should copy what it needs
    // and must not call consulta again, which would close the rows being walked.
    cdsGet_Data.Close();
    cdsGet_Data.CommandText = sql;
    cdsGet_Data.Params = std::move(params);
    cdsGet_Data.Open();
    for (cdsGet_Data.First(); !cdsGet_Data.Eof(); cdsGet_Data.Next()) ler();
    cdsGet_Data.Close();
    // Leaves no parameters of this query behind for the next user of the reader.
    cdsGet_Data.Params.clear();
  };

  if (EmBranco(cds.FieldByName("CD_UNIDADE"))) recusa("É obrigatório informar uma unidade!");
  if (EmBranco(cds.FieldByName("CD_ESPEC"))) recusa("É obrigatório informar uma especialidade!");
  // "12345" is stored as "0000012345"; a text that is no number is cleared, since this field is
  // optional.
  FormataInteiro(cds.FieldByName("INE"), 10);
  data::TField& area = cds.FieldByName("AREA");
  FormataInteiro(area, 4);
  data::TField& microarea = cds.FieldByName("MICROAREA");
  // "FA" is the one value kept as text. Otherwise "7" becomes "07", and a text that is no number
  // is cleared and from here on counts as no micro-area.
  if (!microarea.IsNull() && microarea.AsString() != "FA") FormataInteiro(microarea, 2);
  // Without a micro-area there is no place to dispute, so an empty area is accepted and neither
  // query runs.
  if (microarea.IsNull()) return;

  const data::Variant unidade = cds.FieldByName("CD_UNIDADE").Value();
  if (area.IsNull()) {
    // The unit's area, when it has exactly one family-health row.
    std::vector<data::Variant> areas;
    consulta(kAreasDaUnidade, {{"CD_UNIDADE", unidade}},
             [&] { areas.push_back(cdsGet_Data.FieldByName("AREA").Value()); });
    // With no row, or with two or more, the choice is not obvious: the area stays null and the
    // next check asks the user for it. Rows are counted, not distinct areas.
    if (areas.size() == 1) area.SetValue(areas.front());
  }
  if (area.IsNull()) recusa("É obrigatório informar a Área quando informada a Microárea!");
  // A non-zero tag on the dataset skips only the search for another professional; the required
  // fields have been checked and padded by now.
  if (cds.Tag != 0) return;
  bool ocupada = false;
  // The professional's own rows are left out by CD_MEDICO, so saving an existing lotation again
  // does not collide with itself. One row found is enough to refuse the post.
  consulta(kMicroareaOcupada,
           {{"CD_UNIDADE", unidade},
            {"AREA", area.Value()},
            {"MICROAREA", microarea.Value()},
            {"CD_MEDICO", cds.FieldByName("CD_MEDICO").Value()}},
           [&] { ocupada = true; });
  if (ocupada) recusa("Esta área/microárea já está vinculada à outro profissional! Verifique");
}

}  // namespace orv
