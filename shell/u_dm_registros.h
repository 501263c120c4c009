// The registers the main data module shares with the rest of the suite: their client datasets, the
// key rule each provider applies to a row and the work done after it. The providers themselves are
// one table of data (u_dm_registros.cpp), made when the module is created.
#pragma once

#include <string>

#include "platform/data/dataset.h"

namespace orv {

// How a register provider sets the key of a row it applies.
struct RegraChave {
  enum class Tipo {
    Nenhuma,
    GeraID,               // insert: `campo` := GeraID of the table
    GeraIDSeZero,         // insert, when the new `campo` is 0 (null is not 0)
    GeraIDSeZeroOuMenos,  // insert, when the new `campo` is 0 or less
    UsuarioNovo,          // insert: as GeraID, the code kept in cdsUsuario's tag; any other kind: the tag := 0
    UsuarioGuardado,      // a row of user 0 takes the kept code, else cdsUsuario's current CODIGO
    MedicoDoProfissional,  // insert, when cdsProfissional is open: `campo` := its CD_MEDICO
    Paciente,              // a new patient's number from the counter of its registration unit, kept in the tag
    Flutuante,             // a new floating patient's number, above 1000000
    DoPaciente,            // insert, when the new `campo` is 0: dspPaciente's tag
    DoAnexo,               // insert, when `campo` is 0 or less: dspAnexo's tag (the document saved before it)
    DoModelo,              // insert, when `campo` is 0: dspMPre's tag (the prescription model saved before it)
    Questionario           // insert, unless cdsQuest's tag is 99: `campo` := GeraID of the table
  };
  Tipo tipo = Tipo::Nenhuma;
  std::string campo;
};

// Work done after a row is applied, before its log entry.
enum class TrabalhoApos {
  Nenhum,
  LimpaPermissoes,  // users with a profile keep no permission rows of their own
  Paciente,         // address history, record entry, merge note and household of a patient row
  CampoCustomizado,  // the column of a custom field added to, changed in or dropped from its table
};

// A field rule of a register: the shared handler attached to one of the dataset's fields each time the
// dataset opens.
struct RegraCampo {
  enum class Evento { Alteracao, Texto };  // the field's OnChange or its OnSetText
  const char* dataset;
  const char* campo;
  Evento evento;
  void (*alteracao)(data::TField&);
  void (*texto)(data::TField&, const std::string&);
};

// The register datasets of the main data module (a base of Tdm, so that they read dm.cdsUsuario).
struct TDatasetsRegistros {
  data::TClientDataSet cdsUnidade{"cdsUnidade"};
  data::TClientDataSet cdsUniPsf{"cdsUniPsf"};
  data::TClientDataSet cdsUsuario{"cdsUsuario"};
  data::TClientDataSet cdsUsuPerm{"cdsUsuPerm"};
  data::TClientDataSet cdsUsuUnid{"cdsUsuUnid"};
  data::TClientDataSet cdsUser_Cert{"cdsUser_Cert"};
  data::TClientDataSet cdsBairro{"cdsBairro"};
  data::TClientDataSet cdsLogradouro{"cdsLogradouro"};
  data::TClientDataSet cdsMunicipio{"cdsMunicipio"};
  data::TClientDataSet cdsTipLogr{"cdsTipLogr"};
  data::TClientDataSet cdsProfissional{"cdsProfissional"};
  data::TClientDataSet cdsProfEspec{"cdsProfEspec"};
  data::TClientDataSet cdsProfUni{"cdsProfUni"};
  data::TClientDataSet cdsInstituicao{"cdsInstituicao"};
  data::TClientDataSet cdsEntidade{"cdsEntidade"};
  data::TClientDataSet cdsRecEnv{"cdsRecEnv"};
  data::TClientDataSet cdsRecRec{"cdsRecRec"};
  data::TClientDataSet cdsNotifica{"cdsNotifica"};
  data::TClientDataSet cdsRelatorio{"cdsRelatorio"};
  data::TClientDataSet cdsEncPDF{"cdsEncPDF"};
  data::TClientDataSet cdsAndroid{"cdsAndroid"};
  data::TClientDataSet cdsTiposSenhas{"cdsTiposSenhas"};
  data::TClientDataSet cdsChamadas{"cdsChamadas"};
  data::TClientDataSet cdsPaciente{"cdsPaciente"};
  data::TClientDataSet cdsFlutuante{"cdsFlutuante"};
  data::TClientDataSet cdsPacUni{"cdsPacUni"};
  data::TClientDataSet cdsPacFot{"cdsPacFot"};
  data::TClientDataSet cdsFamilia{"cdsFamilia"};
  data::TClientDataSet cdsPacFields{"cdsPacFields"};
  data::TClientDataSet cdsPacUso{"cdsPacUso"};
  data::TClientDataSet cdsAnexo{"cdsAnexo"};
  data::TClientDataSet cdsImagem{"cdsImagem"};
  data::TClientDataSet cdsTipAnex{"cdsTipAnex"};
  data::TClientDataSet cdsOutMed{"cdsOutMed"};
  data::TClientDataSet cdsPais{"cdsPais"};
  data::TClientDataSet cdsFornecedor{"cdsFornecedor"};
  data::TClientDataSet cdsMPre{"cdsMPre"};
  data::TClientDataSet cdsItMPre{"cdsItMPre"};
  data::TClientDataSet cdsQuest{"cdsQuest"};
  data::TClientDataSet cdsCampo{"cdsCampo"};
  data::TClientDataSet cdsDesenho{"cdsDesenho"};
  // Holders without a provider: report layouts, and the family-health rows other rules read.
  data::TClientDataSet cdsLayout{"cdsLayout"};
  data::TClientDataSet cdsValidaPSF{"cdsValidaPSF"};
  // The stock item typed as a continuous-use drug.
  data::TClientDataSet cdsValidaCADPRO{"cdsValidaCADPRO"};
};

}  // namespace orv
