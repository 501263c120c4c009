// Referral guides and exam requests (table ENCAMINHAMENTO), each with its requested procedures
// (ENCA_PROCED); a type with FLG_TIPO 'E' is a referral, 'S' an exam request (SADT).
#pragma once

#include <string>

#include "model/u_classe_base.h"

namespace orv {

class TEncaminhamento final : public TEntidade<TEncaminhamento> {
 public:
  TEncaminhamento();

  // The occupations whose referrals of a sheet go to the e-SUS export whatever their type (index 30).
  static const std::string kCBOsEsus;
};

}  // namespace orv
