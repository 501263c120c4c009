// Layout packages of the report service: the archive the layout tool edits, and the edited template
// taken back into the form's report.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/base/text.h"
#include "platform/data/packet.h"
#include "platform/report/layout.h"
#include "platform/report/layout_file.h"
#include "platform/web/files.h"
#include "reporting/u_report_class.h"
#include "shell/u_arquivos.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The owner type as the package's TYPEFORM column spells it; other kinds of owner give an empty
// text.
const char* TipoDono(report::OwnerKind tipo) {
  switch (tipo) {
    case report::OwnerKind::DataModule: return "TDATAMODULE";
    case report::OwnerKind::Frame: return "TUNIFRAME";
    case report::OwnerKind::Form: return "TUNIFORM";
    default: return "";
  }
}

// Binary mode keeps the text's line ends as they are. The error names the file without its folder.
void GravaTexto(const fs::path& arquivo, const std::string& texto) {
  std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
  out << texto;
  if (!out) throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo.filename().string() + ".");
}

std::string LeTexto(const fs::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) throw std::runtime_error("Não foi possível ler o arquivo " + arquivo.filename().string() + ".");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A dataset's data file. Named field components carry the dataset's name as a prefix: then only the
// structure goes (the layout tool needs the field list); automatic fields give the rows.
// A dataset that is not open goes out as its structure with no row: its column definitions, else its
// persistent fields, else the fields `nomeados` (those the layout prints from its pipeline) as text.
std::string EstruturaFechado(const data::TClientDataSet& ds, const std::vector<std::string>& nomeados) {
  std::vector<data::ColumnDef> campos;
  for (const data::TFieldDef& d : ds.FieldDefs) campos.emplace_back(d.Name, d.DataType, d.Size, d.Precision);
  if (campos.empty())
    for (size_t i = 0; i < ds.FieldCount(); ++i) {
      const data::TField& f = ds.Fields(i);
      campos.emplace_back(f.FieldName, f.DataType, f.Size, f.Precision);
    }
  if (campos.empty()) {
    // Names are compared in upper case and the first spelling wins, so "Nome" and "NOME" printed
    // by one layout give a single column.
    std::set<std::string> vistos;
    for (const std::string& n : nomeados)
      if (vistos.insert(UpperAscii(n)).second) campos.emplace_back(n, data::FieldType::String, 255);
  }
  return data::PacketToXml(data::TDataPacket::FromColumns(std::move(campos)));
}

std::string DadosDataset(const data::TClientDataSet& ds, bool com_linhas, const std::vector<std::string>& nomeados) {
  if (!ds.Active()) return EstruturaFechado(ds, nomeados);
  if (!com_linhas && ds.FieldCount() > 0) {
    // The first field decides for the whole dataset. In "cdsPac" a component "cdsPacNOME" leaves
    // "NOME" after the prefix, so only the structure goes out. An automatic field counts as having
    // no component name and leads to the full save below. The length test also keeps substr within
    // the text.
    const data::TField& primeiro = ds.Fields(0);
    const std::string componente = primeiro.AutoCreated() ? std::string() : primeiro.Name;
    const std::string resto = componente.size() > ds.Name.size() ? Trim(componente.substr(ds.Name.size())) : "";
    if (!resto.empty()) {
      std::vector<data::ColumnDef> campos;
      for (size_t i = 0; i < ds.FieldCount(); ++i) {
        const data::TField& f = ds.Fields(i);
        campos.emplace_back(f.FieldName, f.DataType, f.Size, f.Precision);
      }
      return data::PacketToXml(data::TDataPacket::FromColumns(std::move(campos)));
    }
  }
  return ds.SaveToXml();
}

// 14:03:09.045 gives "140309.045", ten characters, which fit the buffer with their end mark.
std::string Hora(const Time& t) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d%02d%02d.%03d", t.Hour(), t.Minute(), t.Second(), t.Millisecond());
  return texto;
}

}  // namespace

const char* const TReportClass::kSemSenhaPacote =
    "Falta a senha dos pacotes de layout: informe a chave pacote_layout na seção [chaves] do arquivo de "
    "configuração (orvalune.ini) e reinicie o módulo.";

// An empty setting gives nullopt and a line on stderr, and each caller turns that into its own
// failure: saving throws with kSemSenhaPacote, loading returns an empty path.
std::optional<std::string> TReportClass::Senha() const {
  if (SenhaPacote.empty()) {
    std::fprintf(stderr, "orvalune: pacotes de layout sem senha: configure pacote_layout em [chaves]\n");
    return std::nullopt;
  }
  return SenhaPacote;
}

