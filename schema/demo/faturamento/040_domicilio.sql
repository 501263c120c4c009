-- A household of the family-health territory, so that the patient record's "Família" has one to open:
-- CECÍLIA MATOS DUARTE's, of which she is the head, in a neighbourhood whose code stays clear of the
-- numbers the neighbourhood register hands out.
INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00900', 'CENTRO', '3199990');
INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, CD_RESPONSAVEL, ENDERECO, NUMERO, CD_BAIRRO, CEP,
  CD_MUNICIPIO, FONE, QT_COMODOS, QT_HABITANTES)
VALUES ('01', '0001', '01', '0001', 5, 'RUA SETE DE SETEMBRO', '9', '00900', '39990-030', '3199990',
  '(31) 3999-0909', 4, 1);
UPDATE CADSOCIAL SET SEGMENTO = '01', AREA = '0001', MICROAREA = '01', FAMILIA = '0001', ESUS_RESP_FAMILIA = 'S',
  CD_BAIRRO = '00900'
WHERE NMATRICULA = 5;
