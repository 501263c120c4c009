// The national health card query as pure rules: the filter checks, the choice of parameters and the
// message the service receives (captured by the loopback fake and read back with pugixml).
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "patients/u_cadsus.h"
#include "tests/support/fake_servico.h"

namespace orv {
namespace {

using T = ParametroCADSUS::Tipo;

// Each row pairs a filled filter with the failure expected for it, so one table fixes both the
// texts and the precedence of the checks. The second value of a failure is its kind: a missing
// companion field gives 2, a one-word name gives 1. The third names the control that gets the
// focus, which follows the field at fault.
TEST(CriteriosCADSUS, TheFirstFailingCheckGivesItsMessageKindAndFocus) {
  struct Caso {
    CriteriosCADSUS c;
    // An empty optional means the filter passes and the query may go out.
    std::optional<FalhaCriterioCADSUS> falha;
  };
  const std::string nada = "Informe ao menos um parâmetro para pesquisa!";
  const std::string so_nome =
      "Ao informar o Nome do Paciente, é obrigatório informar mais o Nome da Mãe ou Nascimento do mesmo!";
  const std::string so_mae =
      "Ao informar o Nome da Mãe do Paciente, é obrigatório informar mais o Nome ou Nascimento do mesmo!";
  const std::string so_nasc =
      "Ao informar a Data de Nascimento do Paciente, é obrigatório informar mais o Nome ou Nome da Mãe do mesmo!";
  // The filter fields stand in the order name, birth date, CPF, card number, mother's name. The
  // second row holds blanks and an unfilled date mask, "  /  /    ", and must fail like the fully
  // empty first row: a check that tested only for empty strings would take the mask for a date.
  const Caso casos[] = {
      {{"", "", "", "", ""}, FalhaCriterioCADSUS{nada, 2, "edNome"}},
      {{"  ", "  /  /    ", "", " ", ""}, FalhaCriterioCADSUS{nada, 2, "edNome"}},
      {{"JOSE DA SILVA", "", "", "", ""}, FalhaCriterioCADSUS{so_nome, 2, "edNome"}},
      {{"", "", "", "", "MARIA DA SILVA"}, FalhaCriterioCADSUS{so_mae, 2, "edNomeMae"}},
      {{"", "10/05/1980", "", "", ""}, FalhaCriterioCADSUS{so_nasc, 2, "edNascimento"}},
      {{"JOSE DA SILVA", "", "", "", "MARIA"}, FalhaCriterioCADSUS{"Digite o nome completo da mãe!", 1, "edNomeMae"}},
      {{"JOSE", "10/05/1980", "", "", ""}, FalhaCriterioCADSUS{"Digite o nome completo da pessoa!", 1, "edNome"}},
      // The mother is checked before the name.
      {{"JOSE", "", "", "", "MARIA"}, FalhaCriterioCADSUS{"Digite o nome completo da mãe!", 1, "edNomeMae"}},
      // A one-word name is refused even with a CPF or a card number.
      {{"JOSE", "", "123.456.789-01", "", ""}, FalhaCriterioCADSUS{"Digite o nome completo da pessoa!", 1, "edNome"}},
      {{"", "", "", "898001160660001", "MARIA"}, FalhaCriterioCADSUS{"Digite o nome completo da mãe!", 1, "edNomeMae"}},
      // With a CPF or a card number no combination is needed; empty names are no single word.
      {{"", "", "123.456.789-01", "", ""}, std::nullopt},
      {{"JOSE DA SILVA", "", "", "898001160660001", ""}, std::nullopt},
      {{"JOSE DA SILVA", "10/05/1980", "", "", ""}, std::nullopt},
      {{"", "10/05/1980", "", "", "MARIA DA SILVA"}, std::nullopt},
      {{"JOSE DA SILVA", "", "", "", "MARIA DA SILVA"}, std::nullopt},
  };
  for (const Caso& k : casos) {
    // Compares whole optionals, so a wrong message, kind or focus, or a failure where none is due,
    // shows up alike. The printed filter identifies the row, since the loop goes on after a
    // mismatch.
    EXPECT_EQ(VerificaCriteriosCADSUS(k.c), k.falha)
        << "[" << k.c.Nome << "|" << k.c.Nascimento << "|" << k.c.CPF << "|" << k.c.CNS << "|" << k.c.NomeMae << "]";
  }
}

// The choice is a cascade: a CPF wins over a card number, and either one replaces the name and
// date parameters. Without them, the filled fields go out together in the fixed order birth date,
// name, mother.
TEST(ParametrosCADSUS, FirstMatchWins) {
  struct Caso {
    CriteriosCADSUS c;
    std::vector<ParametroCADSUS> parametros;
    // When an identifier is used, its own flag stays false and the other three are true; a query
    // by name or date clears nothing.
    bool nome, nascimento, cpf, cns;  // cleared on the form
  };
  // The values are normalised on the way. " 123.456.789-0 " keeps its ten digits, 1234567890, and
  // gets a zero in front to make eleven: 01234567890. " 898 0011 6066 0001 " loses its blanks, and
  // 10/05/1980 becomes 19800510. The third member of a parameter is the root, which is empty for
  // anything but an identifier.
  const Caso casos[] = {
      {{"JOSE DA SILVA", "10/05/1980", "123.456.789-01", "898001160660001", ""},
       {{T::Identificador, "12345678901", kRaizCPF}}, true, true, false, true},
      {{"", "", " 123.456.789-0 ", "", ""}, {{T::Identificador, "01234567890", kRaizCPF}}, true, true, false, true},
      {{"JOSE DA SILVA", "10/05/1980", "", " 898 0011 6066 0001 ", ""},
       {{T::Identificador, "898001160660001", kRaizCNS}}, true, true, true, false},
      {{"JOSE DA SILVA", "10/05/1980", "", "", ""},
       {{T::Nascimento, "19800510", ""}, {T::Nome, "JOSE DA SILVA", ""}}, false, false, false, false},
      {{"", "10/05/1980", "", "", "MARIA DA SILVA"},
       {{T::Nascimento, "19800510", ""}, {T::Mae, "MARIA DA SILVA", ""}}, false, false, false, false},
      {{" JOSE DA SILVA ", "", "", "", "MARIA DA SILVA"},
       {{T::Nome, "JOSE DA SILVA", ""}, {T::Mae, "MARIA DA SILVA", ""}}, false, false, false, false},
      {{"JOSE DA SILVA", "10/05/1980", "", "", "MARIA DA SILVA"},
       {{T::Nascimento, "19800510", ""}, {T::Nome, "JOSE DA SILVA", ""}, {T::Mae, "MARIA DA SILVA", ""}},
       false, false, false, false},
      // A date that does not convert still sends the query, with an empty birth time.
      {{"JOSE DA SILVA", "31/02/1980", "", "", ""},
       {{T::Nascimento, "", ""}, {T::Nome, "JOSE DA SILVA", ""}}, false, false, false, false},
  };
  for (const Caso& k : casos) {
    ConsultaCADSUS q = EscolheParametrosCADSUS(k.c);
    EXPECT_EQ(q.parametros, k.parametros) << k.c.Nome << "|" << k.c.CPF << "|" << k.c.CNS;
    // Packing the four flags into one vector compares them in a single check and prints them
    // together, in the order name, birth date, CPF, card number.
    EXPECT_EQ((std::vector<bool>{q.limpa_nome, q.limpa_nascimento, q.limpa_cpf, q.limpa_cns}),
              (std::vector<bool>{k.nome, k.nascimento, k.cpf, k.cns}))
        << k.c.Nome << "|" << k.c.CPF << "|" << k.c.CNS;
  }
}

// The request as the service receives it.
struct Recebida {
  // The raw request keeps the path, the headers and the body text, for checks that parsing would
  // hide, such as line breaks and escaping.
  test::RequisicaoGravada req;
  // Nodes taken from this document are handles into it, so a test must keep the Recebida alive for
  // as long as it uses them.
  pugi::xml_document doc;
};

// Sends one message through the real sending code and returns what arrived. The result lives on
// the heap because a pugixml document cannot be copied. The default password holds the five
// characters XML has to escape, so a test that reads it back also proves the escaping.
std::unique_ptr<Recebida> Envia(const std::vector<ParametroCADSUS>& parametros, const std::string& usuario = "usuario.ubs",
                                const std::string& senha = "S&nh<a>\"1'") {
  test::FakeServico fake;
  // The answer has to be in place before the call below, which waits for it.
  fake.Responde(200, "<ok/>");
  // The address is passed with a trailing slash, while the path expected later is
  // "/cadsus/PDQSupplier": joining the two must not double the slash. The answer body has to come
  // back unchanged.
  EXPECT_EQ(EnviaCADSUS(fake.Endereco() + "/", 5, "", MensagemCADSUS(usuario, senha, parametros)), "<ok/>");
  auto out = std::make_unique<Recebida>();
  auto reqs = fake.Requisicoes();
  EXPECT_EQ(reqs.size(), 1u);
  // The check above records a failure but does not stop, so this return keeps reqs[0] from being
  // read in an empty list. An ASSERT is not possible here, as it needs a function returning void.
  if (reqs.empty()) return out;
  out->req = reqs[0];
  EXPECT_TRUE(out->doc.load_string(out->req.corpo.c_str())) << out->req.corpo;
  return out;
}

// pugixml gives an empty string for an absent attribute as well, so comparing with a non-empty
// text also proves that the attribute is there.
std::string Attr(pugi::xml_node n, const char* a) { return n.attribute(a).value(); }

TEST(MensagemCADSUS, EnvelopeTokenAndFixedValues) {
  auto r = Envia({{T::Identificador, "12345678901", kRaizCPF}});
  EXPECT_EQ(r->req.metodo, "POST");
  EXPECT_EQ(r->req.caminho, "/cadsus/PDQSupplier");
  EXPECT_EQ(r->req.Cabecalho("Accept"), "utf-8");
  EXPECT_EQ(r->req.Cabecalho("Content-Type"), "utf-8");
  // The message must travel as a single line, without any line break between its elements.
  EXPECT_EQ(r->req.corpo.find('\n'), std::string::npos);
  EXPECT_EQ(r->req.corpo.find('\r'), std::string::npos);

  pugi::xml_node env = r->doc.document_element();
  EXPECT_STREQ(env.name(), "soap:Envelope");
  EXPECT_EQ(Attr(env, "xmlns:soap"), "http://www.w3.org/2003/05/soap-envelope");
  EXPECT_EQ(Attr(env, "xmlns:urn"), "urn:ihe:iti:xds-b:2007");
  EXPECT_EQ(Attr(env, "xmlns:urn1"), "urn:oasis:names:tc:ebxml-regrep:xsd:lcm:3.0");
  EXPECT_EQ(Attr(env, "xmlns:urn2"), "urn:oasis:names:tc:ebxml-regrep:xsd:rim:3.0");
  EXPECT_EQ(Attr(env, "xmlns:urn3"), "urn:ihe:iti:xds-b:2007");
  // A missing child yields a null node, on which further calls are harmless; a wrong element name
  // therefore shows up below as empty values. Prefixes such as "wsse:" are matched as part of the
  // name, because pugixml does not resolve namespaces.
  pugi::xml_node seg = env.child("soap:Header").child("wsse:Security");
  EXPECT_EQ(Attr(seg, "xmlns:wsse"), "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
  pugi::xml_node token = seg.child("wsse:UsernameToken");
  EXPECT_EQ(Attr(token, "wsu:Id"), "Hp-4625275276188141-932218639f2f5379-0");
  EXPECT_EQ(Attr(token, "xmlns:wsu"),
            "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
  EXPECT_STREQ(token.child_value("wsse:Username"), "usuario.ubs");
  // The parser has undone the escaping, so this is the password exactly as it was given to Envia.
  EXPECT_STREQ(token.child_value("wsse:Password"), "S&nh<a>\"1'");
  EXPECT_EQ(Attr(token.child("wsse:Password"), "Type"),
            "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText");

  pugi::xml_node q = env.child("soap:Body").child("PRPA_IN201305UV02");
  // Stops here when the query element is missing, as the walk below would have nothing to compare.
  ASSERT_TRUE(q);
  EXPECT_EQ(Attr(q, "xsi:schemaLocation"), "urn:hl7-org:v3 ./schema/HL7V3/NE2008/multicacheschemas/PRPA_IN201305UV02.xsd");
  EXPECT_EQ(Attr(q, "ITSVersion"), "XML_1.0");
  EXPECT_EQ(Attr(q, "xmlns:xsi"), "http://www.w3.org/2001/XMLSchema-instance");
  EXPECT_EQ(Attr(q, "xmlns"), "urn:hl7-org:v3");
  // Every element of the query with its attributes, in document order, down to the parameter list.
  std::vector<std::string> vistos;
  // Turns each element into one line: its name, its attributes as name=value, and its text in
  // brackets if it starts with text. For instance, <name>CADSUS</name> becomes "name [CADSUS]".
  // Returning true lets the walk go on, also for the text nodes it skips.
  struct Walker : pugi::xml_tree_walker {
    std::vector<std::string>* out;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() != pugi::node_element) return true;
      std::string linha = std::string(n.name());
      for (auto a : n.attributes()) linha += std::string(" ") + a.name() + "=" + a.value();
      if (n.first_child().type() == pugi::node_pcdata) linha += std::string(" [") + n.child_value() + "]";
      out->push_back(linha);
      return true;
    }
  } w;
  // The pointer has no initial value and must be set before traverse calls for_each.
  w.out = &vistos;
  q.traverse(w);
  // The walk is depth first and does not visit the starting node itself, so the list begins with
  // the first child of the query, not with PRPA_IN201305UV02.
  const std::vector<std::string> esperados = {
      "id root=2.16.840.1.113883.4.714 extension=123456",
      "creationTime value=20070428150301",
      "interactionId root=2.16.840.1.113883.1.6 extension=PRPA_IN201305UV02",
      "processingCode code=T",
      "processingModeCode code=T",
      "acceptAckCode code=AL",
      "receiver typeCode=RCV",
      "device classCode=DEV determinerCode=INSTANCE",
      "id root=2.16.840.1.113883.3.72.6.5.100.85",
      "sender typeCode=SND",
      "device classCode=DEV determinerCode=INSTANCE",
      "id root=2.16.840.1.113883.3.72.6.2",
      "name [CADSUS]",
      "controlActProcess classCode=CACT moodCode=EVN",
      "code code=PRPA_TE201305UV02 codeSystem=2.16.840.1.113883.1.6",
      "queryByParameter",
      "queryId root=1.2.840.114350.1.13.28.1.18.5.999 extension=1840997084",
      "statusCode code=new",
      "responseModalityCode code=R",
      "responsePriorityCode code=I",
      "parameterList",
      "livingSubjectId",
      "value root=2.16.840.1.113883.13.237 extension=12345678901",
      "semanticsText [LivingSubject.id]",
  };
  EXPECT_EQ(vistos, esperados);
}

TEST(MensagemCADSUS, ParametersInOrderAndTextsReadBackUnchanged) {
  // An apostrophe, an accented letter, an ampersand and angle brackets in one name: it must
  // survive both the escaping and the encoding.
  const std::string nome = "D'ÁVILA & <FILHOS>";
  auto r = Envia({{T::Nascimento, "19800510", ""}, {T::Nome, nome, ""}, {T::Mae, "MARIA \"DA\" SILVA", ""}});
  pugi::xml_node lista = r->doc.document_element()
                             .child("soap:Body")
                             .child("PRPA_IN201305UV02")
                             .child("controlActProcess")
                             .child("queryByParameter")
                             .child("parameterList");
  std::vector<std::string> nomes;
  for (auto p : lista.children()) nomes.push_back(p.name());
  // The elements have to appear in the order of the vector passed to Envia.
  EXPECT_EQ(nomes, (std::vector<std::string>{"livingSubjectBirthTime", "livingSubjectName", "mothersMaidenName"}));
  auto nasc = lista.child("livingSubjectBirthTime");
  EXPECT_EQ(Attr(nasc.child("value"), "value"), "19800510");
  EXPECT_STREQ(nasc.child_value("semanticsText"), "LivingSubject.birthTime");
  auto dado = lista.child("livingSubjectName");
  EXPECT_EQ(Attr(dado.child("value"), "use"), "L");
  // The patient's name goes into "given", whereas the mother's, further down, goes into "family".
  EXPECT_EQ(dado.child("value").child_value("given"), nome);
  EXPECT_STREQ(dado.child_value("semanticsText"), "LivingSubject.Given");
  auto mae = lista.child("mothersMaidenName");
  EXPECT_EQ(Attr(mae.child("value"), "use"), "L");
  EXPECT_STREQ(mae.child("value").child_value("family"), "MARIA \"DA\" SILVA");
  EXPECT_STREQ(mae.child_value("semanticsText"), "Person.MothersName");
  // This looks at the raw body, because the parsed tree shows the same text in its unescaped form.
  EXPECT_EQ(r->req.corpo.find("<FILHOS>"), std::string::npos) << "escaped, not markup";
}

// An address of blanks counts as none. The error comes as an exception whose text is checked,
// hence the try block instead of EXPECT_THROW, which looks at the type alone.
TEST(MensagemCADSUS, WithoutAnAddressNothingIsSent) {
  try {
    EnviaCADSUS("  ", 5, "", "<x/>");
    // Reached only if the call returns normally; without it, a missing exception would let the
    // test pass.
    FAIL() << "no error";
  } catch (const EFalhaCADSUS& e) {
    EXPECT_STREQ(e.what(), "endereço do serviço do Cartão SUS não configurado");
  }
}

}  // namespace
}  // namespace orv
