#include "core/cfg_sections/cfg_acs.h"

#include <algorithm>
#include <boost/url/parse.hpp>

#include "core/run_state.h"
#include "core/text_forms.h"

namespace cpe::cfg_acs {
namespace {

bool in_invalids(std::string_view text) {
  return std::find(invalids.begin(), invalids.end(), text) != invalids.end();
}

std::string on_off(std::string_view text, std::string_view option) {
  const std::string word = text::lower(text);
  if (word == "true") return std::string(option) + " 1";
  if (word == "false") return std::string(option) + " 0";
  return {};
}

std::string url_argument(std::string_view source, const State& state) {
  if (text::lower(source) == "vorlasse parking space") {
    return " --URL " + state.parking_space_acs_url;
  }
  if (is_valid_url(source)) return " --URL " + std::string(source);
  return {};
}

std::string url_entry(const Value& value, RunState& state) {
  return set_URL(value.customer_value(), value.comment(), state.acs);
}

std::string bound_interface_entry(const Value& value, RunState& /*state*/) {
  return islocked_interface(value.customer_value(), value.comment());
}

}  // namespace

std::string set_CWMP_active(std::string_view text) { return on_off(text, " --EnableCWMP"); }

std::string set_inform(std::string_view text) { return on_off(text, " --PeriodicInformEnable"); }

std::string validate_ACS_certificate(std::string_view text) { return on_off(text, " --CheckCert"); }

std::string set_inform_interval(std::string_view text) {
  if (in_invalids(text::lower(text))) return {};
  return " --PeriodicInformInterval " + std::string(text);
}

bool is_valid_url(std::string_view text) {
  const auto url = boost::urls::parse_uri_reference(text);
  if (!url) return false;
  return url->has_scheme() && !url->scheme().empty() && url->has_authority() &&
         !url->encoded_authority().empty();
}

std::string set_URL(std::string_view customer_value, std::string_view comment, const State& state) {
  if (!comment.empty()) return url_argument(comment, state);
  if (!customer_value.empty()) return url_argument(customer_value, state);
  return {};
}

std::string islocked_interface(std::string_view customer_value, std::string_view comment) {
  if (in_invalids(customer_value)) return {};
  const std::string_view interfaces = comment.empty() ? customer_value : comment;
  return " --BoundInterfaceMode Multi_WAN --BoundInterfaceList " + std::string(interfaces);
}

TranslatorList acs_functions4() {
  static constexpr Translator kList[] = {
      on_text<set_CWMP_active>,          on_text<set_inform>,
      on_text<set_inform_interval>,      url_entry,
      on_text<validate_ACS_certificate>, bound_interface_entry,
  };
  return kList;
}

TranslatorList acs_functions3() {
  static constexpr Translator kList[] = {
      on_text<set_CWMP_active>,          on_text<set_inform>,
      on_text<set_inform_interval>,      url_entry,
      on_text<validate_ACS_certificate>, bound_interface_entry,
  };
  return kList;
}

TranslatorList acs_functions4_5600() {
  static constexpr Translator kList[] = {
      on_text<set_CWMP_active>,          on_text<set_inform>,
      on_text<set_inform_interval>,      url_entry,
      on_text<validate_ACS_certificate>,
  };
  return kList;
}

}  // namespace cpe::cfg_acs
