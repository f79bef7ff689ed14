#include "gui/remembered_inputs.h"

#include <QSettings>
#include <array>
#include <utility>

namespace cpe {
namespace {

constexpr const char* kGroup = "inputs";

// The INI key of each kept value.
std::array<std::pair<const char*, std::optional<QString> RememberedInputs::*>, 7> keys() {
  return {{{"practice", &RememberedInputs::practice},
           {"device", &RememberedInputs::boxes},
           {"router_address", &RememberedInputs::router_address},
           {"router_user", &RememberedInputs::router_user},
           {"router_port", &RememberedInputs::router_port},
           {"sheet_address", &RememberedInputs::sheet_address},
           {"sheet_page", &RememberedInputs::sheet_page}}};
}

}  // namespace

RememberedInputs load_remembered_inputs(const QString& file) {
  RememberedInputs inputs;
  QSettings settings(file, QSettings::IniFormat);
  settings.beginGroup(kGroup);
  for (const auto& [key, member] : keys()) {
    const QVariant value = settings.value(key);
    if (value.isValid()) inputs.*member = value.toString();
  }
  return inputs;
}

std::optional<QString> save_remembered_inputs(const QString& file, const RememberedInputs& inputs) {
  QSettings settings(file, QSettings::IniFormat);
  settings.beginGroup(kGroup);
  for (const auto& [key, member] : keys()) {
    if (inputs.*member) settings.setValue(key, *(inputs.*member));
  }
  settings.endGroup();
  settings.sync();
  if (settings.status() == QSettings::NoError) return std::nullopt;
  return settings.status() == QSettings::AccessError
             ? QString("cannot write ") + file
             : QString("cannot store the inputs in ") + file;
}

QString default_remembered_inputs_file() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "cpe-configurator", "window")
      .fileName();
}

}  // namespace cpe
