// The browser's camera as a control: the live picture (video only, no sound), a hidden drawing area of the
// same size and a button that takes the current picture as a JPEG and sends its Base64 text. The browser
// releases the camera when the control goes away.
#pragma once

#include <functional>
#include <string>

#include "platform/web/control.h"

namespace orv::web {

class WebCam : public Control {
 public:
  WebCam(Container* parent, std::string name);
  const char* Kind() const override { return "webcam"; }
  // The size of the live picture and of the JPEG taken (320 by 240 unless set).
  void SetPictureSize(int width, int height);
  int PictureWidth() const { return width_; }
  int PictureHeight() const { return height_; }
  void SetButtonCaption(const std::string& caption);
  // Shown by a browser that cannot play the video.
  void SetFallbackText(const std::string& text);
  // Shows the live picture again after a capture was refused.
  void Resume();
  // "saveimg": the picture taken, as Base64 text of a JPEG (the parameter "img").
  std::function<void(const std::string& img)> OnSaveImg;
  // The browser could not open the camera (refused, absent, busy); the browser's error name.
  std::function<void(const std::string& error)> OnCameraError;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  void ListEvents(std::vector<const char*>& events) const override;

 private:
  int width_ = 320;
  int height_ = 240;
  std::string caption_;
  std::string fallback_;
  int resume_ = 0;
};

}  // namespace orv::web
