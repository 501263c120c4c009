// A client dataset as a report pipeline: the rows the dataset shows (its index order and filter).
#pragma once

#include "platform/data/dataset.h"
#include "platform/report/value.h"

namespace orv::report {

class DataSetPipeline : public DataPipeline {
 public:
  explicit DataSetPipeline(data::TClientDataSet& dataset) : dataset_(dataset) {}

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
  data::TClientDataSet& dataset_;
};

}  // namespace orv::report
