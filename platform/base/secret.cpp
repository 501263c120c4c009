/*
 * Overwrites a string's bytes before emptying it, as clear() alone would leave them in memory.
 */
#include "platform/base/secret.h"

#include <openssl/crypto.h>

namespace orv {

void WipeSecret(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace orv
