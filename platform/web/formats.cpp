/*
 * Hands out one immutable settings object, built on first call.
 */
#include "platform/web/formats.h"

namespace orv::web {

const FormatSettings& ConfiguraServidor() {
  static const FormatSettings settings;
  return settings;
}

}  // namespace orv::web
