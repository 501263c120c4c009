// The camera dialog: the browser's camera live at 320 by 240 and "Tirar foto", which leaves the picture
// in the session cache folder as "webcam.jpg" and closes the dialog with OK. The patient form opens it
// modally for its photos and reads the file after OK; Cancel leaves nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/vantarel_controls.h"
#include "platform/web/webcam.h"

namespace orv {

// The largest picture taken from the camera (a 320 by 240 JPEG is some tens of kilobytes).
inline constexpr size_t kTamanhoMaximoWebCam = 1048576;

// Writes the Base64 text `img` into `pasta` as "webcam.jpg" (replacing it) when it decodes to a readable
// JPEG of at most kTamanhoMaximoWebCam bytes; otherwise writes nothing and returns false.
bool GravaFotoWebCam(const std::filesystem::path& pasta, std::string_view img);

class TfrmWebCam : public web::Form {
 public:
  TfrmWebCam();

  void UniFormShow();
  void hfrWebCamPicSaveImg(const std::string& img);
  void hfrWebCamPicCameraError(const std::string& erro);

  web::WebCam* hfrWebCamPic;
  web::TUniVantarelPanel* pnBotoes;
  web::Button* btnCancelar;
};

TfrmWebCam& frmWebCam();

}  // namespace orv
