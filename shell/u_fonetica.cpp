#include "shell/u_fonetica.h"

#include "platform/base/charset.h"
#include "platform/base/collate.h"

namespace orv {
namespace {

// Step 1: upper case, accented capitals to their letters, Y to I, anything else above 127 to a blank.
std::string Dobra(std::string_view nome) {
  const std::string maiusculo = UpperCase(nome);
  std::string s;
  s.reserve(maiusculo.size());
  for (size_t pos = 0; pos < maiusculo.size();) {
    const char32_t c = NextCodePoint(maiusculo, pos);
    if (c == U'Y' || c == 0xDD || c == 0x178) s += 'I';
    else if (c < 128) s += static_cast<char>(c);
    else if (c >= 0xC0 && c <= 0xC5) s += 'A';
    else if (c == 0xC7) s += 'C';
    else if (c >= 0xC8 && c <= 0xCB) s += 'E';
    else if (c >= 0xCC && c <= 0xCF) s += 'I';
    else if (c == 0xD1) s += 'N';
    else if (c >= 0xD2 && c <= 0xD6) s += 'O';
    else if (c >= 0xD9 && c <= 0xDC) s += 'U';
    else s += ' ';
  }
  return s;
}

bool TerminaCom(const std::string& s, std::string_view fim) {
  return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

bool Vogal(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

std::string Chave(std::string s, bool pesquisa) {
  // Step 2: each trailing particle once, in this order, on what the previous test left.
  for (std::string_view fim : {" D", " DA", " DAS", " DE", " DI", " DO", " DOS"})
    if (TerminaCom(s, fim)) s.erase(s.size() - fim.size());
  // Step 3: inner particles with the blank before them; the blank after stays.
  for (std::string_view meio : {" DA ", " DAS ", " DE ", " DI ", " DO ", " DOS ", " E "})
    for (size_t p = s.find(meio); p != std::string::npos; p = s.find(meio)) s.erase(p, meio.size() - 1);
  // Step 4: a character equal to the next one goes; the walk moves on after a deletion too.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == s[i + 1]) s.erase(i, 1);

  // Step 5.
  std::string chave;
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    const char proximo = i + 1 < n ? s[i + 1] : '\0';
    const char anterior = i > 0 ? s[i - 1] : '\0';
    const bool ultimo = i + 1 == n;
    if (pesquisa && ultimo && std::string_view("CGPQSWZ").find(c) != std::string_view::npos) continue;
    switch (c) {
      case 'C':
        if (proximo == 'H') chave += 'X';
        else if (proximo == 'A' || proximo == 'O' || proximo == 'U') chave += 'K';
        else if (proximo == 'E' || proximo == 'I') chave += 'S';
        else chave += 'C';
        break;
      case 'G': chave += proximo == 'E' ? 'J' : 'G'; break;
      case 'P': chave += proximo == 'H' ? 'F' : 'P'; break;
      case 'Q': chave += proximo == 'U' ? 'K' : 'Q'; break;
      case 'S':
        if (Vogal(proximo)) chave += Vogal(anterior) ? 'Z' : 'S';
        else if (proximo == 'H') chave += 'X';
        else chave += 'S';
        break;
      case 'W': chave += 'V'; break;
      case 'Z': chave += (ultimo || proximo == ' ' || (i + 2 == n && s[n - 1] == '%')) ? 'S' : 'Z'; break;
      default:
        if (std::string_view("%ABDEFIJKLMNORTUVX").find(c) != std::string_view::npos) chave += c;
        break;
    }
  }
  return chave;
}

}  // namespace

std::string GeraFonetica(std::string_view Nome, bool Pesquisa) {
  try {
    return Chave(Dobra(Nome), Pesquisa);
  } catch (...) {
    return "";
  }
}

}  // namespace orv
