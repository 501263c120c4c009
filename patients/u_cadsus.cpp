/*
 * Takes a patient search from typed filters to a filled result list. The filters are checked,
 * reduced to an ordered list of query parameters, written as an HL7 v3 query inside a SOAP
 * envelope and posted; the answer's XML is then walked recursively and copied into dataset rows.
 * The reader keeps its state between nodes in the list's current row, in TagPai and in falha_, so
 * the document order of the elements matters. Database look-ups reach it as functions, which keeps
 * the XML walk independent of the data module.
 */
#include "patients/u_cadsus.h"

#include <sstream>
#include <stdexcept>

#include "model/u_classe_cadmun.h"
#include "model/u_classe_regiao.h"
#include "platform/base/charset.h"
#include "platform/base/collate.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/web/http_client.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

// `count` characters of `text` from character `from` (0-based).
std::string Trecho(std::string_view text, size_t from, size_t count) {
  // Positions count UTF-8 characters, not bytes: the byte size of the first `from` characters
  // gives the offset, so an accented letter is never split. A start past the end gives an empty
  // text and a short rest gives what is left; Trecho("20070428", 4, 2) is "04".
  std::string_view resto = text.substr(std::min(text.size(), Utf8Left(text, from).size()));
  return Utf8Left(resto, count);
}

// A typed text counts as one word only when it is not empty.
bool UmaPalavra(const std::string& texto) { return !texto.empty() && PrimeiraPalavra(texto) == texto; }

}  // namespace

// The order decides which message the user sees when several checks fail. A CPF or CNS is enough
// by itself; without them, at least two of name, mother's name and birth date are needed, so
// "Maria Silva" alone returns kSoNomeCADSUS.
std::optional<FalhaCriterioCADSUS> VerificaCriteriosCADSUS(const CriteriosCADSUS& c) {
  const std::string nome = Trim(c.Nome), mae = Trim(c.NomeMae), cpf = Trim(c.CPF), cns = Trim(c.CNS);
  const bool nascimento = !DataVazia(c.Nascimento);
  if (nome.empty() && mae.empty() && cpf.empty() && cns.empty() && !nascimento) return kSemParametroCADSUS;
  if (cpf.empty() && cns.empty()) {
    if (!nome.empty() && mae.empty() && !nascimento) return kSoNomeCADSUS;
    if (!mae.empty() && nome.empty() && !nascimento) return kSoMaeCADSUS;
    if (nascimento && nome.empty() && mae.empty())
      return FalhaCriterioCADSUS{"Ao informar a Data de Nascimento do Paciente, é obrigatório informar mais o Nome "
                                 "ou Nome da Mãe do mesmo!",
                                 2, "edNascimento"};
  }
  // These run even when a CPF or CNS is present, and the mother's name is tested before the
  // patient's. An empty field passes, because UmaPalavra is false for it.
  if (UmaPalavra(mae)) return FalhaCriterioCADSUS{"Digite o nome completo da mãe!", 1, "edNomeMae"};
  if (UmaPalavra(nome)) return FalhaCriterioCADSUS{"Digite o nome completo da pessoa!", 1, "edNome"};
  return std::nullopt;
}

