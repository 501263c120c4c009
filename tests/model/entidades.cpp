#include "tests/model/entidades.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "model/u_classe_Contas.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Inter_proced_autorizado.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_caduni_habilitacao.h"
#include "model/u_classe_caduni_ine.h"
#include "model/u_classe_cadest.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_desfor.h"
#include "model/u_classe_itens.h"
#include "model/u_classe_prescricao_modelo.h"
#include "model/u_classe_prescricao_modelo_item.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_medico_proced.h"
#include "model/u_classe_medico_proced_convenio.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_usuario_certificado.h"
#include "model/u_classe_usuario_preferencia.h"
#include "model/u_classe_usuario_unidade.h"
#include "model/u_classe_usuarios.h"
#include "tests/support/test_database.h"

namespace orv::test {
namespace {

// Units 4 and 9 share the value 9 (a CNES and a code); unit 2 has no flag, unit 3 is inactive.
// Professionals: M1 active, M2 without the flag, M3 inactive, M4 without lotations. Unit 1 has one
// family-health area (0001), unit 2 none. User 11 has profile 10, user 12 none.
const char* const kLinhas[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (1, 1234567, 'ALFA', 'S')",
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (2, NULL, 'BETA', NULL)",
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (3, 7654321, 'GAMA', 'N')",
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (4, 9, 'DELTA', 'S')",
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (9, NULL, 'EPSILON', 'S')",
    "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (1, '01', '0001')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('001', 'CLINICA', '225125')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('002', 'PEDIATRIA', '225124')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('M1', 'ANA', 'T')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('M2', 'BRUNO', NULL)",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('M3', 'CARLA', 'F')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('M4', 'DAVI', 'T')",
    "INSERT INTO UNIDADE_PROF (CD_UNIDADE, CD_MEDICO) VALUES (1, 'M1')",
    "INSERT INTO UNIDADE_PROF (CD_UNIDADE, CD_MEDICO) VALUES (1, 'M2')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (1, 'M1', '001', '0000000001', '0001', '01')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (1, 'M1', '002', '0000000005', '0009', '02')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (1, 'M2', '001', NULL, NULL, NULL)",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (1, 'M3', '001', NULL, '0009', '02')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (2, 'M2', '002', NULL, '0003', '01')",
    "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA) VALUES (1, 'ADMIN', 'Administrador', 'x')",
    "INSERT INTO USUARIOS (CODIGO, NOME, FLG_PERFIL, COR_GRID) VALUES (10, 'PERFIL X', 'S', 'clRed')",
    "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, CD_PERFIL) VALUES (11, 'ana', 'Ana Lima', 'a', 10)",
    "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA) VALUES (12, 'bia', 'Bia Souza', 'b')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, EXC) VALUES (10, 'F_Tiss', 'OVLU', 'S')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, EXC) VALUES (10, 'F_Bpa', 'OVLU', 'N')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (10, 'F_Geral', NULL)",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, EXC) VALUES (11, 'F_TISS', 'OVLU', 'N')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (12, 'F_Conta', 'OVLU')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (12, 'F_Outro', 'OUTRO')",
    "INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (11, 1)",
    "INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (11, 3)",
    "INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, CD_UNIDADE_ESTOQUE) VALUES (1, 'PREFEITURA', 1)",
};

class Banco : public ::testing::Environment {
 public:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(schema::DatabaseKind::Main);
    auto att = db_->Open();
    auto tx = att->Start();
    for (const char* sql : kLinhas) att->Execute(*tx, sql);
    tx->Commit();
    conexao_ = std::make_unique<data::TSQLConnection>("conBanco");
    conexao_->Params = db_->options();
  }
  void TearDown() override {
    conexao_.reset();
    db_.reset();
  }
  static data::TSQLConnection& Conexao() {
    if (!conexao_) throw std::logic_error("banco de teste não criado");
    return *conexao_;
  }

 private:
  static inline std::unique_ptr<TestDatabase> db_;
  static inline std::unique_ptr<data::TSQLConnection> conexao_;
};

[[maybe_unused]] ::testing::Environment* const kBanco = ::testing::AddGlobalTestEnvironment(new Banco);

std::set<int> Faixa(int de, int ate) {
  std::set<int> s;
  for (int i = de; i <= ate; ++i) s.insert(i);
  return s;
}

}  // namespace

