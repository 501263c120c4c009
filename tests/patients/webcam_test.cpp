// The camera dialog: what the server writes for the picture the browser sends, and the dialog's answers,
// driven through the session protocol (the browser's side is tests/patients/webcam_e2e).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "patients/f_webcam.h"
#include "platform/base/base64.h"
#include "platform/report/image_decode.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/support/imagens.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using web::test::TestClient;

// Reads raw bytes, so pictures compare exactly. A file that cannot be opened gives an empty
// string, which equals none of the pictures compared here.
std::string ConteudoWebcamTest(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GravaFotoWebCam, OnlyAReadableJpegWithinTheLimitIsWritten) {
  const std::string jpeg = test::JpegBytes(320, 240);
  // A JPEG's signature on bytes that are no picture.
  const std::string quebrado = jpeg.substr(0, 40);
  // The length 4 is given because these are raw bytes, not text. The resize then fills up to 2
  // MiB, so the data starts like a JPEG but no picture follows.
  std::string grande = std::string("\xFF\xD8\xFF\xE0", 4);
  grande.resize(2 * 1024 * 1024, 'x');
  struct Caso {
    const char* nome;
    std::string img;
    bool gravada;
  };
  // The function takes bare Base64: the asterisks are outside the alphabet, and a whole data URL
  // is refused because its prefix is not picture data. The PNG is a sound picture and fails for
  // its format alone.
  const Caso casos[] = {
      {"JPEG", Base64Encode(jpeg), true},
      {"PNG", Base64Encode(test::PngBytes(320, 240)), false},
      {"Base64 inválido", "/9j/4AAQ***", false},
      {"vazio", "", false},
      {"JPEG truncado", Base64Encode(quebrado), false},
      {"2 MB", Base64Encode(grande), false},
      {"data URL inteira", "data:image/jpeg;base64," + Base64Encode(jpeg), false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new folder for each case keeps one case's file from deciding the next one's result.
    test::TempDir pasta("orv-webcam");
    // A picture of an earlier capture stays as it was when the new one is refused.
    const std::string anterior = test::JpegBytes(16, 16);
    // The unnamed stream closes at the end of this statement, so the earlier picture is on disk
    // before the function under test runs.
    std::ofstream(pasta / "webcam.jpg", std::ios::binary) << anterior;
    EXPECT_EQ(GravaFotoWebCam(pasta.path(), c.img), c.gravada);
    // An accepted picture is stored byte for byte as sent, not encoded again; a refused one leaves
    // the old bytes.
    EXPECT_EQ(ConteudoWebcamTest(pasta / "webcam.jpg"), c.gravada ? jpeg : anterior);
    EXPECT_FALSE(std::filesystem::exists(pasta / "webcam.jpg.tmp"));
  }
}

// The host opens the dialog as the patient form does and shows its modal result.
class TfrmHospedeiroWebCam : public web::Form {
 public:
  // The label is set only once ShowModal returns, so an empty label means the dialog is still open
  // and a number is its answer.
  TfrmHospedeiroWebCam() : Form("frmHospedeiro") {
    SetCaption("Teste");
    lblResultado = Add<web::Label>("lblResultado");
    Add<web::Button>("btnFoto", "Foto")->OnClick = [this] {
      lblResultado->SetCaption(std::to_string(frmWebCam().ShowModal()));
    };
  }
  web::Label* lblResultado;
};

// Each test gets its own client and session. The order is Abre, then Envia, because Envia looks up
// the id of a control that exists only while the dialog is open.
class FormWebCam : public ::testing::Test {
 protected:
  void SetUp() override {
    c = std::make_unique<TestClient>([](web::Session&, const web::QueryParams&) {
      return std::unique_ptr<web::Form>(std::make_unique<TfrmHospedeiroWebCam>());
    });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnFoto"); }));
  }
  // A failed ASSERT here leaves only this helper, not the test that called it.
  void Abre() {
    c->Click("btnFoto");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("hfrWebCamPic"); }));
  }
  // Plays the browser's part: the picture travels as the img parameter of a saveimg event, and the
  // wait lets the server finish before the caller looks at the file.
  void Envia(const std::string& img) {
    c->Send(c->Id("hfrWebCamPic"), "saveimg", "", {}, {{"img", img}});
    c->WaitIdle();
  }
  std::filesystem::path Arquivo() { return c->session().CacheDir() / "webcam.jpg"; }
  std::unique_ptr<TestClient> c;
};

TEST_F(FormWebCam, APictureTakenIsLeftAsWebcamJpgAndClosesWithOk) {
  Abre();
  EXPECT_EQ(c->Prop("hfrWebCamPic", "text"), "Tirar foto");
  EXPECT_EQ(c->Prop("hfrWebCamPic", "fallback"), "Vídeo não disponível.");
  EXPECT_EQ(c->Prop("hfrWebCamPic", "pw"), 320);
  EXPECT_EQ(c->Prop("hfrWebCamPic", "ph"), 240);
  const std::string primeira = test::JpegBytes(320, 240);
  Envia(Base64Encode(primeira));
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "1"; }));
  EXPECT_EQ(ConteudoWebcamTest(Arquivo()), primeira);

  // A second capture of the session replaces the first.
  Abre();
  // The different size gives different bytes, so the comparison below holds only if the first file
  // was replaced.
  const std::string segunda = test::JpegBytes(32, 24);
  Envia(Base64Encode(segunda));
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "1"; }));
  EXPECT_EQ(ConteudoWebcamTest(Arquivo()), segunda);
}

TEST_F(FormWebCam, ARefusedPictureOrCameraWritesNothingAndKeepsTheDialogOpen) {
  Abre();
  // Kept from before the refusals, because the property's change is what shows that the live
  // picture was resumed.
  const nlohmann::json retomadas = c->Prop("hfrWebCamPic", "resume");
  for (const std::string& img : {Base64Encode(test::PngBytes(320, 240)), std::string("%%%"),
                                 Base64Encode(std::string(2 * 1024 * 1024, '\xFF'))}) {
    Envia(img);
    ASSERT_TRUE(c->WaitFor([&] { return test::UltimaMensagem(*c) == "Não foi possível gravar a imagem da câmera."; }));
    EXPECT_FALSE(std::filesystem::exists(Arquivo()));
    EXPECT_TRUE(c->Has("hfrWebCamPic"));
    EXPECT_EQ(c->Text("lblResultado"), "");
  }
  // The live picture is shown again for another try.
  EXPECT_NE(c->Prop("hfrWebCamPic", "resume"), retomadas);

  // NotAllowedError is the name browsers give a denied permission. The user sees a general message
  // instead, and the dialog stays open, so Cancel can still close it with 2.
  c->Send(c->Id("hfrWebCamPic"), "camerror", "NotAllowedError");
  ASSERT_TRUE(c->WaitFor([&] { return test::UltimaMensagem(*c) == "Não foi possível acessar a câmera."; }));
  c->Click("btnCancelar");
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "2"; }));
  EXPECT_FALSE(std::filesystem::exists(Arquivo()));
}

}  // namespace
}  // namespace orv
