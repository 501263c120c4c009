// The household register's rules that need no screen: territory codes, the Coelho family risk score and
// its crowding class, the EVFam vulnerability class, the address marker of a member taken out, the
// columns the member write-back sets, and the conditions of the risk counts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv {

// --- Territory codes ---

enum class TParteCodigo { Segmento, Area, MicroArea, Familia };
// The typed text zero-padded (segment and microarea 2 digits up to 99, area and family 4 up to 9999);
// "FA" stays as it is in a microarea; "" for a blank text; nullopt for anything else.
std::optional<std::string> NormalizaCodigo(const std::string& texto, TParteCodigo parte);

// --- Coelho scale ---

struct TItemCoelho {
  const char* coluna;  // DOMICILIO
  const char* rotulo;
  int peso;
};
// The eleven quantities, in the order of the page.
const std::vector<TItemCoelho>& ItensCoelho();

// Crowding choices of FLG_DOM_PAC_COMODO: the item shown and the value stored (the scale's points).
struct TComodo {
  const char* item;
  const char* valor;
};
const std::vector<TComodo>& ClassesComodo();
// Inhabitants per room: "3" above 1, "2" exactly 1, "0" below 1; nullopt when either count is not above 0.
std::optional<std::string> ClasseComodo(int habitantes, int comodos);

// The score: each quantity times its weight, 3 for poor sanitation, and the crowding points (the stored
// value "3", "2", "0"; blank or anything else counts 0).
int ScoreCoelho(const std::vector<int>& quantidades, bool saneamento_ruim, const std::string& comodo);

struct TRisco {
  const char* rotulo;  // "Risco:"
  const char* valor;   // FLG_RISCO
};
TRisco ClasseRisco(int score);

// --- EVFam ---

struct TPerguntaEVFam {
  const char* coluna;
  const char* texto;
};
// The fourteen questions, in order.
const std::vector<TPerguntaEVFam>& PerguntasEVFam();

struct TVulnerabilidade {
  const char* rotulo;
  const char* valor;  // FLG_VULNERABILIDADE
};
// 0..4 "Baixa", 5..6 "Moderada", 7..14 "Alta"; nullopt outside 0..14.
std::optional<TVulnerabilidade> ClasseVulnerabilidade(int sim);

// --- Member write-back ---

// "[ATUALIZAR] " + street + " " + number, cut to 50 characters.
std::string MarcadorEndereco(const std::string& endereco, const std::string& numero);

enum class TGravacaoMembros { Salvar, AtualizarQuantidades, Excluir };

enum class TValorRetorno {
  DoDomicilio,           // the household's value
  DoDomicilioSePreenchido,  // the household's value when it is not blank; else unchanged
  CodigoAnterior,        // the member's code before this write (the _EXC columns)
  Limpa,                 // null
  Situacao,              // `texto`
  Hoje,                  // today
  Marcador,              // MarcadorEndereco of the household
  DaLinha,               // the member row's value (ESUS_RESP_FAMILIA)
  Ativo,                 // "T"
};
struct TColunaRetorno {
  std::string coluna;  // CADSOCIAL
  TValorRetorno valor;
  std::string origem;  // the household's column (DoDomicilio*), or the code column (CodigoAnterior)
  std::string texto;   // Situacao
};
// The columns one member's patient record gets; columns not listed stay unchanged. The _EXC columns
// come before the code columns they save.
std::vector<TColunaRetorno> ColunasRetorno(TGravacaoMembros variante, bool removido);

// --- Risk counts ---

struct TContagemRisco {
  const char* coluna;    // DOMICILIO
  const char* condicao;  // over CADSOCIAL, may use :HOJE (today)
};
const std::vector<TContagemRisco>& ContagensRisco();

// Whole days from birth to today counted as under six months (180 or less) and as over 70 (26267 or more).
inline constexpr int kDiasSeisMeses = 180;
inline constexpr int kDiasSetenta = 26267;

}  // namespace orv
