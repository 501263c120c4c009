/*
 * Turns the Base64 text handed over by the camera control into a JPEG file in the session's cache
 * folder. The constructor wires the control's events to the form's methods; a taken picture goes
 * to GravaFotoWebCam, which checks length, encoding and image before it touches the disk. Its
 * result decides whether the dialog closes with OK or shows a message and stays open for another
 * try.
 */
#include "patients/f_webcam.h"

#include <cairo.h>

#include <fstream>
#include <optional>

#include "platform/base/base64.h"
#include "platform/report/image_decode.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_mensagens.h"

namespace orv {
namespace {

const char* const kArquivo = "webcam.jpg";

// Detection comes first, so another image type is refused without being decoded. The decode then
// catches data recognised as JPEG that cannot be read: the surface may be null or in an error
// state, and a non-null one is destroyed either way.
bool JpegLegivel(std::string_view bytes) {
  if (report::DetectImage(bytes) != report::ImageType::Jpeg) return false;
  cairo_surface_t* imagem = report::DecodeImage(bytes);
  if (!imagem) return false;
  const bool ok = cairo_surface_status(imagem) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(imagem);
  return ok;
}

}  // namespace

bool GravaFotoWebCam(const std::filesystem::path& pasta, std::string_view img) {
  // Longer text cannot decode to a picture within the limit: refused before decoding.
  if (img.empty() || img.size() > (kTamanhoMaximoWebCam + 2) / 3 * 4 + 4) return false;
  // The length test alone is not exact: it admits 1398108 characters, which can decode to 1048581
  // bytes, so the decoded size is compared with the limit of 1048576 again.
  const std::optional<std::string> bytes = Base64Decode(img);
  if (!bytes || bytes->size() > kTamanhoMaximoWebCam || !JpegLegivel(*bytes)) return false;
  // Written beside and renamed, so a failed write leaves the previous picture whole.
  const std::filesystem::path destino = pasta / kArquivo;
  const std::filesystem::path temporario = pasta / (std::string(kArquivo) + ".tmp");
  {
    std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // Closing flushes the buffer, so a full disk shows in the stream state tested next, as does a
    // failed open.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporario, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporario, destino, ec);
  if (ec) std::filesystem::remove(temporario, ec);
  return !ec;
}

TfrmWebCam& frmWebCam() { return web::Session::Current().Single<TfrmWebCam>(); }

TfrmWebCam::TfrmWebCam() : web::Form("frmWebCam") {
  SetCaption(" Capturar imagem usando WebCam");
  hfrWebCamPic = Add<web::WebCam>("hfrWebCamPic");
  hfrWebCamPic->SetPictureSize(320, 240);
  hfrWebCamPic->SetFallbackText("Vídeo não disponível.");
  hfrWebCamPic->SetButtonCaption("Tirar foto");
  pnBotoes = Add<web::TUniVantarelPanel>("pnBotoes");
  btnCancelar = pnBotoes->Add<web::Button>("btnCancelar", "Cancelar");

  hfrWebCamPic->OnSaveImg = [this](const std::string& img) { hfrWebCamPicSaveImg(img); };
  hfrWebCamPic->OnCameraError = [this](const std::string& erro) { hfrWebCamPicCameraError(erro); };
  // Cancelling does not touch the cache folder: a picture from an earlier take stays there.
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  OnShow = [this] { UniFormShow(); };
}

void TfrmWebCam::UniFormShow() { ConfiguraFormulario(this); }

void TfrmWebCam::hfrWebCamPicSaveImg(const std::string& img) {
  if (!GravaFotoWebCam(GetSession().CacheDir(), img)) {
    MostraMensagem("Não foi possível gravar a imagem da câmera.", 1);
    hfrWebCamPic->Resume();
    return;
  }
  SetModalResult(web::mrOk);
}

void TfrmWebCam::hfrWebCamPicCameraError(const std::string&) {
  MostraMensagem("Não foi possível acessar a câmera.", 1);
}

}  // namespace orv