// Writes the package's parts into Path and packs them: one XML file per dataset, the pipeline
// list, the header CABREL.XML and the template. Rel_CarregarLayoutArquivo finds them again by the
// same upper-case names, so a change of naming has to be made in both. The result is the archive's
// full path; a bad name, a failed write, a missing password or failed packing throws.
std::string TReportClass::Rel_SalvarLayoutArquivo(const TDonoRelatorio* FORMULARIO, report::Report& RELATORIO,
                                                  const std::string& TITULO, const std::string& FORMULARIONOME) {
  const fs::path pasta(Path);
  const std::string relatorio = UpperAscii(RELATORIO.layout().name);
  const std::string pacote = "Report-" + Hora(Relogio().time) + ".7z";

  data::TClientDataSet cab("cdsCabRel");
  for (const char* campo : {"FORMNAME", "REPORTNAME", "REPORTTITLE"}) cab.AddField(campo, data::FieldType::String, 100);
  cab.CreateDataSet();
  // This single row is the entry point when loading: REPORTNAME leads to the names of the pipeline
  // list and the template.
  cab.AppendRecord({FORMULARIONOME, RELATORIO.layout().name, TITULO});
  cab.MergeChangeLog();

  data::TClientDataSet pipe("cdsPipe");
  for (const char* campo : {"NAMEPIPELINE", "USERPIPELINE", "DATASET", "NAMEFORM", "TYPEFORM"})
    pipe.AddField(campo, data::FieldType::String, 50);
  pipe.CreateDataSet();
  pipe.SetIndexFieldNames("NAMEPIPELINE;DATASET");

  std::vector<fs::path> lista;
  // Two sets because several pipelines may share a dataset: P1 and P2 on cdsPac give two rows in
  // the list but one CDSPAC.XML.
  std::set<std::pair<std::string, std::string>> descritos;
  std::set<std::string> escritos;
  const std::vector<report::LayoutField> campos_do_layout = report::LayoutFields(RELATORIO.layout());
  auto descreve = [&](const report::DataSetPipeline& p, bool da_lista_do_relatorio) {
    const data::TClientDataSet& ds = p.dataset();
    const std::string nome = UpperAscii(p.Name), dataset = UpperAscii(ds.Name);
    if (!descritos.insert({nome, dataset}).second) return;
    std::string nome_form, tipo_form;
    // The owner columns are filled only for a pipeline from the report's list that belongs to
    // something other than this form; empty columns stand for the form itself.
    if (da_lista_do_relatorio && UpperAscii(p.OwnerName) != UpperAscii(FORMULARIONOME)) {
      tipo_form = TipoDono(p.Owner);
      nome_form = p.OwnerName;
    }
    pipe.AppendRecord({nome, p.UserName, dataset, nome_form, tipo_form});
    const std::string arquivo = dataset + ".XML";
    // The dataset's name becomes a file name, so it must be a bare one before it is joined to the
    // folder.
    if (!web::IsBareName(arquivo))
      throw std::runtime_error("Nome de conjunto de dados inválido para o pacote: " + ds.Name + ".");
    if (!escritos.insert(arquivo).second) return;
    std::vector<std::string> nomeados;
    for (const report::LayoutField& c : campos_do_layout)
      if (c.pipeline == p.UserName) nomeados.push_back(c.field);
    // Rows are forced only for CDSLOGO reached through the report's list; other datasets follow
    // the field name rule of DadosDataset. The file is written once, so the first pipeline to
    // reach a dataset settles its content.
    GravaTexto(pasta / arquivo, DadosDataset(ds, da_lista_do_relatorio && dataset == "CDSLOGO", nomeados));
    lista.push_back(pasta / arquivo);
  };
  // The form's pipelines go first. A pair that is also in the report's list is then skipped there
  // and keeps its empty owner columns.
  if (FORMULARIO)
    for (const report::DataSetPipeline* p : FORMULARIO->Pipelines) descreve(*p, false);
  // Pipelines that are not backed by a dataset have nothing to export and are passed over.
  for (report::DataPipeline* p : RELATORIO.Pipelines())
    if (const auto* d = dynamic_cast<const report::DataSetPipeline*>(p)) descreve(*d, true);

  if (!web::IsBareName(relatorio + ".RTM"))
    throw std::runtime_error("Nome de relatório inválido para o pacote: " + RELATORIO.layout().name + ".");
  pipe.MergeChangeLog();
  GravaTexto(pasta / (relatorio + "PIPE.XML"), pipe.SaveToXml());
  lista.push_back(pasta / (relatorio + "PIPE.XML"));
  GravaTexto(pasta / "CABREL.XML", cab.SaveToXml());
  lista.push_back(pasta / "CABREL.XML");
  // Handlers live beside the layout, so the template names none of them.
  GravaTexto(pasta / (relatorio + ".RTM"), RELATORIO.SaveLayout());
  lista.push_back(pasta / (relatorio + ".RTM"));

  const fs::path arquivo = pasta / pacote;
  std::optional<std::string> senha = Senha();
  if (!senha) throw std::runtime_error(std::string("Não foi possível gerar o pacote do layout. ") + kSemSenhaPacote);
  if (!Compacta7z(lista, arquivo, senha)) throw std::runtime_error("Não foi possível gerar o pacote do layout.");
  // Sending is optional: without the callback the archive is still made and its path returned.
  if (Sessao.EnviaArquivo) Sessao.EnviaArquivo(arquivo.string(), pacote);
  return arquivo.string();
}

