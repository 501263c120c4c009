// The server of the camera end-to-end test: sessions whose main form opens the camera dialog as the
// patient form does and then shows the capture's number, the modal result and the size "webcam.jpg"
// decodes to ("sem arquivo" when there is none). Prints "PORT <n>" and serves until stdin closes.
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "patients/f_webcam.h"
#include "platform/report/image_decode.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/session.h"
#include "tests/support/e2e_server.h"

namespace orv {
namespace {

std::string TamanhoFoto(const std::filesystem::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return "sem arquivo";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  cairo_surface_t* s = report::DecodeImage(bytes.str());
  if (!s) return "ilegível";
  const std::string tamanho =
      std::to_string(cairo_image_surface_get_width(s)) + "x" + std::to_string(cairo_image_surface_get_height(s));
  cairo_surface_destroy(s);
  return tamanho;
}

class TfrmTesteFoto : public web::Form {
 public:
  TfrmTesteFoto() : Form("frmTesteFoto") {
    SetCaption("Fotos de teste");
    lblResultado = Add<web::Label>("lblResultado", "nenhuma");
    Add<web::Button>("btnFoto", "Foto")->OnClick = [this] {
      const int resultado = frmWebCam().ShowModal();
      lblResultado->SetCaption(std::to_string(++capturas_) + ": " + std::to_string(resultado) + " " +
                               TamanhoFoto(GetSession().CacheDir() / "webcam.jpg"));
    };
  }

 private:
  web::Label* lblResultado;
  int capturas_ = 0;
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  web::ServerOptions options;
  return test::ServeForTests(options, [](web::Session&, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    return std::make_unique<TfrmTesteFoto>();
  });
}
