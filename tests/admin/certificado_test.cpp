// A user's A1 certificate: the PFX received in memory, opened with the password the prompt asks for,
// its data and bytes put into the user's only certificate row, and nothing of it left on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/f_input_senha_certificado.h"
#include "admin/f_usuarios.h"
#include "platform/web/controls.h"
#include "shell/u_sessao.h"
#include "tests/admin/sessao_admin.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

// Expected both for a wrong password and for bytes that are no PFX: the user is not told which it
// was.
const char* const kInvalido = "Arquivo do certificado está inválido ou a senha não está correta, tente novamente.";
// Birth date, CPF, NIS, RG and its issuer, as ICP-Brasil writes a person's otherName.
const char* const kPessoaFisica = "01011980529982247250000000000000000000000000SSPMG";

// Each test starts with the session in the users' register, maria (code 5) selected and btnAlterar
// pressed. Envia then plays one upload with its prompt, while Linha and Arquivo read what the
// upload left in the client dataset.
class Certificado : public ::testing::Test {
 protected:
  void SetUp() override {
    b_.Executa(
        "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, FLG_PERFIL, CPF, EMAIL) "
        "VALUES (5, 'maria', 'Maria da Silva', 'X', 'N', '52998224725', 'maria@santa.example')");
    b_.Executa("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (5, 'acModulo_Ovl', NULL)");
    // Created before any call of Cria, which passes it on as the issuer of the client
    // certificates.
    autoridade_ = test::CriaCertificadoTeste(pasta_.path(), "autoridade");
    c_ = test::AbreAdmin(b_);
    test::AbreCadastro(*c_, "btnUsuarios");
    int rec = 0;
    // The row click takes a position in the list, not a code, so maria's RecNo is looked up first.
    c_->Run([&] {
      data::TClientDataSet& l = frmUsuarios().Lista();
      for (l.First(); !l.Eof(); l.Next())
        if (l.FieldByName("NOME").AsString() == "maria") rec = l.RecNo();
      // Leaves the list on its first row, so that the click below is what selects maria.
      l.First();
    });
    c_->Send(c_->Id("dbgLista"), "rowclick", std::to_string(rec));
    c_->WaitIdle();
    Clica(*c_, "btnAlterar");
  }
  // The CPF after the colon is the one in maria's USUARIOS row and in kPessoaFisica; all three
  // have to change together.
  test::CertificadoClienteTeste Cria(const std::string& senha, test::CifraPFX cifra, bool vencido = false) {
    return test::CriaCertificadoCliente(autoridade_, senha, cifra, vencido, "MARIA DA SILVA:52998224725",
                                        kPessoaFisica);
  }
  // The file as the upload hands it over, then the prompt answered with `senha` (Cancelar when null).
  void Envia(const std::string& bytes, const char* senha) {
    Clica(*c_, "btnLocalizarCertificado");
    // Counted, not just looked for, so that a prompt listed by an earlier upload is not taken for
    // the new one.
    auto prompts = [&] {
      const auto f = c_->FormsShown();
      return std::count(f.begin(), f.end(), std::string("frmInputSenhaCertificado:modal"));
    };
    const auto antes = prompts();
    const std::string id = c_->Id("uplArquivo");
    web::Session& s = c_->session();
    // Posted, so that this thread stays free to answer the prompt the upload brings up. The id and
    // the bytes are captured by value because the lambda runs later, on its own.
    s.Post([&s, id, bytes] {
      auto* up = dynamic_cast<web::FileUpload*>(s.FindControl(id));
      std::string copia = bytes;
      if (up && up->OnReceived) up->OnReceived("maria.pfx", copia);
    });
    ASSERT_TRUE(c_->WaitFor([&] { return prompts() > antes; }));
    // Message boxes have an "OK" of their own: the prompt's controls are taken by their ids.
    std::string ok, cancelar, edit;
    c_->Run([&] {
      TfrmInputSenhaCertificado& p = frmInputSenhaCertificado();
      ok = p.btnOK->Id();
      cancelar = p.btnCancelar->Id();
      edit = p.edSenha->Id();
    });
    if (senha) {
      // The password travels with the click, as the value of the edit.
      c_->Send(ok, "click", "", {{edit, senha}});
    } else {
      c_->Send(cancelar, "click");
    }
    c_->WaitIdle();
  }
  // Reads the client dataset, so it shows the row before anything is saved. The file enters only
  // by its size; Arquivo gives the bytes themselves.
  Linhas Linha() {
    Linhas out;
    c_->Run([&] {
      data::TClientDataSet& d = dm().cdsUser_Cert;
      for (d.First(); !d.Eof(); d.Next()) {
        std::string l;
        for (const char* f : {"CD_USUARIO", "CR_TIPO", "CR_ID", "CR_CERTIFICADORA", "CR_NOME_RAZAO", "CR_CPF_CNPJ"})
          l += d.FieldByName(f).AsString() + "|";
        l += std::to_string(d.FieldByName("CR_ARQUIVO").AsString().size());
        out.push_back(l);
      }
    });
    return out;
  }
  std::string Arquivo() {
    std::string bytes;
    c_->Run([&] { bytes = dm().cdsUser_Cert.FieldByName("CR_ARQUIVO").AsString(); });
    return bytes;
  }
  BancosTabelas b_{true};
  test::TempDir pasta_;
  test::CertificadoTeste autoridade_;
  // Declared last and so destroyed first: the client is gone before the folder and the database it
  // works with.
  std::unique_ptr<TestClient> c_;
};

