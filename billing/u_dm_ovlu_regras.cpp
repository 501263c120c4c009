// The billing datasets' posting rules (admissions, insurer account headers, outpatient production) and
// the statements that follow a saved admission, account, stock item or sheet procedure.
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Popm.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_Procedimento.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "shell/u_funcoes.h"

namespace orv {

using data::FieldDateBR;
using data::FieldText;

namespace {

using data::TClientDataSet;
using data::TDeltaRecord;
using data::TParam;
using data::UpdateKind;
using data::Variant;

// Changes only a null, so a value already typed is kept, and a dataset without the field is left
// alone.
void ZeroSeVazio(TClientDataSet& d, std::string_view campo) {
  data::TField* f = d.FindField(campo);
  if (f && f->IsNull()) f->SetValue(Variant(int64_t{0}));
}

// The change sets the field to a value that is neither null nor empty.
bool DefineTexto(TDeltaRecord& delta, std::string_view campo) {
  // Three cases give false: the field is not in the change, it is there but was not touched
  // (unassigned), or it was cleared. Follow-up statements guarded by this run only when the save
  // really brings a value.
  data::TDeltaField* f = delta.FindField(campo);
  return f && !f->NewValue.IsUnassigned() && !f->NewValue.IsNull() && !f->NewValue.AsString().empty();
}

// The value the row has after the change, or null when the delta lacks the field. Guardado, below,
// gives the value from before the change.
Variant Valor(TDeltaRecord& delta, std::string_view campo) {
  data::TDeltaField* f = delta.FindField(campo);
  return f ? f->Value() : Variant::Null();
}

// The value as it was stored before this save, used to find rows still filed under the old key. An
// inserted record has no old value and gives null.
Variant Guardado(TDeltaRecord& delta, std::string_view campo) {
  data::TDeltaField* f = delta.FindField(campo);
  return f && !f->OldValue.IsUnassigned() ? f->OldValue : Variant::Null();
}

// Treats unassigned, null and empty text alike. The text is read last, once the value is known to
// exist.
bool VazioV(const Variant& v) { return v.IsUnassigned() || v.IsNull() || v.AsString().empty(); }

// The two delivery procedures of an admission.
constexpr std::string_view kPartos = "0310010039,0411010034";

struct Cabecalho {
  const char* campo;
  // The allowed codes written side by side and searched as a substring: "12345" accepts "3" and
  // also "34", but refuses "6" and "13". A new code must be placed with that in mind.
  std::string_view permitido;
  const char* mensagem;
};

// Checked from top to bottom, and the first field that fails gives the only message shown. The
// leading blank in the last row's list lets a single space pass as a consultation type.
const Cabecalho kCabecalho[] = {
    {"CD_CARATER_INTERNA_TISS", "UE",
     "Caráter de Internação Inválido! Deve ser E - Eletiva ou U - Urgência/Emergência"},
    {"CD_TIPO_INTER", "12345", "Tipo de Internação Inválido! Deve ser de 1 à 5"},
    {"CD_REGIME_INTER", "123",
     "Regime de Internação Inválido! Deve ser 1 - Hospitalar  2 - Hospital Dia  3 - Domiciliar"},
    {"CD_TISS_TIPO_SAIDA", "123456", "Tipo de Saída Inválido! Deve ser de 1 à 6"},
    // The woman's death type is the table's CD_OBSTE_OBITO_MULHER.
    {"CD_OBSTE_OBITO_MULHER", "123",
     "Tipo de Óbito inválido! \r\rDeve ser: \r\r1 - Grávida \r2 - até 42 dias após término gestação\r3 - de 43 "
     "dias à 12 meses após término gestação"},
    {"CD_TISS_TIPO_CONSULTA", " 123", "Tipo de Consulta Inválido! Deve ser de 1 à 3"},
};

// Shared by the production and the Visa rules, which both refuse procedures registered as "AA".
constexpr const char* kSoFicha =
    "Este tipo de procedimento (PSI) só pode ser atribuído à uma Ficha de Atendimento (FA)!";

}  // namespace

// The message has to come first, because Abort raises a silent exception that ends the post.
// Control does not come back, so callers need no return after a refusal.
void TdmOvlu::Recusa(const std::string& texto, TipoMensagem tipo) const {
  Mostra(texto, tipo);
  data::Abort();
}

// ---- Admissions ----

void TdmOvlu::cdsInternaBeforePost(TClientDataSet& cds) {
  // An admission follows the delivery rule of cdsCIHInt too. It runs before the early return
  // below, so it also applies to records without an AIH number.
  cdsCIHIntBeforePost(cds);
  // Without a number there is nothing to compare, and a re-presentation repeats an existing number
  // on purpose.
  if (cds.FieldByName("AIH").IsNull() || FieldText(cds, "FLG_REAPRESENTACAO") == "S") return;
  data::TField& id = cds.FieldByName("ID_INTERNACAO");
  TClientDataSet outras;
  // The record's own row is left out by its key. A null key is sent as 0 because comparing with
  // null in SQL is never true: the query would return no row and a repeated number would pass.
  outras.SetData(dm_.Conexao.Query(
      "SELECT CD_INTERNACAO FROM INTERNACAO WHERE (AIH = :AIH) AND (NOT ID_INTERNACAO = :ID_INTERNACAO) "
      "AND (FLG_REAPRESENTACAO = 'N')",
      {{"AIH", Variant(cds.FieldByName("AIH").AsString())},
       {"ID_INTERNACAO", id.IsNull() ? Variant(int64_t{0}) : id.Value()}}));
  if (!outras.IsEmpty())
    Recusa("Este número de AIH já está lançado para outra internação!\r\rInternação nº  " +
               outras.FieldByName("CD_INTERNACAO").AsString(),
           TipoMensagem::Alerta);
}

void TdmOvlu::cdsCIHIntBeforePost(TClientDataSet& cds) {
  const std::string principal = FieldText(cds, "CD_PROCED_REA");
  // The empty test is needed because searching for an empty text succeeds at position 0, which
  // would make an admission without a procedure look like a delivery.
  if (principal.empty() || kPartos.find(principal) == std::string_view::npos) return;
  for (const char* campo : {"NRO_VIVOS", "NRO_ALTAS"}) {
    // Only a null becomes 1; a zero that was typed stays zero.
    data::TField* f = cds.FindField(campo);
    if (f && f->IsNull()) f->SetValue(Variant(int64_t{1}));
  }
}

// The checks run in a fixed order: age and sex, occupation, OPM, then clinic. The first refusal
// ends the post. Patient, principal procedure and clinic are read from the current row of
// cdsInterna, which must therefore be the admission this line belongs to.
void TdmOvlu::cdsIntPReaBeforePost(TClientDataSet& cds) {
  TClientDataSet& adm = cdsInterna;
  TClientDataSet unif;
  unif.SetData(dm_.Conexao.Query(TProced_tabunif::Classe().Get_SQL(kSGBD, 2),
                                 {{"ID_PROCED", cds.FieldByName("ID_PROCED").Value()}}));
  // A procedure without a row in the unified table has no age or sex limit to test, and the post
  // goes on to the other checks.
  if (!unif.IsEmpty()) {
    const int minima = data::FieldInteger(unif, "IDADE_MIN"), maxima = data::FieldInteger(unif, "IDADE_MAX");
    // Both limits at zero mean no age limit. The age is counted on the admission date, not today,
    // and the limits are inclusive: with 12 to 60, a patient of 60 passes and one of 61 gets the
    // message. It is only a notice; the line can still be posted.
    if (minima > 0 || maxima > 0) {
      const std::string entrada = FieldDateBR(adm, "DT_INTERNA"), nascimento = FieldDateBR(adm, "DATANASCIMENTO");
      const int idade = IdadeAnos(entrada, nascimento);
      if (idade < minima || idade > maxima)
        Mostra("Idade do Paciente inválida para o Procedimento!\r\rIdade do Paciente: " +
                   IdadeExtenso(entrada, nascimento) + "\r\rIdade Permitida: De " + FieldText(unif, "IDADE_MIN") +
                   " até " + FieldText(unif, "IDADE_MAX") + "\r\rExigirá liberação de crítica!",
               TipoMensagem::Informacao);
    }
    const std::string sexo = FieldText(unif, "SEXO"), paciente = FieldText(adm, "SEXO");
    // Only "F" and "M" in the table restrict the patient. A patient whose sex is empty is refused
    // by either of them.
    if ((sexo == "F" && paciente != "F") || (sexo == "M" && paciente != "M"))
      Recusa("Sexo do Paciente inválido para o Procedimento!\r\rSexo do Paciente: " + paciente +
                 "\r\rSexo Permitido: " + sexo,
             TipoMensagem::Alerta);
  }

  const std::string proced = FieldText(cds, "CD_PROCED");
  const std::string equipe = Trim(FieldText(cds, "CD_EQUIPE"));
  // The occupation is checked only for procedures with check 10021 and without 10014, and only
  // when the team role is empty or "1". The occupation test stands last, so it runs only for lines
  // that need it.
  if (Validar_Procedimento_Check(proced, 10021) && !Validar_Procedimento_Check(proced, 10014) &&
      (equipe.empty() || equipe == "1") && !Validar_Procedimento_Cbo(proced, FieldText(cds, "CD_CBO")))
    data::Abort();

  // Codes starting with 07 are the OPM lines the messages speak of. Normally the OPM must be
  // paired with the admission's principal procedure; for the two principal codes below it is
  // compared with the admission's other lines instead.
  if (proced.starts_with("07")) {
    const std::string principal = FieldText(adm, "CD_PROCED_REA");
    if (principal != "0415010012" && principal != "0415030013") {
      if (!HaLinha(TProcedimento::Classe().Get_SQL(kSGBD, 8),
                   {{"CD_PROCED", Variant(principal)}, {"CD_OPM", Variant(proced)}}))
        Recusa("OPM incompatível com Procedimento Principal!", TipoMensagem::Alerta);
    } else {
      TClientDataSet pares;
      pares.SetData(dm_.Conexao.Query(TPopm::Classe().Get_SQL(kSGBD, 4), {{"CD_OPM", Variant(proced)}}));
      // An OPM with no listed procedures is accepted. Otherwise at least one other line of the
      // admission must carry one of the listed codes.
      if (!pares.IsEmpty()) {
        // The admission's other lines, on a second cursor: the line being posted is not among them.
        cdsAux.CloneCursor(cds);
        // Marks the line being posted, so the loop can skip it: a line cannot justify itself.
        const data::TBookmark propria = cds.GetBookmark();
        bool achou = false;
        // Each listed procedure is looked for in all the lines; `achou` stands in both conditions,
        // so the first match ends both loops.
        for (pares.First(); !pares.Eof() && !achou; pares.Next()) {
          const std::string par = pares.FieldByName("CD_PROCED").AsString();
          for (cdsAux.First(); !cdsAux.Eof() && !achou; cdsAux.Next())
            achou = cdsAux.GetBookmark().row != propria.row && FieldText(cdsAux, "CD_PROCED") == par;
        }
        // Closed before the refusal, because Recusa throws and would leave the shared cdsAux open
        // on this dataset's rows.
        cdsAux.Close();
        if (!achou) Recusa("OPM incompatível com os procedimentos informados!", TipoMensagem::Alerta);
      }
    }
  }

  // A procedure without PCL rows fits any clinic; with rows, the admission's clinic must be one of
  // them.
  TClientDataSet clinicas;
  clinicas.SetData(dm_.Conexao.Query("SELECT CD_CLINICA FROM PCL WHERE CD_PROCED = :CD_PROCED",
                                     {{"CD_PROCED", Variant(proced)}}));
  if (!clinicas.IsEmpty() && !clinicas.Locate("CD_CLINICA", Variant(FieldText(adm, "CD_CLINICA"))))
    Recusa("Procedimento incompatível com a Especialidade Clínica da Internação!", TipoMensagem::Alerta);
}

// ---- Insurer accounts ----

void TdmOvlu::cdsContaBeforePost(TClientDataSet&) {
  // Any run of consecutive allowed characters passes, as the code fields are typed.
  for (const Cabecalho& c : kCabecalho) {
    // Reads cdsConta and not the argument, because the posting of a copied launch in cdsContaAux
    // runs this same check on the account header. An empty code is accepted.
    const std::string valor = FieldText(cdsConta, c.campo);
    if (!valor.empty() && c.permitido.find(valor) == std::string_view::npos)
      Recusa(c.mensagem, TipoMensagem::Informacao);
  }
}

// ---- Outpatient production ----

void TdmOvlu::CompetenciaFechada(TClientDataSet& cds) {
  // With the switch off, neither the date nor the competence is looked at.
  if (!vBloquearCompFechada) return;
  data::TField* data = cds.FindField("DATA");
  // A missing or null date is passed on as empty text, and Verifica_Competencia_Fechada decides
  // what that means.
  const std::string dia = data && !data->IsNull() ? data->AsDate().FormatSQL() : "";
  if (dm_.Verifica_Competencia_Fechada(FieldText(cds, "CD_UNIDADE"), dia))
    Recusa("A competência a qual a data deste lançamento pertence já foi fechada anteriormente.\rVerifique a data!",
           TipoMensagem::Erro);
}

void TdmOvlu::Lotacao(TClientDataSet& cds) {
  // With the switch off, Validar_Lotacao is not called at all. A failure aborts without a message
  // from this method.
  if (vValidarLotacao &&
      !dm_.Validar_Lotacao(FieldText(cds, "CD_UNIDADE"), FieldText(cds, "CD_MEDICO"), FieldText(cds, "CD_ESPEC")))
    data::Abort();
}

// Each step either lets the line pass or throws, so a later check runs only on a line that met the
// earlier ones. A line refused at the start leaves IDADE and VALOR as they were typed.
void TdmOvlu::cdsProdBeforePost(TClientDataSet& cds) {
  CompetenciaFechada(cds);
  Lotacao(cds);
  if (!dm_.Validar_Paciente_Ativo(FieldText(cds, "NMATRICULA"))) data::Abort();
  if (data::FieldEmpty(cds, "QTD") || data::FieldInteger(cds, "QTD") < 1)
    Recusa("A quantidade deve ser no mínimo 1!", TipoMensagem::Informacao);
  const std::string proced = FieldText(cds, "CD_PROCED");
  if (Validar_Proc_Registro(proced, "AA")) Recusa(kSoFicha, TipoMensagem::Informacao);
  // Must come before Validar_Procedimento, which receives the age as text: a null age reaches it
  // as a zero and not as an empty text.
  ZeroSeVazio(cds, "IDADE");
  ZeroSeVazio(cds, "VALOR");
  if (!Validar_Procedimento(FieldText(cds, "CD_CBO"), proced, FieldText(cds, "IDADE"), FieldText(cds, "SEXO"),
                            FieldText(cds, "CNS_MEDICO"), FieldText(cds, "CD_CID"), FieldText(cds, "CD_CARATER_ATEND"),
                            FieldText(cds, "NMATRICULA")))
    data::Abort();
  if (!Validar_Proc_Serv_Class(proced, FieldText(cds, "CD_SERVICO"), FieldText(cds, "CD_CLASS"))) data::Abort();
}

// The age is worked out again at each post, from the sheet's date and the birth date, so a value
// typed in IDADE does not survive.
void TdmOvlu::cdsPosBeforePost(TClientDataSet& cds) {
  Lotacao(cds);
  int idade = 0;
  try {
    idade = IdadeAnos(FieldDateBR(cds, "DATA"), FieldDateBR(cds, "DATANASCIMENTO"));
  } catch (const std::exception&) {
    idade = 0;
  }
  if (data::TField* f = cds.FindField("IDADE")) f->SetValue(Variant(static_cast<int64_t>(idade)));
}

void TdmOvlu::cdsSADTBeforePost(TClientDataSet& cds) {
  CompetenciaFechada(cds);
  Lotacao(cds);
}

void TdmOvlu::cdsVisaBeforePost(TClientDataSet& cds) {
  CompetenciaFechada(cds);
  const std::string proced = FieldText(cds, "CD_PROCED");
  if (Validar_Proc_Registro(proced, "AA")) Recusa(kSoFicha, TipoMensagem::Informacao);
  if (!Validar_Proc_Serv_Class(proced, FieldText(cds, "CD_SERVICO"), FieldText(cds, "CD_CLASS"))) data::Abort();
}

// ---- After a save's rows ----

void TdmOvlu::Posterior(const std::string& tabela, const std::string& sql, const std::vector<TParam>& params) {
  // The record itself has already been applied when this runs. Letting the exception out would
  // fail the whole save because of a secondary table, so it is kept with the table's name for
  // TerminaGravacao.
  try {
    dm_.Conexao.ExecuteDirect(sql, params);
  } catch (const std::exception& e) {
    FalhaPosterior(tabela, e.what());
  }
}

void TdmOvlu::FalhaPosterior(const std::string& tabela, const std::string& causa) {
  falhas_posteriores_.emplace_back(tabela, causa);
}

void TdmOvlu::TerminaGravacao(bool gravou) {
  std::vector<std::pair<std::string, std::string>> falhas;
  // Empties the member before anything else, so a rollback drops the list and a later save cannot
  // report these failures again, even if showing or logging them throws.
  falhas.swap(falhas_posteriores_);
  if (!gravou || falhas.empty()) return;
  std::string texto = "Os dados foram gravados, mas não foi possível atualizar:";
  // Each failure gets its own log entry under the user's login, while the user sees a single
  // message with one line per table.
  for (const auto& [tabela, causa] : falhas) {
    texto += "\r" + tabela + ": " + causa;
    dm_.Log_SQL(dm_.UniMainModule.US_LOGIN, "Não foi possível atualizar " + tabela + ": " + causa, TAcao::acErro);
  }
  Mostra(texto, TipoMensagem::Alerta);
}

// Ties the rules to the datasets and registers the follow-up statements by provider name. Those
// run inside the save, once for each applied record, and use only what the delta carries and not
// the dataset's current row.
void TdmOvlu::CriaRegras() {
  cdsInterna.BeforePost = [this](TClientDataSet& d) { cdsInternaBeforePost(d); };
  cdsCIHInt.BeforePost = [this](TClientDataSet& d) { cdsCIHIntBeforePost(d); };
  cdsIntPRea.BeforePost = [this](TClientDataSet& d) { cdsIntPReaBeforePost(d); };
  cdsConta.BeforePost = [this](TClientDataSet& d) { cdsContaBeforePost(d); };
  // Posting a copied launch checks the account header, so cdsConta is passed and not the launch.
  cdsContaAux.BeforePost = [this](TClientDataSet&) { cdsContaBeforePost(cdsConta); };
  cdsProd.BeforePost = [this](TClientDataSet& d) { cdsProdBeforePost(d); };
  cdsPos.BeforePost = [this](TClientDataSet& d) { cdsPosBeforePost(d); };
  cdsSADT.BeforePost = [this](TClientDataSet& d) { cdsSADTBeforePost(d); };
  cdsVisa.BeforePost = [this](TClientDataSet& d) { cdsVisaBeforePost(d); };

  DefineAposAtualizar("dspInterna", [this](TDeltaRecord& delta, UpdateKind kind) {
    if (kind == UpdateKind::Delete) return;
    // Runs only when this save sets a declaration number. Clearing the number later does not take
    // the death mark off the patient's record.
    if (DefineTexto(delta, "NRO_DECL_OBITO"))
      Posterior("CADSOCIAL", "UPDATE CADSOCIAL SET OBITO = 'T', CERTOBITO = :CERTOBITO WHERE NMATRICULA = :NMATRICULA",
                {{"CERTOBITO", Variant(delta.FieldByName("NRO_DECL_OBITO").NewValue.AsString())},
                 {"NMATRICULA", Valor(delta, "NMATRICULA")}});
    // A re-presented admission marks the other admissions with the same AIH number in FLG_GLOSADA,
    // leaving itself out by its key. Without a number there is nothing to match, so the statement
    // is not sent.
    data::TDeltaField* reap = delta.FindField("FLG_REAPRESENTACAO");
    const Variant aih = Valor(delta, "AIH");
    if (reap && !reap->NewValue.IsUnassigned() && !reap->NewValue.IsNull() && reap->NewValue.AsString() == "S" &&
        !aih.IsNull())
      Posterior("INTERNACAO",
                "UPDATE INTERNACAO SET FLG_GLOSADA = 'S' WHERE AIH = :AIH AND NOT ID_INTERNACAO = :ID_INTERNACAO",
                {{"AIH", Variant(aih.AsString())}, {"ID_INTERNACAO", Valor(delta, "ID_INTERNACAO")}});
  });

  DefineAposAtualizar("dspConta", [this](TDeltaRecord& delta, UpdateKind kind) {
    // The account's column is spelled NR_DEC_OBTIO. Its number is copied to the admission and to
    // the patient's record by two separate statements, so one can fail and the other still takes
    // effect.
    if (kind == UpdateKind::Delete || !DefineTexto(delta, "NR_DEC_OBTIO")) return;
    const Variant numero(delta.FieldByName("NR_DEC_OBTIO").NewValue.AsString());
    Posterior("INTERNACAO", "UPDATE INTERNACAO SET NRO_DECL_OBITO = :NUMERO WHERE ID_INTERNACAO = :ID_INTERNACAO",
              {{"NUMERO", numero}, {"ID_INTERNACAO", Valor(delta, "ID_INTERNACAO")}});
    Posterior("CADSOCIAL", "UPDATE CADSOCIAL SET OBITO = 'T', CERTOBITO = :NUMERO WHERE NMATRICULA = :NMATRICULA",
              {{"NUMERO", numero}, {"NMATRICULA", Valor(delta, "NMATRICULA")}});
  });

  DefineAposAtualizar("dspCadest", [this](TDeltaRecord& delta, UpdateKind kind) {
    if (kind != UpdateKind::Modify) return;  // a new item has no stock or price rows yet
    data::TDeltaField* venda = delta.FindField("VAUNVEN");
    // The item's code from before the change, under which its stock rows are looked up. Without it
    // the stock update is skipped.
    const Variant codigo = Guardado(delta, "CADPRO");
    if (venda && !venda->NewValue.IsUnassigned() && !venda->NewValue.IsNull() && !VazioV(codigo))
      Posterior("ESTOQUE", "UPDATE ESTOQUE SET VAUNVEN = :VAUNVEN WHERE CADPRO = :CADPRO",
                {{"VAUNVEN", Variant(venda->NewValue.AsDecimal())}, {"CADPRO", Variant(codigo.AsString())}});
    data::TDeltaField* preco = delta.FindField("VALOR_UNT");
    if (!preco || preco->NewValue.IsUnassigned() || preco->NewValue.IsNull()) return;
    const Decimal novo = preco->NewValue.AsDecimal();
    // Compares decimals, so a price sent again with the same value does not rewrite the price
    // table. An empty old price counts as changed.
    const bool mudou = VazioV(preco->OldValue) || preco->OldValue.AsDecimal() != novo;
    // The code the item names after the change, so the price reaches the drug it names now.
    const Variant brasindice = Valor(delta, "BRASINDICE");
    // Zero and negative prices are not passed on to BRASINDICE, although a zero sale price does
    // reach ESTOQUE above.
    if (!mudou || novo <= Decimal::FromInt(0) || VazioV(brasindice)) return;
    // The code is cut by position: three characters for CD_LABO, five for CD_MEDI, four for
    // CD_APRE. "ABC12345WXYZ" gives ABC, 12345 and WXYZ. The size tests below matter because
    // substr throws when it starts beyond the end; a short code gives empty parts instead.
    const std::string c = brasindice.AsString();
    // Every SET expression sees the row as it was: the package price takes the new unit price bound again.
    Posterior("BRASINDICE",
              "UPDATE BRASINDICE SET VALOR_UNT = :VALOR_UNT, "
              "VALOR = CAST(QTD_EMB * CAST(:VALOR_EMB AS NUMERIC(15,2)) AS NUMERIC(9,2)) "
              "WHERE CD_MEDI = :CD_MEDI AND CD_LABO = :CD_LABO AND CD_APRE = :CD_APRE",
              {{"VALOR_UNT", Variant(novo)},
               {"VALOR_EMB", Variant(novo)},
               {"CD_MEDI", Variant(c.size() > 3 ? c.substr(3, 5) : "")},
               {"CD_LABO", Variant(c.substr(0, 3))},
               {"CD_APRE", Variant(c.size() > 8 ? c.substr(8, 4) : "")}});
  });

  // One CIDFICHA row stands for every procedure of the sheet with that CID: it goes only with the last of them.
  DefineAposAtualizar("dspProFic", [this](TDeltaRecord& delta, UpdateKind kind) {
    // UPDATE OR INSERT lets a second procedure with the same CID reuse the row already there
    // instead of failing on a duplicate.
    auto insere = [&](const Variant& unidade, const Variant& ficha, const Variant& cid) {
      Posterior("CIDFICHA", "UPDATE OR INSERT INTO CIDFICHA (CD_UNIDADE, NFICHA, CD_CID) VALUES (:U, :F, :C)",
                {{"U", unidade}, {"F", ficha}, {"C", Variant(cid.AsString())}});
    };
    // The changed or deleted procedure has already been applied, so NOT EXISTS sees only the
    // procedures that remain. The inner query gets the same three values under names of its own.
    auto remove = [&](const Variant& unidade, const Variant& ficha, const Variant& cid) {
      Posterior("CIDFICHA",
                "DELETE FROM CIDFICHA WHERE CD_UNIDADE = :U AND NFICHA = :F AND CD_CID = :C AND NOT EXISTS "
                "(SELECT 1 FROM PROCEDFICHA P WHERE P.CD_UNIDADE = :U2 AND P.NFICHA = :F2 AND P.CD_CID = :C2)",
                {{"U", unidade}, {"F", ficha}, {"C", Variant(cid.AsString())},
                 {"U2", unidade}, {"F2", ficha}, {"C2", Variant(cid.AsString())}});
    };
    // A new procedure has no old CID to take away; it only adds its own, if it has one.
    if (kind == UpdateKind::Insert) {
      const Variant cid = Valor(delta, "CD_CID");
      if (!VazioV(cid)) insere(Valor(delta, "CD_UNIDADE"), Valor(delta, "NFICHA"), cid);
      return;
    }
    // The sheet is identified by the stored unit and number, because a deleted record has only old
    // values.
    const Variant unidade = Guardado(delta, "CD_UNIDADE"), ficha = Guardado(delta, "NFICHA");
    const Variant antigo = Guardado(delta, "CD_CID");
    // Works without testing whether the CID changed. From A10 to B20, A10 goes if no other
    // procedure of the sheet uses it, and B20 is added. If it stayed A10, the procedure itself
    // still holds it, so nothing is deleted and the insert finds the row in place.
    if (!VazioV(antigo)) remove(unidade, ficha, antigo);
    if (kind == UpdateKind::Modify) {
      const Variant cid = Valor(delta, "CD_CID");
      if (!VazioV(cid)) insere(unidade, ficha, cid);
    }
  });
}

}  // namespace orv
