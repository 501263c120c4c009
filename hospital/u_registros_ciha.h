// The CIHA files' records as tables of the fixed-width writer: version 2's "I" and "C" records, and
// version 1's patients, individualised and consolidated records; and the totals of the consolidated
// counts in the order first met.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/data/variant.h"
#include "tables/u_arquivo_saida.h"

namespace orv::ciha {

enum class Origem { Internacao, Ficha, Sadt };

// One individualised row (an admission, or a procedure of a sheet or SADT order) as the records read it.
struct ContextoIndividual {
  Origem Fonte = Origem::Internacao;
  std::function<data::Variant(std::string_view)> Leitor;
  // The house numbers cut to fit the file, one text each (none twice), when given.
  std::vector<std::string>* Avisos = nullptr;
  data::Variant Coluna(std::string_view nome) const { return Leitor(nome); }
  std::string Texto(std::string_view nome) const;
};

// "Internação 12", "Ficha de atendimento 7 (CNES 2000001)", "SADT 3 (CNES 2000001)".
std::string DonoIndividual(const ContextoIndividual& c);

// One total of the consolidated counts; `Mes` is the month as MMYYYY that version 1 writes.
struct Total {
  std::string CNES, APRESENTACAO, CD_PROCED, REGISTRO_ANS, TIPO_CIH;
  int64_t QUANTIDADE = 0;
  std::string Mes;
  data::Variant Coluna(std::string_view nome) const;
};

// "Procedimento 0202010503 (tipo 1)".
std::string DonoTotal(const Total& t);

const LayoutSaida<ContextoIndividual>& RegistroI();               // 609
const LayoutSaida<Total>& RegistroC();                            // 38
const LayoutSaida<ContextoIndividual>& RegistroPaciente();        // 159
const LayoutSaida<ContextoIndividual>& RegistroIndividualizado();  // 248
const LayoutSaida<Total>& RegistroConsolidado();                  // 30

// The totals: a row adds its quantity to the total of the same procedure, insurer kind and ANS
// registration (exact texts), and of the same CNES when `por_unidade`; else it opens one, and the
// totals keep the order they were opened in.
class TTotais {
 public:
  explicit TTotais(bool por_unidade) : por_unidade_(por_unidade) {}
  void Acumula(const std::string& cnes, const std::string& apresentacao, int64_t quantidade,
               const std::string& registro_ans, const std::string& tipo_cih, const std::string& cd_proced);
  const std::vector<Total>& Linhas() const { return linhas_; }
  void Limpa();

 private:
  bool por_unidade_;
  std::vector<Total> linhas_;
  std::map<std::tuple<std::string, std::string, std::string, std::string>, size_t> indice_;
};

}  // namespace orv::ciha
