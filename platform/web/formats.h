// The process-wide number and date formats every session shares (decimal comma, "dd/mm/yyyy"...),
// fixed at start and only read afterwards.
#pragma once

#include <array>
#include <string>

namespace orv::web {

struct FormatSettings {
  std::string thousand_separator = ".";
  std::string decimal_separator = ",";
  std::string currency_string = "R$ ";
  int currency_decimals = 2;
  std::string date_separator = "/";
  std::string short_date_format = "dd/mm/yyyy";
  std::string long_date_format = "dd/mm/yyyy";
  std::string time_separator = ":";
  std::string short_time_format = "hh:mm";
  std::string long_time_format = "hh:mm:ss";
  std::string time_am = "AM";
  std::string time_pm = "PM";
  std::array<std::string, 12> short_month_names{"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                                "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
  std::array<std::string, 12> long_month_names{"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                               "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
  // The browser side's locale.
  std::string locale = "pt_BR";
};

// The server's formats (ConfiguraServidor).
const FormatSettings& ConfiguraServidor();

}  // namespace orv::web
