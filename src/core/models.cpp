#include "core/models.h"

#include "core/extraction.h"
#include "core/text_forms.h"

namespace cpe {

std::optional<std::string> practice_named(std::string_view name) {
  for (std::string_view practice : kPractices) {
    const std::string_view version = practice.substr(practice.size() - 2);  // "V4"
    if (name == practice || text::lower(name) == text::lower(version)) {
      return std::string(practice);
    }
  }
  return std::nullopt;
}

std::optional<std::string> device_named(std::string_view name) {
  for (std::string_view device : kDevices) {
    if (name == device || text::lower(name) == text::lower(clean_hostname(device))) {
      return std::string(device);
    }
  }
  return std::nullopt;
}

}  // namespace cpe
