// The example sheets as the device table names them (each model's `example_sheet` for a template
// version), for the tests that go over every example: a model's example added to its row is then
// covered by them without another edit.
#pragma once

#include <string>
#include <vector>

#include "core/models.h"

namespace cpe::testing {

struct ExampleSheet {
  std::string name;  // examples/<name>.csv
  Practice practice = Practice::v4;
  const DeviceProfile* device = nullptr;  // the model it is filled in for in the table

  std::string file() const { return name + ".csv"; }
  // As --practice takes it: "V4".
  std::string practice_option() const {
    const std::string_view full = practice_name(practice);
    return std::string(full.substr(full.size() - 2));
  }
  const ModelLayout& layout() const { return device->layout(practice); }
};

// Every example in the table's order, V4 before V3 within a row.
inline std::vector<ExampleSheet> example_sheets() {
  std::vector<ExampleSheet> sheets;
  for (const DeviceProfile& device : kDeviceProfiles) {
    for (const Practice practice : {Practice::v4, Practice::v3}) {
      const std::string_view name = device.layout(practice).example_sheet;
      if (!name.empty()) sheets.push_back({std::string(name), practice, &device});
    }
  }
  return sheets;
}

// The models whose layout for the example's template version reads the rows the example's own
// model reads: the sheet is filled in for each of them.
inline std::vector<const DeviceProfile*> models_filled_in_for(const ExampleSheet& sheet) {
  std::vector<const DeviceProfile*> models;
  for (const DeviceProfile& device : kDeviceProfiles) {
    if (device.layout(sheet.practice).sections == sheet.layout().sections) {
      models.push_back(&device);
    }
  }
  return models;
}

}  // namespace cpe::testing
