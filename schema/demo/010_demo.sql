-- Demonstration data of a fictitious municipality: the institution, two health units, an
-- administrator and a restricted user with their profiles. Names and numbers are invented.

INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF, CEP)
VALUES ('3199990', 'SANTA AURORA DO VALE', 'MG', '39990-000');

INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, MUNICIPIO, ENDERECO, BAIRRO, CEP, ESTADO, FONE, CGC, EMAIL,
  FLG_BLOQUEIO_COMPETENCIA, FLG_VALIDAR_LOTACAO, FLG_CNS_BPI, FLG_REPLICA_USOMUN, FLG_PRONT_FISICO)
VALUES (1, 'PREFEITURA MUNICIPAL DE SANTA AURORA DO VALE', 'SANTA AURORA DO VALE', 'PRAÇA DA MATRIZ, 100',
  'CENTRO', '39990-000', 'MG', '(031)3999-0000', '12.345.678/0001-00', 'saude@santaaurora.example',
  'N', 'N', 'N', 'N', 'N');

INSERT INTO CADUNI (CD_UNIDADE, CNES, RAZAOSOCIAL, NOMEFANTASIA, LOGRADOURO, NUMERO, BAIRRO, CEP, CD_MUNICIPIO,
  TEL, CGC, FLG_ATIVO, FLG_ATENDE_CONVENIO)
VALUES (1, 9990011, 'HOSPITAL MUNICIPAL SÃO JOSÉ DE SANTA AURORA', 'HOSPITAL MUNICIPAL SÃO JOSÉ', 'RUA DAS ACÁCIAS',
  '250', 'CENTRO', '39990-010', '3199990', '(31) 3999-0100', '12.345.678/0002-00', 'S', 'S');

INSERT INTO CADUNI (CD_UNIDADE, CNES, RAZAOSOCIAL, NOMEFANTASIA, LOGRADOURO, NUMERO, BAIRRO, CEP, CD_MUNICIPIO,
  TEL, CGC, FLG_ATIVO, FLG_ATENDE_CONVENIO)
VALUES (2, 9990022, 'UNIDADE BÁSICA DE SAÚDE JARDIM DAS FLORES', 'UBS JARDIM DAS FLORES', 'AVENIDA DOS IPÊS',
  '1200', 'JARDIM DAS FLORES', '39990-200', '3199990', '(31) 3999-0200', '12.345.678/0003-00', 'S', 'N');

-- Profiles first: users name them in CD_PERFIL. The administrator's profile has no rights rows,
-- so it sees every action; the billing profile is restricted to four.
INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, FLG_PERFIL)
VALUES (2, 'ADMINISTRADOR', 'Perfil de administração do sistema', 'S');

INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, FLG_PERFIL)
VALUES (3, 'FATURAMENTO', 'Perfil do faturamento ambulatorial', 'S');

-- SENHA only marks an active user here: the module has no sign-in of its own.
-- Each user carries a valid CPF and an e-mail, as the user register's save demands.
INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, DE_CARGO, FLG_PERFIL, CD_PERFIL, PERMITE_PUBLICAR_REL, CPF, EMAIL)
VALUES (1, 'ADMIN', 'Administrador do Sistema', 'DEMO', 'Administrador', 'N', 2, 'S', '11144477735',
  'admin@santaaurora.example');

INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, DE_CARGO, FLG_PERFIL, CD_PERFIL, PERMITE_PUBLICAR_REL, CPF, EMAIL)
VALUES (4, 'FATURISTA', 'Usuária de Demonstração do Faturamento', 'DEMO', 'Faturista', 'N', 3, 'N', '52998224725',
  'faturista@santaaurora.example');

INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (1, 1);
INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (1, 2);
INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (4, 2);

-- One option stored in upper case: options match action names regardless of case.
INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'F_Convenios', 'OVLU', 'N', 'N', 'N');
INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'F_PROCEDIMENTOS', 'OVLU', 'N', 'S', 'N');
INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'F_Competencia', 'OVLU', 'S', 'S', 'N');
INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'F_Resumo_BPA', 'OVLU', 'S', 'S', 'S');

-- New keys continue after the demo rows.
INSERT INTO PK (TABELA, ID) VALUES ('USUARIOS', 4);
INSERT INTO PK (TABELA, ID) VALUES ('CADUNI', 2);

-- The module-access row of both profiles, without a module: the user and profile registers list them,
-- while the menu, which reads the module's own rows, is unchanged.
INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (2, 'acModulo_Ovl', NULL, 'S', 'S', 'S');
INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'acModulo_Ovl', NULL, 'S', 'S', 'S');
