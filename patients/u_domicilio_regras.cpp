/*
 * Holds the rules of a household record as functions and fixed tables: territory codes, a risk
 * score, a vulnerability class and the columns to write back to the members. ScoreCoelho takes the
 * counts in the order of ItensCoelho and the room class from ClasseComodo, and ClasseRisco turns
 * its total into a class. Nothing here touches the database: callers receive SQL conditions and
 * column lists to carry out. The tables are built on first use and do not change afterwards.
 */
#include "patients/u_domicilio_regras.h"

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"

namespace orv {

std::optional<std::string> NormalizaCodigo(const std::string& texto, TParteCodigo parte) {
  const std::string t = Trim(texto);
  // An empty code is accepted and comes back as "", whereas nullopt means the text was refused.
  if (t.empty()) return std::string();
  if (parte == TParteCodigo::MicroArea && t == "FA") return t;
  const bool curto = parte == TParteCodigo::Segmento || parte == TParteCodigo::MicroArea;
  // Digits only: a sign or a number too wide for the column is no code.
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  const std::optional<int> n = TryStrToInt(t);
  // The value is limited, not the number of digits: "0012" passes as a microarea because it is 12,
  // while "100" is refused there and accepted for the wider parts.
  if (!n || *n > (curto ? 99 : 9999)) return std::nullopt;
  return ComZeros(*n, curto ? 2 : 4);
}

const std::vector<TItemCoelho>& ItensCoelho() {
  static const std::vector<TItemCoelho> itens = {
      {"QT_PAC_ACAMADO", "Acamados/Domiciliados", 3},
      {"QT_PAC_DEF_FISICO", "com Deficiência Física", 3},
      {"QT_PAC_DEF_MENTAL", "com Deficiência Mental", 3},
      {"QT_PAC_DESNUTRIDO", "com Desnutrição Grave", 3},
      {"QT_PAC_DEP_QUIMICO", "com Dependência Química", 2},
      {"QT_PAC_DESEMPREGADO", "Desempregados", 2},
      {"QT_PAC_ANALFABETO", "Analfabetos", 1},
      {"QT_PAC_MENOR_6MESES", "com menos de 06 Meses", 1},
      {"QT_PAC_MAIOR_70", "com mais de 70 Anos", 1},
      {"QT_PAC_HIPERTENSO", "com Hipertensão Sistêmica", 1},
      {"QT_PAC_DIABETICO", "com Diabetes (tipo I ou II)", 1},
  };
  return itens;
}

const std::vector<TComodo>& ClassesComodo() {
  static const std::vector<TComodo> classes = {{"Maior que 1", "3"}, {"Igual a 1", "2"}, {"Menor que 1", "0"}};
  return classes;
}

std::optional<std::string> ClasseComodo(int habitantes, int comodos) {
  // Without both numbers there is no ratio to class. Otherwise 5 people in 4 rooms give "3", 4 in
  // 4 give "2" and 3 in 4 give "0".
  if (habitantes <= 0 || comodos <= 0) return std::nullopt;
  if (habitantes > comodos) return "3";
  if (habitantes == comodos) return "2";
  return "0";
}

int ScoreCoelho(const std::vector<int>& quantidades, bool saneamento_ruim, const std::string& comodo) {
  int score = 0;
  const auto& itens = ItensCoelho();
  // Counts and weights pair up by position, and counts missing at the end add nothing. One
  // bedridden member and two over 70 give 3 + 2 = 5; bad sanitation and room class "2" make it 5 +
  // 3 + 2 = 10, which is R03.
  for (size_t i = 0; i < itens.size() && i < quantidades.size(); ++i) score += quantidades[i] * itens[i].peso;
  if (saneamento_ruim) score += 3;
  if (comodo == "3") score += 3;
  else if (comodo == "2") score += 2;
  return score;
}

TRisco ClasseRisco(int score) {
  // Tested from the highest limit down, so the first one reached decides: 8 gives R02 and 4 gives
  // Nenhum.
  if (score >= 9) return {"R03", "R03"};
  if (score >= 7) return {"R02", "R02"};
  if (score >= 5) return {"R01", "R01"};
  return {"Nenhum", "R00"};
}

const std::vector<TPerguntaEVFam>& PerguntasEVFam() {
  static const std::vector<TPerguntaEVFam> perguntas = {
      {"FLG_PAC_DIF_FINANCEIRA", "1. Alguém do domicílio passa por dificuldades financeiras?"},
      {"FLG_DOM_FALTA_DINHEIRO", "2. Falta dinheiro para atender as necessidades do domicílio?"},
      {"FLG_DOM_DIF_ALIMENTO", "3. Existem dificuldades de acesso a diferentes tipos de alimentos?"},
      {"FLG_PAC_MEDICAMENTO", "4. Alguém no domicílio faz uso de medicamentos?"},
      {"FLG_PAC_5_MEDICAMENTO", "5. Alguém no domicílio faz uso de 5 ou mais tipos de medicamentos por dia?"},
      {"FLG_PAC_REQ_CUIDADO", "6. Alguém no domicílio possui condição de saúde que requer cuidados contínuos?"},
      {"FLG_PAC_DIF_ATIVIDADE", "7. Alguém no domicílio tem dificuldades para realizar atividades do dia a dia?"},
      {"FLG_PAC_REQ_AJUDA",
       "8. Alguém no domicílio necessita de ajuda para realizar seus cuidados diários de saúde?"},
      {"FLG_PAC_MAE_AUSENTE", "9. Alguém no domicílio teve a mãe ausente durante a infância?"},
      {"FLG_PAC_PAI_AUSENTE", "10. Alguém no domicílio teve o pai ausente durante a infância?"},
      {"FLG_PAC_ABANDONADO", "11. Algum familiar já esteve em situação de abandono pela família?"},
      {"FLG_PAC_CONV_VIOLENTO", "12. Alguém no domicílio convive com pessoas violentas?"},
      {"FLG_PAC_VIOLENTADO", "13. Alguém em seu domicílio já foi vítima de violência?"},
      {"FLG_DOM_VIOLENCIA", "14. Acontece violência em sua casa?"},
  };
  return perguntas;
}

std::optional<TVulnerabilidade> ClasseVulnerabilidade(int sim) {
  // 14 is the number of questions in PerguntasEVFam, so a question added there needs this limit
  // raised.
  if (sim < 0 || sim > 14) return std::nullopt;
  if (sim >= 7) return TVulnerabilidade{"Alta", "A"};
  if (sim >= 5) return TVulnerabilidade{"Moderada", "M"};
  return TVulnerabilidade{"Baixa", "B"};
}

std::string MarcadorEndereco(const std::string& endereco, const std::string& numero) {
  // The mark and its blank take 12 of the 50, leaving 38 for the street and number. As the cut is
  // at the end, a long street loses the number first.
  return Utf8Left("[ATUALIZAR] " + endereco + " " + numero, 50);
}

// Each entry gives the member's column, the kind of value, the column it is taken from and a fixed
// text, with "" where one does not apply. The lambdas append to r, so the order of their calls is
// the order of the list.
std::vector<TColunaRetorno> ColunasRetorno(TGravacaoMembros variante, bool removido) {
  using V = TValorRetorno;
  static const char* const kCodigo[] = {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA"};
  static const char* const kEndereco[] = {"CD_LOGRADOURO", "ENDERECO", "NUMERO", "CD_BAIRRO", "CD_MUNICIPIO"};
  std::vector<TColunaRetorno> r;
  auto saida = [&] {
    // Where he was goes into the _EXC columns before his code is cleared.
    for (const char* c : kCodigo) r.push_back({std::string(c) + "_EXC", V::CodigoAnterior, c, ""});
    for (const char* c : kCodigo) r.push_back({c, V::Limpa, "", ""});
    r.push_back({"ESUS_SITUACAO", V::Situacao, "", "M"});
    r.push_back({"DTMUDANCA", V::Hoje, "", ""});
  };
  auto endereco_apagado = [&] {
    r.push_back({"CD_LOGRADOURO", V::Limpa, "", ""});
    r.push_back({"ENDERECO", V::Marcador, "", ""});
    for (const char* c : {"NUMERO", "CD_BAIRRO", "FONE", "CD_MUNICIPIO", "CEP"}) r.push_back({c, V::Limpa, "", ""});
  };
  auto mantido = [&] {
    for (const char* c : kCodigo) r.push_back({c, V::DoDomicilio, c, ""});
    for (const char* c : kEndereco) r.push_back({c, V::DoDomicilio, c, ""});
    // A blank household phone or postal code leaves the member's own.
    for (const char* c : {"FONE", "CEP"}) r.push_back({c, V::DoDomicilioSePreenchido, c, ""});
    r.push_back({"ESUS_RESP_FAMILIA", V::DaLinha, "ESUS_RESP_FAMILIA", ""});
  };
  switch (variante) {
    case TGravacaoMembros::Salvar:
      // A member taken out by a save keeps his address columns; the removals of the other two
      // variants clear them and mark ENDERECO.
      if (removido) {
        saida();
        r.push_back({"ATIVO", V::Ativo, "", ""});
        r.push_back({"ESUS_RESP_FAMILIA", V::Limpa, "", ""});
      } else {
        mantido();
        // A member who is in the household has no former code, so what an earlier exit put into
        // the _EXC columns is wiped.
        for (const char* c : kCodigo) r.push_back({std::string(c) + "_EXC", V::Limpa, "", ""});
        r.push_back({"ESUS_SITUACAO", V::Situacao, "", "S"});
        r.push_back({"ATIVO", V::Ativo, "", ""});
      }
      break;
    case TGravacaoMembros::AtualizarQuantidades:
      if (removido) {
        // His code and address are cleared; where he went and when stay as they were.
        for (const char* c : kCodigo) r.push_back({c, V::Limpa, "", ""});
        endereco_apagado();
        r.push_back({"ESUS_RESP_FAMILIA", V::Limpa, "", ""});
      } else {
        mantido();
      }
      break;
    // removido is not looked at here: the list is the same, in the same order, as for a member
    // removed under AtualizarQuantidades.
    case TGravacaoMembros::Excluir:
      for (const char* c : kCodigo) r.push_back({c, V::Limpa, "", ""});
      endereco_apagado();
      r.push_back({"ESUS_RESP_FAMILIA", V::Limpa, "", ""});
      break;
  }
  return r;
}

// The columns stand in the order of ItensCoelho, so counts taken in this order fit ScoreCoelho;
// keep the two tables in step. Conditions with OR carry no parentheses around the whole, so add
// them before joining one with AND. Only the two age conditions use :HOJE. A member counts once
// per column but can count in several: hypertension with diabetes adds 1 + 1.
const std::vector<TContagemRisco>& ContagensRisco() {
  static const std::vector<TContagemRisco> contagens = {
      {"QT_PAC_ACAMADO", "ESUS_ACAMADO = 'S' OR ESUS_DOMICILIADO = 'S'"},
      {"QT_PAC_DEF_FISICO", "DEF_FISICA = 'S'"},
      {"QT_PAC_DEF_MENTAL", "DEF_MENTAL = 'S'"},
      {"QT_PAC_DESNUTRIDO", "DESNUTRIDO = 'S'"},
      {"QT_PAC_DEP_QUIMICO", "FLG_DEP_QUIMICO = 'T' OR FLG_ALCOOLISMO = 'S' OR FUMANTE = 'T'"},
      {"QT_PAC_DESEMPREGADO", "SITUACAO_MERCADO = 'Desempregado'"},
      {"QT_PAC_ANALFABETO", "ESCOLARIDADE = '15'"},
      {"QT_PAC_MENOR_6MESES", "(CAST(:HOJE AS DATE) - CAST(DATANASCIMENTO AS DATE)) <= 180"},
      {"QT_PAC_MAIOR_70", "(CAST(:HOJE AS DATE) - CAST(DATANASCIMENTO AS DATE)) >= 26267"},
      {"QT_PAC_HIPERTENSO", "HIPERTENSO = 'T'"},
      {"QT_PAC_DIABETICO", "DIABETICO = 'T' OR INSULINA = 'T'"},
  };
  return contagens;
}

}  // namespace orv
