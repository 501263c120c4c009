// One TISS message over a pugixml tree: the root and header of a pass, the lot's guides, the element
// writer the guide routines fill them with, the hash and the ISO-8859-1 bytes written to the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace orv {

struct TVersaoTiss;
struct TPassoTiss;

// What a lot refuses an account for: its guide, the element below the guide and why.
struct TProblemaTiss {
  int conta = 0;
  std::string guia;
  std::string elemento;
  std::string motivo;
};

// The header's values, read from the account list when the pass starts.
struct TCabecalhoTiss {
  int64_t transacao = 0;
  DateTime momento;
  std::string cd_convenio_tiss;
  std::string cd_hosp_convenio;
  std::string cgc;
  std::string registro_ans;
};

// A guide of the message and whose it is.
struct TGuiaMensagem {
  int conta = 0;
  std::string guia;
};

class TMensagemTiss {
 public:
  TMensagemTiss(const TVersaoTiss& versao, const TPassoTiss& passo, const TCabecalhoTiss& cabecalho,
                std::string numero_lote);
  ~TMensagemTiss();
  TMensagemTiss(const TMensagemTiss&) = delete;
  TMensagemTiss& operator=(const TMensagemTiss&) = delete;

  // Sets numeroLote and appends a new guide of the pass's kind for `conta`; `guia` names it in lists.
  pugi::xml_node NovaGuia(int conta, std::string guia);
  // Writes `valor` at `caminho` ("a/b/c", TISS names without prefix) below `pai`: the groups of the path
  // are those last written when they are the parent's last child, otherwise new; the leaf is always new.
  // The value is normalised (TextoTiss) and its accents made plain; one with a character still outside
  // ASCII is listed against the guide.
  pugi::xml_node Escreve(pugi::xml_node pai, std::string_view caminho, std::string_view valor);
  // Lists a problem of the guide that holds `no` (an account's missing data, a code outside a table).
  void Lista(pugi::xml_node no, std::string_view elemento, std::string motivo);

  const TVersaoTiss& Versao() const { return versao_; }
  const TPassoTiss& Passo() const { return passo_; }
  int Guias() const { return static_cast<int>(guias_.size()); }
  const std::vector<TGuiaMensagem>& GuiasDaMensagem() const { return guias_; }
  const std::vector<TProblemaTiss>& Problemas() const { return problemas_; }
  const std::string& NumeroLote() const { return numero_lote_; }

  // Hashes the message (LimpaXML, then `calcula_hash`) and writes the epilogue; an empty hash stops it.
  void Fecha(const std::function<std::string(const std::string&)>& calcula_hash);
  // The epilogue with a placeholder of the hash's form, for a message validated before its numbers exist.
  void FechaProvisoria();
  // Puts the run's numbers into a message built with placeholders; Fecha hashes it again.
  void Numera(int64_t transacao, std::string numero_lote);
  const std::string& Hash() const { return hash_; }
  // The message in ISO-8859-1, indented, with its declaration.
  std::string Serializa() const;

  pugi::xml_document& Documento() { return *doc_; }
  // The guide index (0 = first) of a node inside guiasTISS, -1 outside.
  int IndiceGuia(pugi::xml_node no) const;

 private:
  const TVersaoTiss& versao_;
  const TPassoTiss& passo_;
  std::unique_ptr<pugi::xml_document> doc_;
  std::string numero_lote_;
  std::vector<TGuiaMensagem> guias_;
  std::vector<TProblemaTiss> problemas_;
  std::string hash_;
};

// The hash input of a message: the texts of its leaf elements in document order, the hash element's
// left out.
std::string LimpaXML(const pugi::xml_node& raiz);

// The element path of `no` below its guide ("profissionalExecutante/CBOS"), prefixes dropped.
std::string CaminhoNaGuia(pugi::xml_node no);

}  // namespace orv
