#include "outpatient/u_faturamento_raas.h"

#include <stdexcept>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_procedficha.h"
#include "platform/base/charset.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;

int64_t Codigo(const std::string& Unidade) {
  std::optional<int> n = TryStrToInt(Trim(Unidade));
  if (!n) throw std::runtime_error("Unidade inválida: \"" + Unidade + "\"");
  return *n;
}

Date Dia(const std::string& texto) {
  if (auto d = Date::ParseBR(Trim(texto))) return *d;
  throw std::runtime_error("Data inválida: \"" + texto + "\"");
}

std::vector<data::TParam> Periodo(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim) {
  return {{"CD_UNIDADE", Variant(Codigo(Unidade))}, {"DATA1", Variant(Dia(DataIni))}, {"DATA2", Variant(Dia(DataFim))}};
}

std::string Texto(const TClientDataSet& cds, const char* campo) {
  const data::TField* f = cds.FindField(campo);
  return f && !f->IsNull() ? Trim(f->AsString()) : std::string();
}

// The patient's race code as the bulletins write it.
std::string Raca(const std::string& r) {
  std::optional<int> n = TryStrToInt(r);
  if (!n || *n > 5 || *n < 0) return "01";
  if (*n == 3) return "04";
  if (*n == 4) return "03";
  return ComZeros(*n, 2);
}

// The columns of FATURA_RAAS_TU in the insert's order.
const char* const kColunas[] = {
    "ID_FATURA_RAAS", "CD_UNIDADE",  "ANO",          "MES",          "CD_PROCED",     "CD_CBO",
    "IDADE",          "QTD",         "CNS_MEDICO",   "DATA_ATEND",   "CNS_PACIENTE",  "SEXO",
    "CD_MUNICIPIO",   "CD_CID",      "CD_CARATER_ATEND", "CD_AUTORIZACAO", "PACIENTE", "MAE",
    "RESPONSAVEL",    "DTNASCTO",    "CD_RACA",      "CD_ETNIA",     "CD_NACIONALIDADE", "CD_SERVICO",
    "CD_CLASS",       "CD_EQUIPE",   "CD_LOGRAD",    "ENDERECO",     "NUMERO",        "COMPLEMENTO",
    "CEP",            "BAIRRO",      "CELULAR",      "FONE",         "EMAIL",         "MEDICO",
    "NMATRICULA",     "DT_ADMISSAO", "DT_CONCLUSAO", "CD_ORIGEM",    "CD_DESTINO",    "FLG_LOCAL",
    "FLG_RUA",        "FLG_COBERTURA", "CNES_COBERTURA", "FLG_DROGA"};

}  // namespace

bool RAAS_Verificar_Existencia_Producao(const std::string& Unidade, const std::string& DataIni,
                                        const std::string& DataFim) {
  TClientDataSet& tu = dmOvlu().cdsRAAS_TU;
  tu.SetIndexFieldNames("");
  tu.Close();
  dm().AbreConsulta(tu, TProcedficha::Classe().Get_SQL(kSGBD, 26), Periodo(Unidade, DataIni, DataFim));
  const bool existe = !tu.IsEmpty();
  if (!existe) tu.Close();
  return existe;
}

void RAAS_Preparar_Orvalune(const std::string& Unidade, const std::string& Mes, const std::string& Ano) {
  dm().Conexao.ExecuteDirect("DELETE FROM FATURA_RAAS_TU WHERE CD_UNIDADE = :CD_UNIDADE AND ANO = :ANO AND MES = :MES",
                             {{"CD_UNIDADE", Variant(Codigo(Unidade))}, {"ANO", Variant(Ano)}, {"MES", Variant(Mes)}});
  TClientDataSet& s = dmOvlu().cdsRAAS_Salvar;
  s.Close();
  s.SetIndexFieldNames("");
  s.CreateDataSet();
  s.SetIndexFieldNames("CD_PROCED;CD_CBO;IDADE");
}

void RAAS_Faturar_FA(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                     const std::string& Mes, const std::string& Ano) {
  TClientDataSet& tu = dmOvlu().cdsRAAS_TU;
  dm().AbreConsulta(tu, TProcedficha::Classe().Get_SQL(kSGBD, 27), Periodo(Unidade, DataIni, DataFim));
  for (tu.First(); !tu.Eof(); tu.Next()) RAAS_Inserir_Salvar("FA", "I", Unidade, Mes, Ano);
  tu.Close();
}

