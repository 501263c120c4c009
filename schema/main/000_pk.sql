-- Key numbers: one counter per row, taken by compare-and-increment.
CREATE TABLE PK (
  TABELA VARCHAR(30) NOT NULL,
  ID INTEGER,
  CONSTRAINT PK_PK PRIMARY KEY (TABELA)
);
