-- The attendance sheets as the care module leaves them: each carries the type of its specialty, which the
-- sheet launch requires; one type for the demo's specialties, sent to the BPA and not psychosocial. And the
-- bulletin registers of the demo's SUS codes (SIGTAP 2025-12), so that the closing bills what is launched.
INSERT INTO TIPOFICHA (CD_TIPOFICHA, TIPOFICHA, FLG_ENVIAR_BPA, FLG_ENVIAR_RAAS) VALUES ('1', 'ATENDIMENTO', 'S', 'N');
UPDATE ESPECIALIDADES SET CD_TIPOFICHA = '1' WHERE CD_TIPOFICHA IS NULL;
UPDATE FICHAATENDIMENTO F SET F.CD_TIPOFICHA =
  (SELECT E.CD_TIPOFICHA FROM ESPECIALIDADES E WHERE E.CD_ESPEC = F.CD_ESPEC)
WHERE F.CD_TIPOFICHA IS NULL;
UPDATE OR INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', '01') MATCHING (CD_PROCED, CD_REGISTRO);
UPDATE OR INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0202020380', '01') MATCHING (CD_PROCED, CD_REGISTRO);
