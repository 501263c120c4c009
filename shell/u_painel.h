// The start page's dashboard as the main form hosts it: the parameter record the host fills, the page
// maker a subsystem registers, and the computation outside the session's events.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/firebird.h"

namespace orv {

struct pdmDashBoard {
  db::ConnectOptions _Conexao;  // the session's main database; every attachment of the dashboard copies it
  std::string _Login;
  std::string _LocalPath;
  std::string _LocalURL;
  int _AnoAtual = 0;
  int _AnoI = 0;  // first chart year; 0 = the first billed year
  int _AnoF = 0;  // last chart year; 0 = the last billed year
  int _Unidade = 0;
};

// Computes the page's lines for the parameters; runs outside any session, and throws on a failure.
using PaginaDashBoard = std::function<std::vector<std::string>(const pdmDashBoard& params, bool Animar)>;

inline constexpr const char* kTextoPainelIndisponivel = "Painel indisponível no momento.";

// The page as one text, its event calls aimed at the frame that shows it.
std::string TextoDashBoard(const std::vector<std::string>& linhas);

// The page, tried twice; nullopt after a second failure, whose cause goes to the server's log.
std::optional<std::string> CalculaDashBoard(const PaginaDashBoard& pagina, const pdmDashBoard& params, bool Animar);

// One thread of a main form that computes its dashboard: the newest request replaces one not yet begun;
// the destructor waits for the computation under way.
class TCalculoDashBoard {
 public:
  // Called on the thread with the request's number and the page (nullopt: unavailable).
  using Entrega = std::function<void(uint64_t pedido, std::optional<std::string> texto)>;

  TCalculoDashBoard(PaginaDashBoard pagina, Entrega entrega);
  ~TCalculoDashBoard();
  TCalculoDashBoard(const TCalculoDashBoard&) = delete;
  TCalculoDashBoard& operator=(const TCalculoDashBoard&) = delete;

  void Calcula(uint64_t pedido, pdmDashBoard params, bool Animar);

 private:
  struct Pedido {
    uint64_t numero = 0;
    pdmDashBoard params;
    bool animar = false;
  };
  void Trabalha();

  PaginaDashBoard pagina_;
  Entrega entrega_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<Pedido> pedido_;
  bool parar_ = false;
  std::thread thread_;
};

}  // namespace orv
