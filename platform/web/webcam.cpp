/*
 * Carries the camera's settings to the browser and hands its pictures and errors to the handlers.
 * An event without a handler is ignored.
 */
#include "platform/web/webcam.h"

#include "platform/web/json_out.h"
#include "platform/web/protocol.h"

namespace orv::web {

WebCam::WebCam(Container* parent, std::string name) : Control(parent, std::move(name)) {}

void WebCam::SetPictureSize(int width, int height) {
  const bool w = Assign(width_, width);
  // Both sizes are assigned before the test; with w first, the short circuit would skip the height
  // whenever the width changed.
  if (Assign(height_, height) || w) Changed();
}

void WebCam::SetButtonCaption(const std::string& caption) {
  if (Assign(caption_, caption)) Changed();
}

void WebCam::SetFallbackText(const std::string& text) {
  if (Assign(fallback_, text)) Changed();
}

void WebCam::Resume() {
  // A count rather than a flag, so that each call gives the browser a new value.
  ++resume_;
  Changed();
}

void WebCam::HandleEvent(const ClientEvent& ev) {
  if (ev.name == "saveimg" && OnSaveImg) {
    auto img = ev.params.find("img");
    OnSaveImg(img == ev.params.end() ? std::string() : img->second);
  } else if (ev.name == "camerror" && OnCameraError) {
    OnCameraError(ev.value);
  }
}

void WebCam::WriteProps(JsonOut& out) const {
  out.Field("pw", width_).Field("ph", height_).Field("text", caption_).Field("fallback", fallback_);
  if (resume_) out.Field("resume", resume_);
}

void WebCam::ListEvents(std::vector<const char*>& events) const {
  if (OnSaveImg) events.push_back("saveimg");
  if (OnCameraError) events.push_back("camerror");
}

}  // namespace orv::web
