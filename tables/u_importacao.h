// What the reference-table import forms share: their upload's settings and how often a loop pushes
// its count to the browser.
#pragma once

#include "platform/web/controls.h"

namespace orv {

// The upload of the import forms: its title, size limit and the message of a file over it.
void ConfiguraUploadZAV(web::FileUpload& upload);

// Whether record `n` of `total` pushes the count: every tenth of the total, every record below ten.
inline bool HoraDeAtualizar(int n, int total) {
  int decimo = total / 10;
  return decimo == 0 || n % decimo == 0;
}

}  // namespace orv