// The identifiers exclude everything else: with a CPF filled in, the CNS, names and date are not
// sent, and the limpa_ flags tell the form which of those filters to clear. The name combinations
// clear nothing.
ConsultaCADSUS EscolheParametrosCADSUS(const CriteriosCADSUS& c) {
  using T = ParametroCADSUS::Tipo;
  const std::string nome = Trim(c.Nome), mae = Trim(c.NomeMae), cpf = Trim(c.CPF), cns = Trim(c.CNS);
  const bool nascimento = !DataVazia(c.Nascimento);
  ConsultaCADSUS q;
  if (!cpf.empty()) {
    std::string digitos = SomenteNumeros(cpf);
    // A CPF has 11 digits, and one kept as a number loses its leading zero: "1234567890" becomes
    // "01234567890". Other lengths go out as typed, without punctuation.
    if (digitos.size() == 10) digitos = "0" + digitos;
    q.limpa_nome = q.limpa_nascimento = q.limpa_cns = true;
    q.parametros.push_back({T::Identificador, digitos, kRaizCPF});
    return q;
  }
  if (!cns.empty()) {
    q.limpa_nome = q.limpa_nascimento = q.limpa_cpf = true;
    q.parametros.push_back({T::Identificador, SomenteNumeros(cns), kRaizCNS});
    return q;
  }
  std::string data;
  if (auto d = Date::ParseBR(Trim(c.Nascimento))) {
    // Eight digits and the terminator: 28/04/2007 becomes "20070428".
    char buf[9];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d->Year(), d->Month(), d->Day());
    data = buf;
  }
  const ParametroCADSUS pNasc{T::Nascimento, data, ""}, pNome{T::Nome, nome, ""}, pMae{T::Mae, mae, ""};
  // The four branches cover each combination of at least two filters, with the birth date first
  // and the mother last. A single filter matches none of them and leaves `parametros` empty; those
  // are the cases VerificaCriteriosCADSUS refuses.
  if (!nome.empty() && nascimento && mae.empty()) q.parametros = {pNasc, pNome};
  else if (nome.empty() && !mae.empty() && nascimento) q.parametros = {pNasc, pMae};
  else if (!nome.empty() && !mae.empty() && !nascimento) q.parametros = {pNome, pMae};
  else if (!nome.empty() && !mae.empty() && nascimento) q.parametros = {pNasc, pNome, pMae};
  return q;
}

