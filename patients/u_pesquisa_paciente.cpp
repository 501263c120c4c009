#include "patients/u_pesquisa_paciente.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "model/u_classe_cadsocial.h"
#include "platform/base/charset.h"
#include "platform/base/collate.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "shell/u_fonetica.h"
#include "shell/u_funcoes.h"

namespace orv {

const std::array<TCriterioPaciente, 16> kCriteriosPaciente = {{
    {"Nome", "NOME", ""},
    {"Nome da Mãe", "MAE", ""},
    {"RG", "RG", ""},
    {"Nascimento", "NOME", "99/99/9999"},
    {"Cartão SUS", "NCARTAO", ""},
    {"Matrícula", "NMATRICULA", ""},
    {"Uso Municipal", "USOMUN", ""},
    {"Área/MA/Família", "AREA;MICROAREA;FAMILIA", "9999/99/9999"},
    {"Microárea/Família", "AREA;MICROAREA;FAMILIA", "99/9999"},
    {"Prontuário Físico", "NOME", ""},
    {"Endereço", "ENDERECO;NUMERO", ""},
    {"Nome do Pai", "PAI", ""},
    {"Matrícula Anterior", "NOME", ""},
    {"CPF", "CPF", "999.999.999-99"},
    {"Nome Social", "NOME", ""},
    {"Telefone", "NOME", "(99)99999-9999"},
}};

namespace {

constexpr const char* kAtivo = " AND (COALESCE(C.ATIVO, 'T') = 'T')";
constexpr const char* kParticulas[] = {"D", "DA", "DAS", "DE", "DI", "DO", "DOS"};

bool Separador(char c) { return c == ' ' || c == '\r' || c == '\t'; }

std::string Caracteres(const std::string& texto, size_t inicio, size_t quantos) {
  return inicio < texto.size() ? texto.substr(inicio, quantos) : std::string();
}

namespace pesquisa_paciente {
std::string Chave(const std::string& palavra) { return UpperCase(Trim(GeraFonetica(palavra, true))); }
}  // namespace pesquisa_paciente

// "%" + each word (as `forma` gives it), "%" at the end when asked.
std::string PadraoContendo(const std::string& conteudo, std::string (*forma)(const std::string&)) {
  std::string padrao;
  for (const std::string& p : PalavrasNome(conteudo)) padrao += "%" + forma(p);
  return padrao;
}

std::string PalavraMaiuscula(const std::string& p) { return UpperCase(Trim(p)); }

// The expression of IDX_CADSOCIAL_NOME_GRUPO, written as the index has it so the query walks the index.
constexpr const char* kNomeNoGrupo =
    "CAST(SUBSTRING(C.NOME_FONETICO FROM 1 FOR 2) AS CHAR(2) CHARACTER SET WIN1252) || COALESCE(C.NOME, _WIN1252 '')";

// The keys and names of the matches, found by the criterion's own index; the program puts them in name
// order (walking the name index reads every patient before a rare match, and a sort in the database
// costs more than the reading).
std::string ConsultaChaves(const std::string& condicao) {
  return "SELECT C.NMATRICULA, C.NOME FROM CADSOCIAL C WHERE " + condicao + kAtivo;
}

}  // namespace

std::vector<std::string> PalavrasNome(const std::string& Conteudo) {
  std::vector<std::string> palavras;
  size_t i = 0;
  while (i < Conteudo.size()) {
    while (i < Conteudo.size() && Separador(Conteudo[i])) ++i;
    size_t inicio = i;
    while (i < Conteudo.size() && !Separador(Conteudo[i])) ++i;
    if (i == inicio) break;
    std::string palavra = Conteudo.substr(inicio, i - inicio);
    const bool ultima = i == Conteudo.size();
    bool particula = false;
    for (const char* p : kParticulas)
      if (Trim(palavra) == p) particula = true;
    if (ultima || !particula) palavras.push_back(std::move(palavra));
  }
  return palavras;
}

std::string PadraoNome(const std::string& Conteudo, int Opcao) {
  if (Opcao == opContendo) return PadraoContendo(Conteudo, pesquisa_paciente::Chave);
  return pesquisa_paciente::Chave(Trim(Conteudo));
}

std::string NormalizaTelefone(const std::string& Conteudo) {
  const std::string texto = Trim(Conteudo);
  if (texto.empty() || texto == "(  )     -") return "";
  const std::string digitos = SomenteNumeros(texto);
  if (digitos.size() != 11) return Conteudo;
  return "(" + digitos.substr(0, 2) + ")" + digitos.substr(2, 5) + "-" + digitos.substr(7, 4);
}

std::string CondicaoPadrao(const std::string& Coluna, const std::string& Padrao, const std::string& Nome,
                           std::vector<data::TParam>& Params) {
  const bool prefixo = !Padrao.empty() && Padrao.back() == '%' &&
                       Padrao.find_first_of("%_") == Padrao.size() - 1;
  if (prefixo) {
    Params.push_back({Nome, data::Variant(Padrao.substr(0, Padrao.size() - 1))});
    return Coluna + " STARTING WITH :" + Nome;
  }
  Params.push_back({Nome, data::Variant(Padrao)});
  return Coluna + " LIKE :" + Nome;
}

TConsultaPaciente MontaConsultaPaciente(int Criterio, int Opcao, const std::string& Conteudo) {
  TConsultaPaciente c;
  c.Conteudo = Conteudo;
  const std::string texto = Trim(Conteudo);
  const std::string comecando_ou_contendo = Opcao == opContendo ? "%" + texto + "%" : texto + "%";
  auto igual = [&](const std::string& coluna, const std::string& nome, data::Variant valor) {
    c.Params.push_back({nome, std::move(valor)});
    return coluna + " = :" + nome;
  };
  // Mother, father and social name: plain names, so the typed words themselves in typed order.
  auto nome_simples = [&](const std::string& coluna) {
    const std::string padrao =
        Opcao == opContendo ? PadraoContendo(Conteudo, PalavraMaiuscula) + "%" : texto + "%";
    return ConsultaChaves(CondicaoPadrao(coluna, padrao, "VALOR", c.Params));
  };
  switch (Criterio) {
    case 0: {
      const std::string padrao = PadraoNome(Conteudo, Opcao);
      if (Opcao == opComecando && padrao.size() > 1 && padrao.find_first_of("%_") == std::string::npos) {
        // Every match has the key's first two letters, and among those the index holds the names in
        // order: the first rows come from the walk, the key's own index skipping the other names' rows
        // (named in the plan: on few rows the optimizer would leave it out).
        c.Params.push_back({"GRUPO", data::Variant(padrao.substr(0, 2))});
        c.Params.push_back({"VALOR", data::Variant(padrao)});
        c.Sql = std::string("SELECT C.NMATRICULA, C.NOME FROM CADSOCIAL C WHERE ") + kNomeNoGrupo +
                " STARTING WITH :GRUPO AND C.NOME_FONETICO STARTING WITH :VALOR" + kAtivo +
                " PLAN (C ORDER IDX_CADSOCIAL_NOME_GRUPO INDEX (IDX_CADSOCIAL_NOME_FONETICO)) ORDER BY " + kNomeNoGrupo;
        c.OrdemNoBanco = true;
      } else if (padrao.size() > 1) {
        c.Sql = ConsultaChaves(CondicaoPadrao("C.NOME_FONETICO", padrao + "%", "VALOR", c.Params));
      } else {
        // Too short a key: the name itself, in the order its index gives, so the first rows come at once.
        const std::string nome = Opcao == opContendo ? padrao + "%" : texto + "%";
        c.Sql = "SELECT C.NMATRICULA, C.NOME FROM CADSOCIAL C WHERE " +
                CondicaoPadrao("C.NOME", nome, "VALOR", c.Params) + kAtivo + " ORDER BY C.NOME";
        c.OrdemNoBanco = true;
      }
      break;
    }
    case 1: c.Sql = nome_simples("C.MAE"); break;
    case 11: c.Sql = nome_simples("C.PAI"); break;
    case 14: c.Sql = nome_simples("C.ESUS_APELIDO"); break;
    case 2: c.Sql = ConsultaChaves(CondicaoPadrao("C.RG", texto + "%", "VALOR", c.Params)); break;
    case 3: {
      std::optional<Date> data = Date::ParseBR(texto);
      if (!data) throw data::EConvertError("'" + texto + "' não é uma data válida");
      c.Sql = ConsultaChaves(igual("C.DATANASCIMENTO", "VALOR", data::Variant(*data)));
      break;
    }
    case 4: c.Sql = ConsultaChaves(igual("C.NCARTAO", "VALOR", data::Variant(texto))); break;
    case 5: {
      std::optional<int> matricula = TryStrToInt(texto);
      if (!matricula) {
        c.Erro = "Conteúdo inválido para o filtro \"Matrícula\" !!!";
        return c;
      }
      c.Sql = ConsultaChaves(igual("C.NMATRICULA", "VALOR", data::Variant(*matricula)));
      break;
    }
    case 6: c.Sql = ConsultaChaves(CondicaoPadrao("C.USOMUN", comecando_ou_contendo, "VALOR", c.Params)); break;
    case 7:
      c.Sql = ConsultaChaves(igual("C.AREA", "AREA", data::Variant(Caracteres(Conteudo, 0, 4))) + " AND " +
                             igual("C.MICROAREA", "MICROAREA", data::Variant(Caracteres(Conteudo, 5, 2))) +
                             " AND " + igual("C.FAMILIA", "FAMILIA", data::Variant(Caracteres(Conteudo, 8, 4))));
      break;
    case 8:
      c.Sql = ConsultaChaves(igual("C.MICROAREA", "MICROAREA", data::Variant(Caracteres(Conteudo, 0, 2))) +
                             " AND " + igual("C.FAMILIA", "FAMILIA", data::Variant(Caracteres(Conteudo, 3, 4))));
      break;
    case kCriterioProntuario:
      // Driven by the unit's chart numbers: only patients with a number there can match.
      c.Sql = "SELECT C.NMATRICULA, C.NOME FROM CADSOCIAL_CADUNI CC JOIN CADSOCIAL C ON C.NMATRICULA = "
              "CC.NMATRICULA WHERE CC.CD_UNIDADE = :CD_UNIDADE_CADASTRO AND " +
              CondicaoPadrao("CC.USOMUN", comecando_ou_contendo, "VALOR", c.Params) + kAtivo;
      break;
    case 10: c.Sql = ConsultaChaves(CondicaoPadrao("C.ENDERECO", comecando_ou_contendo, "VALOR", c.Params)); break;
    case 12: {
      // Both columns hold numbers: a content that is none names no patient.
      std::optional<int> anterior = TryStrToInt(texto);
      if (!anterior) break;
      c.Params.push_back({"VALOR", data::Variant(*anterior)});
      c.Sql = std::string("SELECT C.NMATRICULA, C.NOME FROM CADSOCIAL C WHERE C.NMATRICULA_ANT = :VALOR") + kAtivo +
              " UNION SELECT C.NMATRICULA, C.NOME FROM CADSOCIAL_HISTORICO H JOIN CADSOCIAL C ON C.NMATRICULA = "
              "H.NMATRICULA WHERE H.NMATRICULA_ANTERIOR = :VALOR" +
              kAtivo;
      break;
    }
    case 13: c.Sql = ConsultaChaves(igual("C.CPF", "VALOR", data::Variant(texto))); break;
    case kCriterioTelefone: {
      c.Conteudo = NormalizaTelefone(Conteudo);
      c.Params.push_back({"VALOR", data::Variant(c.Conteudo)});
      c.Sql = ConsultaChaves("(C.CELULAR = :VALOR OR C.FONE = :VALOR OR C.FONE2 = :VALOR)");
      break;
    }
    default: break;
  }
  return c;
}

std::string SqlListaPorChaves(int Criterio) {
  std::string sql = TCadsocial::Classe().Get_SQL(kSGBD, Criterio == kCriterioProntuario ? 19 : 9) +
                    " WHERE C.NMATRICULA IN (";
  for (size_t i = 0; i < kChavesPorBloco; ++i) sql += (i ? ", :K" : ":K") + std::to_string(i);
  return sql + ")";
}

data::TDataPacket LeListaPacientes(data::TSQLConnection& Conexao, const TConsultaPaciente& Consulta, int Criterio,
                                   int Unidade, const std::function<void(const data::TDataPacket&)>& PrimeiraPagina) {
  db::Attachment& att = Conexao.Attachment();
  std::unique_ptr<db::Transaction> propria;
  if (!Conexao.InTransaction()) propria = att.Start({.read_only = true});
  db::Transaction& tx = propria ? *propria : Conexao.Transaction();
  const db::Value unidade(static_cast<int64_t>(Unidade));

  auto lista = att.Prepare(tx, SqlListaPorChaves(Criterio));
  std::vector<data::ColumnDef> colunas;
  for (const auto& col : lista->Columns()) colunas.push_back(data::ColumnFromDb(col));
  data::TDataPacket pacote = data::TDataPacket::FromColumns(std::move(colunas));
  if (Consulta.Sql.empty()) {
    if (PrimeiraPagina) PrimeiraPagina(pacote);
    return pacote;
  }
  const int chave_coluna = lista->ColumnIndex("NMATRICULA");
  std::vector<std::string> nomes;
  for (size_t i = 0; i < kChavesPorBloco; ++i) nomes.push_back("K" + std::to_string(i));
  std::vector<int64_t> bloco;
  std::unordered_map<int64_t, std::vector<data::Variant>> linhas;
  // The rows of a block of keys, appended in the keys' order.
  auto le_bloco = [&] {
    // A short block repeats its last key, so one prepared text serves every block.
    for (size_t i = 0; i < kChavesPorBloco; ++i) lista->Bind(nomes[i], db::Value(bloco[std::min(i, bloco.size() - 1)]));
    lista->Bind("CD_UNIDADE_CADASTRO", unidade);
    lista->Open(tx);
    linhas.clear();
    while (lista->Fetch()) {
      std::vector<data::Variant> linha(lista->ColumnCount());
      for (size_t i = 0; i < linha.size(); ++i) linha[i] = data::FromDbValue(lista->Get(i));
      linhas.emplace(lista->GetInt(chave_coluna), std::move(linha));
    }
    lista->Close();
    for (int64_t chave : bloco)
      if (auto it = linhas.find(chave); it != linhas.end()) pacote.AppendRow(it->second);
    bloco.clear();
  };

  auto chaves = att.Prepare(tx, Consulta.Sql);
  data::BindParams(*chaves, Consulta.Params);
  if (chaves->HasParam("CD_UNIDADE_CADASTRO")) chaves->Bind("CD_UNIDADE_CADASTRO", unidade);
  chaves->Open(tx);
  bool primeira = true;
  auto acrescenta = [&](int64_t chave) {
    bloco.push_back(chave);
    if (bloco.size() < kChavesPorBloco) return;
    le_bloco();
    if (primeira && PrimeiraPagina) PrimeiraPagina(pacote);
    primeira = false;
  };
  if (Consulta.OrdemNoBanco) {
    // The keys cursor stays open while each block is read, so the first rows wait for no more keys than theirs.
    while (chaves->Fetch()) acrescenta(chaves->GetInt(0));
  } else {
    // The database's order of names: the bytes of their stored text, nulls first.
    struct Chave {
      std::optional<std::string> nome;
      int64_t matricula;
    };
    std::vector<Chave> lidas;
    while (chaves->Fetch())
      lidas.push_back({chaves->IsNull(1) ? std::nullopt : std::optional(Utf8ToWin1252(chaves->GetText(1))),
                       chaves->GetInt(0)});
    std::stable_sort(lidas.begin(), lidas.end(),
                     [](const Chave& a, const Chave& b) { return a.nome < b.nome; });
    for (const Chave& k : lidas) acrescenta(k.matricula);
  }
  chaves->Close();
  if (!bloco.empty()) le_bloco();
  if (primeira && PrimeiraPagina) PrimeiraPagina(pacote);
  if (propria) propria->Commit();
  return pacote;
}

}  // namespace orv
