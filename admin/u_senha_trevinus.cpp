/*
 * Keeps one password-change callback for the whole process behind a mutex; the getter returns a
 * copy, so callers run it without holding the lock.
 */
#include "admin/u_senha_trevinus.h"

#include <mutex>

namespace orv {
namespace {

std::mutex& Trava() {
  static std::mutex m;
  return m;
}
AlteracaoSenhaTrevinus& Atual() {
  static AlteracaoSenhaTrevinus f;
  return f;
}

}  // namespace

void DefineAlteracaoSenhaTrevinus(AlteracaoSenhaTrevinus alteracao) {
  std::lock_guard<std::mutex> l(Trava());
  Atual() = std::move(alteracao);
}

AlteracaoSenhaTrevinus AlteracaoSenha() {
  std::lock_guard<std::mutex> l(Trava());
  return Atual();
}

}  // namespace orv
