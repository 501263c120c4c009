// The main data module's two operations around the suite's report tool: showing a finished job of
// the report server's database, and choosing the stored layout such a job must use.
#pragma once

#include <string>

namespace orv {

class Tdm;

// Finds the job (by ID, else by key, login and protocol as given), saves its output file into the
// session's cache folder under the bare name of ARQUIVO_RPT and shows it in the viewer, shows its
// error and warning texts, and marks it as seen. Other combinations of arguments do nothing.
void MostraSRVRelatorio(Tdm& modulo, const std::string& ID, const std::string& Chave, const std::string& Protocolo,
                        const std::string& Login);

// The NOME of the layout to use: `NomeLayout` of key `NomeOrigem` when given, else the key's
// default; "-1" when there is none; the user chooses when several qualify.
std::string getSRVLayout(Tdm& modulo, const std::string& NomeLayout, const std::string& NomeOrigem);

}  // namespace orv