// Puts an edited template into the form's own report, found by an exact match with ORIGINAL's
// layout name. Without a form or a match it returns an empty text before reading the file;
// otherwise it returns the path of the copy it saved.
std::string TReportClass::Rel_AtribuiMetodosLayout(TDonoRelatorio* FORMULARIO, report::Report& RELATORIO,
                                                   const report::Report& ORIGINAL, const std::string& ARQUIVO) {
  (void)RELATORIO;
  report::Report* alvo = nullptr;
  if (FORMULARIO) {
    for (report::Report* r : FORMULARIO->Relatorios) {
      if (r->layout().name == ORIGINAL.layout().name) {
        alvo = r;
        break;
      }
    }
  }
  if (!alvo) return "";
  report::Layout editado = report::ParseLayout(LeTexto(ARQUIVO));
  // The report stays the form's component: its name (band handlers go by it) and its pipeline.
  editado.name = alvo->layout().name;
  // A report without a pipeline of its own takes the one named in the edited template.
  if (!alvo->layout().pipeline.empty()) editado.pipeline = alvo->layout().pipeline;
  const fs::path destino = fs::path(Path) / (UpperAscii(editado.name) + "_NEW.RTM");
  // The copy must be written before the next step, which moves editado away. A report "ppFicha" is
  // saved as "PPFICHA_NEW.RTM".
  GravaTexto(destino, report::WriteLayout(editado));
  alvo->SetLayout(std::move(editado));
  return destino.string();
}

// Reads a package back from the TEMPREL folder and returns its template's path. Only TIPO "N"
// unpacks ARQUIVO first; with another value the parts must already lie in the folder. With a form
// given, each row of the pipeline list also becomes a dataset and a pipeline on that form.
std::string TReportClass::Rel_CarregarLayoutArquivo(TDonoRelatorio* FORMULARIO, const std::string& ARQUIVO,
                                                    const std::string& TIPO) {
  const fs::path pasta = fs::path(Path) / "TEMPREL";
  fs::create_directories(pasta);
  if (TIPO == "N") {
    std::optional<std::string> senha = Senha();
    try {
      // A missing password, a failed extraction and content beyond DescompactadoMaximo all end in
      // an empty path, so callers must test the result.
      if (!senha || !Descompacta7z(ARQUIVO, pasta, senha, DescompactadoMaximo)) return "";
    } catch (const DescompactadoExcedido&) {
      return "";
    }
  }
  auto arquivo_da_pasta = [&](const std::string& nome) {
    // The names come from the package's own data, so each is checked before it is joined to the
    // folder.
    if (!web::IsBareName(nome)) throw std::runtime_error("Nome de arquivo inválido no pacote: " + nome + ".");
    return pasta / nome;
  };
  data::TClientDataSet cab("cdsCabRel");
  cab.LoadFromFile(arquivo_da_pasta("CABREL.XML").string());
  const std::string relatorio = UpperAscii(Trim(cab.FieldByName("REPORTNAME").AsString()));
  data::TClientDataSet pipe("cdsPipe");
  pipe.LoadFromFile(arquivo_da_pasta(relatorio + "PIPE.XML").string());
  if (FORMULARIO) {
    for (pipe.First(); !pipe.Eof(); pipe.Next()) {
      const std::string dataset = Trim(pipe.FieldByName("DATASET").AsString());
      auto cds = std::make_unique<data::TClientDataSet>(dataset);
      cds->LoadFromFile(arquivo_da_pasta(UpperAscii(dataset) + ".XML").string());
      auto p = std::make_unique<report::DataSetPipeline>(*cds, Trim(pipe.FieldByName("NAMEPIPELINE").AsString()),
                                                         Trim(pipe.FieldByName("USERPIPELINE").AsString()),
                                                         FORMULARIO->Nome, FORMULARIO->Tipo);
      // The form's working list takes a plain pointer, and the two lists below take ownership.
      // Moving the unique_ptr objects leaves dataset and pipeline at the same address, so the
      // pointer and the pipeline's link to its dataset stay valid.
      FORMULARIO->Pipelines.push_back(p.get());
      FORMULARIO->DataSetsCriados.push_back(std::move(cds));
      FORMULARIO->PipelinesCriados.push_back(std::move(p));
    }
  }
  return arquivo_da_pasta(relatorio + ".RTM").string();
}

}  // namespace orv