const std::vector<ClasseEntidade>& Entidades() {
  static const std::vector<ClasseEntidade> entidades = [] {
    std::set<int> usuario = Faixa(0, 24);
    usuario.erase(12);
    std::set<int> caduni = Faixa(0, 13);
    std::set<int> espec = Faixa(0, 13);
    espec.insert({90, 91, 92});
    std::set<int> contas = Faixa(0, 15);
    for (int i : {6, 7, 8}) contas.erase(i);
    std::set<int> cadest = Faixa(0, 24);
    cadest.insert(99);
    return std::vector<ClasseEntidade>{
        {"TDadosMunicipios", TDadosMunicipios::Classe(), {0, 1, 2, 4, 5, 6, 9}, false},
        {"TUsuario", TUsuario::Classe(), usuario, true},
        {"TPermissao", TPermissao::Classe(), Faixa(0, 9), true},
        {"TUsuario_Unidade", TUsuario_Unidade::Classe(), {0, 1, 2, 3, 4}, true},
        {"TUsuario_certificado", TUsuario_certificado::Classe(), {0, 1, 2, 3, 9}, false},
        {"TUsuario_preferencia", TUsuario_preferencia::Classe(), {0, 1, 2, 9}, false},
        {"TCaduni", TCaduni::Classe(), caduni, false},
        {"TCaduni_habilitacao", TCaduni_habilitacao::Classe(), {0, 1, 2, 3, 9}, false},
        {"TCaduni_ine", TCaduni_ine::Classe(), {0, 1, 2, 3, 9}, false},
        {"TCadmedico", TCadmedico::Classe(), {0, 1, 2, 3, 4, 5, 6, 7, 9, 99}, false},
        {"TUnidade_prof", TUnidade_prof::Classe(), {0, 1, 2, 3, 4, 5, 9}, false},
        {"TUnidade_prof_espec", TUnidade_prof_espec::Classe(), espec, false},
        {"TMedico_proced", TMedico_proced::Classe(), {0, 1, 2, 3, 4, 5, 6, 9}, false},
        {"TMedico_proced_convenio", TMedico_proced_convenio::Classe(), {0, 1, 2, 3, 9}, false},
        {"TInternacao", TInternacao::Classe(), Faixa(0, 27), false},
        {"TInter_proced_autorizado", TInter_proced_autorizado::Classe(), {0, 1, 2, 9}, false},
        {"TInter_proced_realizado", TInter_proced_realizado::Classe(), {0, 1, 2, 3, 4, 5, 6, 7, 9}, false},
        {"TContas", TContas::Classe(), contas, false},
        {"TCih", TCih::Classe(), {0, 1, 2, 3, 4, 5, 9}, false},
        {"TConvenios", TConvenios::Classe(), {0, 1, 2, 3, 8, 9, 90}, false},
        {"TPlanos", TPlanos::Classe(), {0, 1, 2, 3, 9}, false},
        {"TCadest", TCadest::Classe(), cadest, false},
        {"TContas_lanctos", TContas_lanctos::Classe(), Faixa(0, 36), false},
        {"TPrescricao_modelo", TPrescricao_modelo::Classe(), {0, 1, 2, 9}, false},
        {"TPrescricao_modelo_item", TPrescricao_modelo_item::Classe(), {0, 1, 2, 3, 9}, false},
        {"TItens", TItens::Classe(), Faixa(0, 18), false},
        {"TDesfor", TDesfor::Classe(), {0, 1, 2, 3, 4, 5, 9, 12, 13}, false},
    };
  }();
  return entidades;
}

const ClasseEntidade& Entidade(const std::string& nome) {
  for (const auto& e : Entidades())
    if (nome == e.nome) return e;
  throw std::logic_error("classe desconhecida: " + nome);
}

data::TSQLConnection& Conexao() { return Banco::Conexao(); }

void Abre(data::TClientDataSet& cds, const std::string& sql, const std::vector<data::TParam>& params) {
  cds.SetData(Conexao().Query(sql, params));
}

std::vector<std::vector<std::string>> Linhas(const std::string& sql, const std::vector<data::TParam>& params) {
  data::TClientDataSet cds("cdsLinhas");
  Abre(cds, sql, params);
  std::vector<std::vector<std::string>> linhas;
  for (cds.First(); !cds.Eof(); cds.Next()) {
    std::vector<std::string> linha;
    for (size_t i = 0; i < cds.FieldCount(); ++i) linha.push_back(cds.Fields(i).AsString());
    linhas.push_back(linha);
  }
  return linhas;
}

}  // namespace orv::test
