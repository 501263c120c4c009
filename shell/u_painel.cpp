/*
 * Computes the dashboard page on a thread of its own and hands the text back through a callback.
 * Calcula puts a request in a one-place slot under the mutex and wakes Trabalha, which takes it,
 * runs CalculaDashBoard and calls entrega_ on that same thread. CalculaDashBoard calls the page
 * maker, whose lines TextoDashBoard joins and rewrites.
 */
#include "shell/u_painel.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace orv {

std::string TextoDashBoard(const std::vector<std::string>& linhas) {
  std::string texto;
  for (const std::string& l : linhas) texto += l + "\n";
  // The page names its frame by a placeholder, in any letter case; the frame's own element takes its place.
  static const std::string marca = "ajaxrequest(form.grafico";
  // Only A to Z change, byte for byte, so a position found in this copy is valid in texto too.
  std::string baixo = texto;
  for (char& c : baixo) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::string saida;
  size_t de = 0;
  for (size_t p = baixo.find(marca); p != std::string::npos; p = baixo.find(marca, de)) {
    saida.append(texto, de, p - de);
    saida += "ajaxRequest(this";
    de = p + marca.size();
  }
  saida.append(texto, de, std::string::npos);
  return saida;
}

std::optional<std::string> CalculaDashBoard(const PaginaDashBoard& pagina, const pdmDashBoard& params, bool Animar) {
  std::string causa;
  for (int tentativa = 0; tentativa < 2; ++tentativa) {
    try {
      return TextoDashBoard(pagina(params, Animar));
    } catch (const std::exception& e) {
      causa = e.what();
    }
  }
  std::fprintf(stderr, "orvalune: painel da unidade %d indisponível: %s\n", params._Unidade, causa.c_str());
  return std::nullopt;
}

// thread_ is the last member declared, so the mutex, the condition and the slot exist before
// Trabalha starts; keep it last.
TCalculoDashBoard::TCalculoDashBoard(PaginaDashBoard pagina, Entrega entrega)
    : pagina_(std::move(pagina)), entrega_(std::move(entrega)), thread_([this] { Trabalha(); }) {}

TCalculoDashBoard::~TCalculoDashBoard() {
  {
    std::lock_guard<std::mutex> l(mutex_);
    parar_ = true;
    pedido_.reset();
  }
  cv_.notify_all();
  // A computation under way still calls entrega_ during this wait, so whatever entrega_ uses must
  // still exist.
  thread_.join();
}

void TCalculoDashBoard::Calcula(uint64_t pedido, pdmDashBoard params, bool Animar) {
  {
    std::lock_guard<std::mutex> l(mutex_);
    pedido_ = Pedido{pedido, std::move(params), Animar};
  }
  cv_.notify_all();
}

void TCalculoDashBoard::Trabalha() {
  for (;;) {
    Pedido p;
    {
      std::unique_lock<std::mutex> l(mutex_);
      cv_.wait(l, [this] { return parar_ || pedido_.has_value(); });
      if (parar_) return;
      p = std::move(*pedido_);
      pedido_.reset();
    }
    // The lock is already released, so Calcula need not wait for a computation to end.
    std::optional<std::string> texto = CalculaDashBoard(pagina_, p.params, p.animar);
    entrega_(p.numero, std::move(texto));
  }
}

}  // namespace orv
