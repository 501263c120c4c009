/*
 * Describes ENCAMINHAMENTO_PDF, the PDF of a referral guide, to TEntidade. Some queries return the
 * whole row and others just the file and its certificate, found by guide or by protocol.
 */
#include "model/u_classe_encaminhamento_pdf.h"

namespace orv {
namespace {

const std::string kBaseEncaminhamentoPdf = "SELECT * FROM ENCAMINHAMENTO_PDF ";
// Stops at WHERE, so a condition has to follow.
const std::string kArquivo = "SELECT PDF_ARQUIVO, PDF_CERTIFICADO FROM ENCAMINHAMENTO_PDF WHERE ";

}  // namespace

// With index 3, an unsigned PDF dated the 10th is returned from the 11th on, a signed one at once.
// Index 5 looks up by protocol and applies neither test. Index 1 is empty as long as no guide is
// numbered -1.
TEncaminhamento_pdf::TEncaminhamento_pdf()
    : TEntidade({
          .tabela = "ENCAMINHAMENTO_PDF",
          .chaves = {"ID_GUIA_ENCA"},
          .campos = {{"ID_GUIA_ENCA", "ID_GUIA_ENCA", 0, "", true},
                     {"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"CD_USUARIO", "CD_USUARIO", 0, "", true},
                     {"DATA", "DATA", 0, "!99/99/9999;1;_", true},
                     {"CD_PROTOCOLO", "CD_PROTOCOLO", 100},
                     {"PDF_ARQUIVO", "PDF_ARQUIVO"},
                     {"PDF_CERTIFICADO", "PDF_CERTIFICADO", 50}},
          .sql = {{0, kBaseEncaminhamentoPdf},
                  {9, kBaseEncaminhamentoPdf},
                  {1, kBaseEncaminhamentoPdf + " WHERE ID_GUIA_ENCA = -1 "},
                  {2, kBaseEncaminhamentoPdf + " WHERE (ID_GUIA_ENCA = :ID_GUIA_ENCA) AND (CD_UNIDADE = :CD_UNIDADE) "},
                  // A guide's PDF once it is at least a day old or signed.
                  {3, kArquivo + "(ID_GUIA_ENCA = :ID_GUIA_ENCA) AND (CD_UNIDADE = :CD_UNIDADE) AND "
                                 "((DATA <= CURRENT_DATE - 1) OR (PDF_CERTIFICADO IS NOT NULL)) "},
                  {4, kBaseEncaminhamentoPdf + " WHERE (ID_GUIA_ENCA = :ID_GUIA_ENCA) "},
                  {5, kArquivo + "(CD_PROTOCOLO = :CD_PROTOCOLO) "}},
      }) {}

}  // namespace orv
