-- The bytes of a patient document (DOCUMENTO_ANEXO of the main database, same ID_ANEXO) and how an
-- image is shown ('S'/'N': stretched, centred).
CREATE TABLE ANEXOS (
  ID_ANEXO INTEGER NOT NULL,
  ANEXO BLOB SUB_TYPE BINARY,
  AJUSTAR VARCHAR(1),
  CENTRALIZAR VARCHAR(1),
  CONSTRAINT PK_ANEXOS PRIMARY KEY (ID_ANEXO)
);