namespace {

// The envelope element with its namespaces.
pugi::xml_node EnvelopeCADSUS(pugi::xml_document& doc) {
  // To pugixml a prefix is just part of the name, so every prefix used below has to be declared
  // here by hand as an ordinary attribute. The returned node is where the header and body are
  // appended.
  pugi::xml_node env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = "http://www.w3.org/2003/05/soap-envelope";
  env.append_attribute("xmlns:urn") = "urn:ihe:iti:xds-b:2007";
  env.append_attribute("xmlns:urn1") = "urn:oasis:names:tc:ebxml-regrep:xsd:lcm:3.0";
  env.append_attribute("xmlns:urn2") = "urn:oasis:names:tc:ebxml-regrep:xsd:rim:3.0";
  env.append_attribute("xmlns:urn3") = "urn:ihe:iti:xds-b:2007";
  return env;
}

// The body with the patient query; each parameter block after a comment naming it when `comentarios`.
void CorpoCADSUS(pugi::xml_node env, const std::vector<ParametroCADSUS>& parametros, bool comentarios) {
  using T = ParametroCADSUS::Tipo;
  // Builds the fixed HL7 frame first and then one block per parameter, in the order of the vector.
  // Only the parameter blocks and their comments vary from one query to another.
  pugi::xml_node q = env.append_child("soap:Body").append_child("PRPA_IN201305UV02");
  q.append_attribute("xsi:schemaLocation") =
      "urn:hl7-org:v3 ./schema/HL7V3/NE2008/multicacheschemas/PRPA_IN201305UV02.xsd";
  q.append_attribute("ITSVersion") = "XML_1.0";
  q.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  q.append_attribute("xmlns") = "urn:hl7-org:v3";
  // An element with its attributes, in order.
  auto filho = [](pugi::xml_node pai, const char* nome,
                  std::initializer_list<std::pair<const char*, const char*>> atributos) {
    // Returning the new node lets calls be nested, as in receiver and its device, where the inner
    // call's result is the parent of the outer one.
    pugi::xml_node n = pai.append_child(nome);
    for (const auto& [a, v] : atributos) n.append_attribute(a) = v;
    return n;
  };
  filho(q, "id", {{"root", "2.16.840.1.113883.4.714"}, {"extension", "123456"}});
  filho(q, "creationTime", {{"value", "20070428150301"}});
  filho(q, "interactionId", {{"root", "2.16.840.1.113883.1.6"}, {"extension", "PRPA_IN201305UV02"}});
  filho(q, "processingCode", {{"code", "T"}});
  filho(q, "processingModeCode", {{"code", "T"}});
  filho(q, "acceptAckCode", {{"code", "AL"}});
  pugi::xml_node receptor =
      filho(filho(q, "receiver", {{"typeCode", "RCV"}}), "device", {{"classCode", "DEV"}, {"determinerCode", "INSTANCE"}});
  filho(receptor, "id", {{"root", "2.16.840.1.113883.3.72.6.5.100.85"}});
  pugi::xml_node emissor =
      filho(filho(q, "sender", {{"typeCode", "SND"}}), "device", {{"classCode", "DEV"}, {"determinerCode", "INSTANCE"}});
  filho(emissor, "id", {{"root", "2.16.840.1.113883.3.72.6.2"}});
  emissor.append_child("name").text() = "CADSUS";
  pugi::xml_node ato = filho(q, "controlActProcess", {{"classCode", "CACT"}, {"moodCode", "EVN"}});
  filho(ato, "code", {{"code", "PRPA_TE201305UV02"}, {"codeSystem", "2.16.840.1.113883.1.6"}});
  pugi::xml_node consulta = ato.append_child("queryByParameter");
  filho(consulta, "queryId", {{"root", "1.2.840.114350.1.13.28.1.18.5.999"}, {"extension", "1840997084"}});
  filho(consulta, "statusCode", {{"code", "new"}});
  filho(consulta, "responseModalityCode", {{"code", "R"}});
  filho(consulta, "responsePriorityCode", {{"code", "I"}});
  pugi::xml_node lista = consulta.append_child("parameterList");
  for (const ParametroCADSUS& p : parametros) {
    if (comentarios) {
      // CPF and CNS share the type Identificador, so only the root tells them apart; a root other
      // than kRaizCPF is labelled CNS.
      const char* nome = p.tipo == T::Identificador ? (p.raiz == kRaizCPF ? " CPF " : " CNS ")
                         : p.tipo == T::Nascimento  ? " Data de Nascimento "
                         : p.tipo == T::Nome        ? " Nome "
                                                    : " Nome da Mae ";
      lista.append_child(pugi::node_comment).set_value(nome);
    }
    pugi::xml_node par;
    const char* semantica = "";
    // Each type has its own element and its own place for the value: an identifier goes in
    // `extension` beside its root, a birth date in the `value` attribute, and names as element
    // text, the patient's under `given` and the mother's under `family`.
    switch (p.tipo) {
      case T::Identificador:
        par = lista.append_child("livingSubjectId");
        filho(par, "value", {{"root", p.raiz.c_str()}, {"extension", p.valor.c_str()}});
        semantica = "LivingSubject.id";
        break;
      case T::Nascimento:
        par = lista.append_child("livingSubjectBirthTime");
        filho(par, "value", {{"value", p.valor.c_str()}});
        semantica = "LivingSubject.birthTime";
        break;
      case T::Nome:
        par = lista.append_child("livingSubjectName");
        filho(par, "value", {{"use", "L"}}).append_child("given").text() = p.valor.c_str();
        semantica = "LivingSubject.Given";
        break;
      case T::Mae:
        par = lista.append_child("mothersMaidenName");
        filho(par, "value", {{"use", "L"}}).append_child("family").text() = p.valor.c_str();
        semantica = "Person.MothersName";
        break;
    }
    // Appended after the switch so that it follows the `value` element in all four kinds of block.
    par.append_child("semanticsText").text() = semantica;
  }
}

// Raw format adds no indentation or line breaks, and the XML declaration is left out. Special
// characters are still escaped on saving, so a name holding "&" or "<" cannot break the envelope.
std::string TextoCADSUS(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace

std::string MensagemCADSUS(const std::string& Usuario, const std::string& Senha,
                           const std::vector<ParametroCADSUS>& parametros) {
  pugi::xml_document doc;
  pugi::xml_node env = EnvelopeCADSUS(doc);

  // The header must be appended before CorpoCADSUS runs: children keep their order of insertion,
  // and SOAP requires Header to come before Body.
  pugi::xml_node seg = env.append_child("soap:Header").append_child("wsse:Security");
  seg.append_attribute("xmlns:wsse") =
      "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
  pugi::xml_node token = seg.append_child("wsse:UsernameToken");
  token.append_attribute("wsu:Id") = "Hp-4625275276188141-932218639f2f5379-0";
  token.append_attribute("xmlns:wsu") =
      "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
  token.append_child("wsse:Username").text() = Usuario.c_str();
  pugi::xml_node senha = token.append_child("wsse:Password");
  senha.append_attribute("Type") =
      "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";
  senha.text() = Senha.c_str();

  CorpoCADSUS(env, parametros, false);
  return TextoCADSUS(doc);
}

// Calls the same body builder as MensagemCADSUS, so a change to the query there reaches both
// variants.
std::string MontaEnvelope(const std::vector<ParametroCADSUS>& parametros) {
  pugi::xml_document doc;
  CorpoCADSUS(EnvelopeCADSUS(doc), parametros, true);
  return TextoCADSUS(doc);
}

std::string EnviaCADSUS(const std::string& endereco, int tempo_limite_segundos, const std::string& ca_arquivo,
                        const std::string& mensagem) {
  // Surrounding spaces and trailing slashes are dropped, so an address configured with or without
  // a final "/" gives the same URL and no double slash before the path.
  std::string base = Trim(endereco);
  if (base.empty()) throw EFalhaCADSUS("endereço do serviço do Cartão SUS não configurado");
  while (!base.empty() && base.back() == '/') base.pop_back();
  web::HttpRequest req;
  req.url = base + "/cadsus/PDQSupplier";
  req.headers = {{"Accept", "utf-8"}, {"Content-Type", "utf-8"}};
  req.body = mensagem;
  // Zero or a negative setting means 20 seconds. Connecting gets at most 10 of them: a limit of 20
  // gives 10 for the connection, while a limit of 5 gives 5.
  req.timeout = std::chrono::seconds(tempo_limite_segundos > 0 ? tempo_limite_segundos : 20);
  req.connect_timeout = std::min<std::chrono::milliseconds>(req.timeout, std::chrono::seconds(10));
  req.ca_file = ca_arquivo;
  return web::HttpPost(req).body;
}

// TLeitorCADSUS finds these fields by name, so a field renamed or removed here must change there
// too. The list has to be closed while its structure is defined, and the index is set once the
// dataset exists.
void CriaListaCADSUS(data::TClientDataSet& cdsLista) {
  using data::FieldType;
  cdsLista.Close();
  cdsLista.AddField("NASCIMENTO", FieldType::Date);
  // The widths fit the formatted values: a CPF with its punctuation takes 14 characters and a CEP
  // with its hyphen 9. MUNICIPIO holds the name, a hyphen and the state together. The five CNS
  // columns match the loops from 1 to 5 in LeAtributoCADSUS.
  const std::pair<const char*, int> textos[] = {
      {"CPF", 15},      {"SEXO", 1},          {"NOME", 100},     {"CD_MUNICIPIO", 7}, {"CD_BAIRRO", 5},
      {"MUNICIPIO", 100}, {"CEP", 15},        {"NACIONALIDADE", 3}, {"NUMERO", 10},  {"ENDERECO", 100},
      {"TIPO", 3},      {"BAIRRO", 100},      {"FILIACAO1", 100}, {"FILIACAO2", 100}, {"CNS1", 15},
      {"CNS2", 15},     {"CNS3", 15},         {"CNS4", 15},      {"CNS5", 15},        {"FONE", 15},
      {"FONE2", 15},    {"CELULAR", 15},      {"EMAIL", 50}};
  for (const auto& [nome, tamanho] : textos) cdsLista.AddField(nome, FieldType::String, tamanho);
  cdsLista.CreateDataSet();
  cdsLista.SetIndexFieldNames("NASCIMENTO");
}

// The returned functions hold a copy of `le`, which itself holds a reference to `d`, so the data
// module must outlive them and any reader that was given them.
ConsultasCADSUS ConsultasCADSUSBanco(Tdm& d) {
  // Reads one statement through the shared reader into a list of its own.
  auto le = [&d](const std::string& sql, std::vector<data::TParam> params, data::TClientDataSet& destino) {
    d.AbreConsulta(destino, sql, std::move(params));
  };
  ConsultasCADSUS c;
  // The parameters take the column's width: a longer text can match no row, and a code of the full
  // width is found by equality (its LIKE pattern with "%" would not fit the parameter).
  constexpr size_t kCodigoMunicipio = 7, kNomeBairro = 60;
  // A six-character code such as "355030" becomes the pattern "355030%", exactly the seven the
  // parameter holds; a seven-character code uses the equality statement. Longer text returns
  // nothing without a query.
  c.Municipio = [le](const std::string& codigo) -> std::optional<MunicipioCADSUS> {
    const size_t tamanho = Utf8Length(codigo);
    if (tamanho > kCodigoMunicipio) return std::nullopt;
    data::TClientDataSet r;
    if (tamanho == kCodigoMunicipio)
      le(TCadmun::Classe().Get_SQL(kSGBD, 2), {{"CD_MUNICIPIO", data::Variant(codigo)}}, r);
    else
      le(TCadmun::Classe().Get_SQL(kSGBD, 3), {{"CD_MUNICIPIO", data::Variant(codigo + "%")}}, r);
    // LIKE would also take the answer's "%" and "_" as wildcards: the code must really begin with the text.
    for (r.First(); !r.Eof(); r.Next()) {
      std::string cd = r.FieldByName("CD_MUNICIPIO").AsString();
      // rfind with position 0 matches only at the start of the text. Rows that fail are skipped,
      // and the first that passes is the answer.
      if (cd.rfind(codigo, 0) == 0)
        return MunicipioCADSUS{cd, r.FieldByName("MUNICIPIO").AsString(), r.FieldByName("UF").AsString()};
    }
    return std::nullopt;
  };
  c.Bairro = [le](const std::string& descricao, const std::string& cd_municipio) -> std::string {
    // A text wider than its column cannot match, so the answer is empty without going to the
    // database.
    if (Utf8Length(descricao) > kNomeBairro || Utf8Length(cd_municipio) > kCodigoMunicipio) return {};
    data::TClientDataSet r;
    le(TRegiao::Classe().Get_SQL(kSGBD, 4),
       {{"DESCRICAO", data::Variant(descricao)}, {"CD_MUNICIPIO", data::Variant(cd_municipio)}}, r);
    // The name must be equal, not only alike.
    for (r.First(); !r.Eof(); r.Next()) {
      if (r.FieldByName("DESCRICAO").AsString() == descricao) return r.FieldByName("CD_BAIRRO").AsString();
    }
    return {};
  };
  return c;
}

// Each target is searched again from the start after every removal, until none is left.
// "+55-11-4000" first becomes "55-11-4000" and then "11-4000".
std::string LimpaTelefoneCADSUS(std::string texto) {
  for (const std::string alvo : {"+", "55-"}) {
    for (size_t p; (p = texto.find(alvo)) != std::string::npos;) texto.erase(p, alvo.size());
  }
  return texto;
}

// The list is held by reference: it must outlive the reader and already have the fields made by
// CriaListaCADSUS.
TLeitorCADSUS::TLeitorCADSUS(data::TClientDataSet& lista, ConsultasCADSUS consultas, bool mantem_linhas_na_falha)
    : cdsLista(lista), consultas_(std::move(consultas)), mantem_linhas_na_falha_(mantem_linhas_na_falha) {}

ResultadoCADSUS TLeitorCADSUS::Le(const std::string& resposta) {
  // List, TagPai and falha_ are reset together, so one reader can take several answers. This
  // happens before parsing, so text that is not XML raises the exception with the old rows already
  // gone.
  cdsLista.EmptyDataSet();
  TagPai.clear();
  falha_ = false;
  pugi::xml_document doc;
  pugi::xml_parse_result lido = doc.load_buffer(resposta.data(), resposta.size());
  if (!lido || !doc.document_element())
    throw EFalhaCADSUS(std::string("a resposta do serviço não é XML (") + lido.description() + ")");
  // The whole text is searched, with both sides in upper case, before any node is read. A refusal
  // is therefore reported as such even when it arrives inside a SOAP Fault, and no row is created
  // for it.
  if (UpperCase(resposta).find(UpperCase("As credenciais informadas")) != std::string::npos)
    return ResultadoCADSUS::CredenciaisInvalidas;
  Percorre(doc.document_element());
  // The walk posts a row only when the next one starts, so the last one is still open here and
  // would otherwise not be stored.
  if (cdsLista.State() == data::dsInsert || cdsLista.State() == data::dsEdit) cdsLista.Post();
  if (falha_ && !mantem_linhas_na_falha_) {
    cdsLista.EmptyDataSet();
    return ResultadoCADSUS::Falha;
  }
  cdsLista.First();
  // NovaLinha adds a row for each element child of a subject, whether or not it holds a patient; a
  // row that got no birth date is removed here. Delete moves the cursor to the following row by
  // itself, so only a kept row calls Next, or one would be skipped.
  while (!cdsLista.Eof()) {
    if (cdsLista.FieldByName("NASCIMENTO").IsNull()) cdsLista.Delete();
    else cdsLista.Next();
  }
  cdsLista.First();
  return falha_ ? ResultadoCADSUS::Falha : ResultadoCADSUS::Lido;
}

// Makes the current row writable before a field is set. A row already open is left as it is;
// otherwise the current row is reopened, or a first one is added when data comes before any
// subject.
void TLeitorCADSUS::EditaLinha() {
  if (cdsLista.State() == data::dsInsert || cdsLista.State() == data::dsEdit) return;
  if (cdsLista.IsEmpty()) cdsLista.Append();
  else cdsLista.Edit();
}

// The open row is posted explicitly, so the previous patient is complete before the next row
// begins.
void TLeitorCADSUS::NovaLinha() {
  if (cdsLista.State() == data::dsInsert || cdsLista.State() == data::dsEdit) cdsLista.Post();
  cdsLista.Append();
}

// Visits each element once, in document order. An element whose only child is text is a leaf:
// `<city>355030</city>` calls Texto("city", "355030") and goes no further.
void TLeitorCADSUS::PercorreRespostaCADSUS(const pugi::xml_node& no) {
  pugi::xml_node texto = no.first_child();
  if (texto && texto == no.last_child() &&
      (texto.type() == pugi::node_pcdata || texto.type() == pugi::node_cdata)) {
    Texto(no.name(), texto.value());
    return;
  }
  // The SOAP Fault by its local name, whatever the prefix: reported once by the caller.
  std::string_view nome = no.name();
  // Cuts everything up to the colon, so "soap:Fault" and "Fault" both give "Fault".
  std::string_view local = nome.substr(nome.find(':') == std::string_view::npos ? 0 : nome.find(':') + 1);
  if (SameText(local, "Fault")) {
    // The contents of the fault are not read, but the walk goes on with the elements after it; Le
    // decides at the end whether the rows stay.
    falha_ = true;
    return;
  }
  std::string_view pai = no.parent().type() == pugi::node_element ? no.parent().name() : "";
  for (const char* marca : {"birthTime", "administrativeGenderCode", "asOtherIDs", "subject", "patientPerson"}) {
    if (!SameText(pai, marca)) continue;
    // TagPai receives the name of this child, not of the marker above it. Under patientPerson it
    // becomes, for example, the name of the relationship element, which LeTextoCADSUS needs when
    // it meets a `given` further down.
    TagPai = no.name();
    // One row per child of a subject element.
    if (SameText(pai, "subject")) NovaLinha();
    // Dados goes through the whole subtree, and the loop below descends into it again, so nested
    // markers make the same attributes be read more than once. LeAtributoCADSUS has to give the
    // same row when that happens.
    Dados(no);
    break;
  }
  for (pugi::xml_node filho : no.children()) {
    // The recursion goes through the virtual Percorre, so a variant's override is applied at every
    // level.
    if (filho.type() == pugi::node_element) Percorre(filho);
  }
}

void TLeitorCADSUS::PercorreDadosCADSUS(const pugi::xml_node& no) {
  std::string_view nome = no.name();
  // Only these elements carry data in attributes. An `id` counts only directly under asOtherIDs;
  // other ids in the answer, such as those of the message, are passed over.
  if (SameText(nome, "birthTime") || SameText(nome, "administrativeGenderCode") || SameText(nome, "telecom") ||
      (SameText(nome, "id") && std::string_view(no.parent().name()) == "asOtherIDs"))
    Atributos(no);
  for (pugi::xml_node filho : no.children()) {
    if (filho.type() == pugi::node_element) Dados(filho);
  }
}

// Chooses the field by element name and fills it only while blank, so the first value in the
// answer wins. Unknown names are ignored, though the row has been opened by then.
void TLeitorCADSUS::LeTextoCADSUS(const std::string& nome, const std::string& texto) {
  EditaLinha();
  auto campo = [this](const char* n) -> data::TField& { return cdsLista.FieldByName(n); };
  if (nome == "city") {
    // A blank code would begin every municipality's code.
    if (!data::FieldBlank(campo("CD_MUNICIPIO")) || IsBlank(texto)) return;
    if (auto m = consultas_.Municipio(texto)) {
      campo("CD_MUNICIPIO").SetAsString(m->codigo);
      campo("MUNICIPIO").SetAsString(m->nome + "-" + m->uf);
    }
  } else if (nome == "postalCode") {
    if (!data::FieldBlank(campo("CEP"))) return;
    // The added zeros complete a short code, and the cut at eight drops the surplus: "01310" gives
    // "01310-000" and "01310100" gives "01310-100".
    std::string cep = texto + "00000000";
    campo("CEP").SetAsString(Trecho(cep, 0, 5) + "-" + Trecho(cep, 5, 3));
  } else if (nome == "country" || nome == "houseNumber" || nome == "streetName" || nome == "streetNameType") {
    const char* destino = nome == "country"       ? "NACIONALIDADE"
                          : nome == "houseNumber" ? "NUMERO"
                          : nome == "streetName"  ? "ENDERECO"
                                                  : "TIPO";
    if (data::FieldBlank(campo(destino))) campo(destino).SetAsString(texto);
  } else if (nome == "additionalLocator") {
    if (!data::FieldBlank(campo("BAIRRO"))) return;
    campo("BAIRRO").SetAsString(texto);
    // The neighbourhood name is stored in any case, but its code can be looked up only within a
    // municipality, so a `city` must already have filled CD_MUNICIPIO in this row.
    std::string municipio = campo("CD_MUNICIPIO").AsString();
    if (IsBlank(municipio)) return;
    std::string bairro = consultas_.Bairro(texto, municipio);
    if (!bairro.empty()) campo("CD_BAIRRO").SetAsString(bairro);
  } else if (nome == "given") {
    // The same element name serves the patient and the relatives. Inside a personalRelationship
    // the first name goes to FILIACAO1 and a later one to FILIACAO2; elsewhere it is the patient's
    // own.
    if (TagPai.find("personalRelationship") != std::string::npos) {
      campo(data::FieldBlank(campo("FILIACAO1")) ? "FILIACAO1" : "FILIACAO2").SetAsString(texto);
    } else if (data::FieldBlank(campo("NOME"))) {
      campo("NOME").SetAsString(texto);
    }
  }
}

void TLeitorCADSUS::LeAtributoCADSUS(const pugi::xml_node& no) {
  EditaLinha();
  auto campo = [this](const std::string& n) -> data::TField& { return cdsLista.FieldByName(n); };
  // The element is classified by searching its printed text, children included, so the order of
  // the tests matters: the identifier roots come first and the more general names after them.
  std::ostringstream out;
  no.print(out, "", pugi::format_raw);
  const std::string xml = out.str();
  auto contem = [&xml](const std::string& t) { return xml.find(t) != std::string::npos; };
  // The closing quote ties the match to the end of the attribute's value, so a longer identifier
  // that merely begins with this root is not taken for a CNS.
  if (contem(kRaizCNS + "\"")) {
    std::string numero = Utf8Left(no.attribute("extension").value(), 15);
    if (numero.empty()) return;
    // A number already in one of the five columns is not added again, which also covers repeated
    // visits to the same node. A new one takes the first blank column, and a sixth different
    // number is dropped.
    for (int i = 1; i <= 5; ++i) {
      if (campo("CNS" + std::to_string(i)).AsString() == numero) return;
    }
    for (int i = 1; i <= 5; ++i) {
      data::TField& f = campo("CNS" + std::to_string(i));
      if (data::FieldBlank(f)) {
        f.SetAsString(numero);
        return;
      }
    }
  } else if (contem(kRaizCPF + "\"")) {
    // Zeros go in front, as the query sends a 10-digit CPF.
    std::string cpf = CompletaZeros(Utf8Left(no.attribute("extension").value(), 11), 11);
    // "1234567890" is padded to "01234567890" and stored as "012.345.678-90".
    if (data::FieldBlank(campo("CPF")))
      campo("CPF").SetAsString(Trecho(cpf, 0, 3) + "." + Trecho(cpf, 3, 3) + "." + Trecho(cpf, 6, 3) + "-" +
                               Trecho(cpf, 9, 2));
  } else if (contem("birthTime")) {
    if (!campo("NASCIMENTO").IsNull()) return;
    std::string v = no.attribute("value").value();
    // Only the first eight characters count, so a time after the date is ignored: "20070428150301"
    // gives 28 April 2007. An impossible date leaves the field null, and Le then removes the row
    // unless a later birthTime fills it.
    int ano = StrToIntSeguro(Trecho(v, 0, 4)), mes = StrToIntSeguro(Trecho(v, 4, 2)), dia = StrToIntSeguro(Trecho(v, 6, 2));
    if (Date::IsValid(ano, mes, dia)) campo("NASCIMENTO").SetAsDate(Date::FromYMD(ano, mes, dia));
  } else if (contem("administrativeGenderCode")) {
    if (data::FieldBlank(campo("SEXO"))) campo("SEXO").SetAsString(Utf8Left(no.attribute("code").value(), 1));
  } else if (contem("telecom")) {
    std::string uso = no.attribute("use").value();
    std::string valor = no.attribute("value").value();
    // An address marked NET goes to EMAIL and skips the telephone cleaning. Unlike most fields
    // here, e-mail and telephones are overwritten, so the last value read stays.
    if (uso.find("NET") != std::string::npos) {
      campo("EMAIL").SetAsString(valor);
      return;
    }
    // The tests run in this order, so a `use` holding several codes goes to the first that
    // matches; one with none of them gives a null target and is not stored.
    const char* destino = uso.find("ASN") != std::string::npos   ? "CELULAR"
                          : uso.find("WPN") != std::string::npos ? "FONE2"
                          : uso.find("PRN") != std::string::npos ? "FONE"
                                                                 : nullptr;
    std::string telefone = LimpaTelefoneCADSUS(valor);
    if (destino && telefone.find("33152425") == std::string::npos) campo(destino).SetAsString(telefone);
  }
}

}  // namespace orv