void RAAS_Inserir_Salvar(const std::string& Origem, const std::string&, const std::string& Unidade,
                         const std::string& Mes, const std::string& Ano) {
  TClientDataSet& tu = dmOvlu().cdsRAAS_TU;
  TClientDataSet& s = dmOvlu().cdsRAAS_Salvar;
  s.Append();
  auto poe = [&](const char* campo, const std::string& valor) {
    if (!valor.empty()) s.FieldByName(campo).SetAsString(valor);
  };
  auto data = [&](const char* destino, const char* origem) {
    const data::TField* f = tu.FindField(origem);
    if (f && !f->IsNull()) s.FieldByName(destino).SetAsDate(f->AsDate());
  };
  const std::string ficha = Texto(tu, "NFICHA");
  const char* digito = Origem == "FA" ? "1" : Origem == "OA" ? "2" : "3";
  s.FieldByName("ID_FATURA_RAAS").SetValue(Variant(static_cast<int64_t>(
      std::stoll(std::string(digito) + ComZeros(StrToIntSeguro(ficha), 7)))));
  s.FieldByName("CD_UNIDADE").SetAsInteger(static_cast<int>(Codigo(Unidade)));
  poe("ANO", Ano);
  poe("MES", Mes);
  poe("CD_PROCED", Texto(tu, "CD_PROCED"));
  poe("CD_CBO", Texto(tu, "CD_CBO"));
  const std::string idade = Texto(tu, "IDADE");
  poe("IDADE", idade.empty() ? "000" : ComZeros(StrToIntSeguro(idade), 3));
  s.FieldByName("QTD").SetAsInteger(tu.FieldByName("QTD").AsInteger());
  poe("MEDICO", Utf8Left(Texto(tu, "MEDICO"), 50));
  poe("CNS_MEDICO", Texto(tu, "CNS_MEDICO"));
  data("DATA_ATEND", "DATA");
  poe("CNS_PACIENTE", Texto(tu, "NCARTAO"));
  for (const char* c : {"SEXO", "CD_MUNICIPIO", "CD_CID", "CD_ETNIA", "MAE"}) poe(c, Texto(tu, c));
  if (!Texto(tu, "NMATRICULA").empty()) s.FieldByName("NMATRICULA").SetAsInteger(StrToIntSeguro(Texto(tu, "NMATRICULA")));
  poe("PACIENTE", Texto(tu, "NOME"));
  data("DTNASCTO", "DATANASCIMENTO");
  const std::string carater = Texto(tu, "CD_CARATER_ATEND");
  poe("CD_CARATER_ATEND", carater.empty() ? "01" : carater);
  // The billed unit's code, not the session's: a run over several units keeps each sheet's own.
  const std::string autorizacao = Texto(tu, "CD_AUTORIZACAO");
  poe("CD_AUTORIZACAO", autorizacao.empty() ? Trim(Unidade) + "-" + ficha : autorizacao);
  poe("CD_RACA", Raca(Texto(tu, "CD_RACA")));
  const std::string nacionalidade = Texto(tu, "CD_NACIONALIDADE");
  poe("CD_NACIONALIDADE", nacionalidade.empty() ? "010" : ComZeros(StrToIntSeguro(nacionalidade), 3));
  poe("CD_LOGRAD", ComZeros(StrToIntSeguro(Texto(tu, "CD_TIPOLOGR")), 3));
  poe("ENDERECO", Utf8Left(Texto(tu, "ENDERECO"), 30));
  poe("NUMERO", Utf8Left(Texto(tu, "NUMERO"), 5));
  poe("COMPLEMENTO", Utf8Left(Texto(tu, "COMPLEMENTO"), 10));
  poe("BAIRRO", Utf8Left(Texto(tu, "BAIRRO"), 30));
  poe("EMAIL", Utf8Left(Texto(tu, "EMAIL"), 40));
  for (const char* c : {"CEP", "FONE", "CELULAR"}) poe(c, SomenteNumeros(Texto(tu, c)));
  poe("CD_SERVICO", Texto(tu, "CD_SERVICO"));
  poe("CD_CLASS", Texto(tu, "CD_CLASS"));
  data("DT_ADMISSAO", "DT_ADMISSAO_RAAS");
  data("DT_CONCLUSAO", "DT_CONCLUSAO_RAAS");
  poe("CD_ORIGEM", Texto(tu, "CD_ORIGEM_RAAS"));
  poe("CD_DESTINO", Texto(tu, "CD_DESTINO_RAAS"));
  poe("FLG_LOCAL", Texto(tu, "FLG_LOCAL_RAAS"));
  poe("FLG_RUA", Texto(tu, "ESUS_MORADOR_RUA"));
  poe("FLG_COBERTURA", Texto(tu, "FLG_COBERTURA_RAAS"));
  poe("CNES_COBERTURA", Texto(tu, "CNES_COBERTURA_RAAS"));
  poe("FLG_DROGA", Texto(tu, "FLG_DROGA_RAAS") + Texto(tu, "FLG_ALCOOL_RAAS") + Texto(tu, "FLG_CRACK_RAAS") +
                       Texto(tu, "FLG_OUTRA_DROGA_RAAS"));
  s.Post();
}

void RAAS_Salvar_Producao() {
  Tdm& d = dm();
  TClientDataSet& s = dmOvlu().cdsRAAS_Salvar;
  if (!s.Active() || s.IsEmpty()) return;
  std::string colunas, valores;
  for (const char* c : kColunas) {
    colunas += std::string(colunas.empty() ? "" : ", ") + c;
    valores += std::string(valores.empty() ? ":" : ", :") + c;
  }
  db::Transaction& tx = d.Conexao.Transaction();
  auto stmt = d.Conexao.Attachment().Prepare(tx, "INSERT INTO FATURA_RAAS_TU (" + colunas + ") VALUES (" + valores + ")");
  for (s.First(); !s.Eof(); s.Next()) {
    std::vector<data::TParam> params;
    for (const char* c : kColunas) {
      if (std::string(c) == "RESPONSAVEL") {
        // Under 18 the mother answers for the patient.
        const bool menor = StrToIntSeguro(s.FieldByName("IDADE").AsString()) < 18;
        params.push_back({c, s.FieldByName(menor ? "MAE" : "PACIENTE").Value()});
      } else {
        params.push_back({c, s.FieldByName(c).Value()});
      }
    }
    data::BindParams(*stmt, params);
    stmt->Execute(tx);
  }
}

}  // namespace orv
