// A client dataset as a report pipeline: the rows the dataset shows (its index order and filter).
#pragma once

#include <string>
#include <utility>

#include "platform/data/dataset.h"
#include "platform/report/value.h"

namespace orv::report {

// The kind of component that holds a pipeline.
enum class OwnerKind { Other, DataModule, Frame, Form };

class DataSetPipeline : public DataPipeline {
 public:
  explicit DataSetPipeline(data::TClientDataSet& dataset) : dataset_(dataset) {}
  DataSetPipeline(data::TClientDataSet& dataset, std::string name, std::string user_name, std::string owner_name,
                  OwnerKind owner_kind)
      : Name(std::move(name)), UserName(std::move(user_name)), OwnerName(std::move(owner_name)),
        Owner(owner_kind), dataset_(dataset) {}

  // As a component: its own name ("ppRel"), the name layouts use ("Rel") and its owner. Layout
  // packages describe pipelines by them.
  std::string Name;
  std::string UserName;
  std::string OwnerName;
  OwnerKind Owner = OwnerKind::Other;

  // A closed dataset has no rows.
  void First() override;
  void Next() override;
  bool Eof() const override;
  std::vector<std::string> FieldNames() const override;
  // Values by field type: texts, exact numbers, dates; blobs as bytes. Calculated fields included.
  Value FieldValue(std::string_view field) const override;
  std::string DisplayFormat(std::string_view field) const override;

  data::TClientDataSet& dataset() const { return dataset_; }

 private:
  // The field of that name: the one after the field last found when it matches (the engine reads
  // every field of a row in their order), else the dataset's own search.
  const data::TField* Field(std::string_view name) const;
  data::TClientDataSet& dataset_;
  mutable size_t next_ = 0;
};

}  // namespace orv::report