// The cases run in order on one session. The first stores the AES certificate, the next five must
// leave that row untouched, and the last replaces it.
TEST_F(Certificado, TheFileIsReadWithItsPassword) {
  const auto aes = Cria("segredo", test::CifraPFX::AES256);
  const auto rc2 = Cria("sênha çedilha", test::CifraPFX::RC2_40);
  // Has the same password as the first certificate, so only its validity can make it fail.
  const auto vencido = Cria("segredo", test::CifraPFX::AES256, true);
  // The fields follow the order in Linha; the name is expected without the colon and the CPF.
  auto linha = [](const test::CertificadoClienteTeste& c) {
    return "5|1|" + c.impressao + "|127.0.0.1|MARIA DA SILVA|52998224725|" + std::to_string(c.pfx.size());
  };
  struct Caso {
    const char* passo;
    std::string bytes;
    const char* senha;
    std::string mensagem;  // the last message after the step
    Linhas linha;
  };
  const Caso casos[] = {
      {"the right password", aes.pfx, "segredo", "", {linha(aes)}},
      {"a wrong password", rc2.pfx, "errada", kInvalido, {linha(aes)}},
      {"no PFX", "isto não é um certificado", "segredo", kInvalido, {linha(aes)}},
      {"Cancelar", rc2.pfx, nullptr, "Senha inválida, operação cancelada!", {linha(aes)}},
      {"an empty password", rc2.pfx, "", "Senha inválida, operação cancelada!", {linha(aes)}},
      {"expired", vencido.pfx, "segredo", "O certificado venceu em ", {linha(aes)}},
      // A second file replaces the same row, its key included; an accented password opens.
      {"a second file", rc2.pfx, "sênha çedilha", "", {linha(rc2)}},
  };
  for (const Caso& k : casos) {
    // The count taken before the step tells a new message from an old one: a step that adds none
    // yields "", which is what the successful cases expect.
    const size_t antes = test::MensagensDaSessao(*c_).size();
    Envia(k.bytes, k.senha);
    const auto mensagens = test::MensagensDaSessao(*c_);
    const std::string ultima = mensagens.size() > antes ? mensagens.back() : "";
    // The full text holds more between these two parts, so only its beginning and its ending are
    // checked.
    if (std::string(k.passo) == "expired") {
      EXPECT_EQ(ultima.rfind(k.mensagem, 0), 0u) << ultima;
      EXPECT_NE(ultima.find("; operação cancelada."), std::string::npos) << ultima;
    } else {
      EXPECT_EQ(ultima, k.mensagem) << k.passo;
    }
    EXPECT_EQ(Linha(), k.linha) << k.passo;
  }
  EXPECT_TRUE(Arquivo() == rc2.pfx) << "byte for byte";
  // Until btnSalvar is pressed the certificate exists only in the client dataset, so the table is
  // still empty.
  EXPECT_EQ(b_.Linhas("SELECT CR_ID FROM USUARIO_CERTIFICADO"), Linhas{}) << "nothing before the save";

  Clica(*c_, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c_), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT CD_USUARIO, CR_TIPO, CR_ID, CR_NOME_RAZAO, CR_CPF_CNPJ FROM USUARIO_CERTIFICADO"),
            Linhas{"5|1|" + rc2.impressao + "|MARIA DA SILVA|52998224725"});
  EXPECT_EQ(b_.Linhas("SELECT OCTET_LENGTH(CR_ARQUIVO) FROM USUARIO_CERTIFICADO"),
            Linhas{std::to_string(rc2.pfx.size())});

  // Neither the file, its key nor a password is left in the session's folder or the log.
  std::filesystem::path pasta;
  c_->Run([&] { pasta = c_->session().CacheDir(); });
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream conteudo;
    conteudo << f.rdbuf();
    const std::string t = conteudo.str();
    // Pieces are enough to find a copy. Offset 40 lies beyond a first line such as "-----BEGIN
    // PRIVATE KEY-----", which would be no evidence of the key itself.
    for (const std::string& segredo :
         {rc2.pfx.substr(0, 64), rc2.chave_pem.substr(40, 64), std::string("sênha çedilha"), aes.pfx.substr(0, 64)})
      EXPECT_EQ(t.find(segredo), std::string::npos) << e.path();
  }
  for (const std::string& l : b_.Linhas("SELECT LOG FROM LOG", true)) {
    // Looking for the first word alone also finds a password that was cut short.
    EXPECT_EQ(l.find("sênha"), std::string::npos);
    EXPECT_EQ(l.find("segredo"), std::string::npos);
  }
  // A password edit never sends its text back to the browser.
  for (const auto& f : c_->Frames()) {
    const std::string t = f.dump();
    EXPECT_EQ(t.find("sênha çedilha"), std::string::npos);
    EXPECT_EQ(t.find("segredo"), std::string::npos);
  }
}

}  // namespace
}  // namespace orv
