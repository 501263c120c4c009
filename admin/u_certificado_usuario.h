// A user's A1 certificate as the user register keeps it: the file read with its password and its data put
// into the certificate row.
#pragma once

#include <chrono>
#include <string>

#include "platform/data/dataset.h"

namespace orv {

// The expiry as the row keeps it: "dd/mm/yyyy hh:mm:ss", local time.
std::string TextoVencimento(std::chrono::system_clock::time_point validade);

// How reading the file ended; the row is changed only on Lido.
enum class LeituraCertificado { Lido, Cancelado, Invalido, Vencido };

// Reads the PFX `arquivo` with `senha` and, when it opens, has a private key and is still valid, writes
// its data and bytes into the user's only row of `certificado` (edited, or appended for `usuario`).
// `vencimento` gets the expiry of a certificate refused for it.
LeituraCertificado LeCertificadoUsuario(data::TClientDataSet& certificado, const std::string& arquivo,
                                        const std::string& senha, const data::Variant& usuario,
                                        std::string& vencimento);

}  // namespace orv
