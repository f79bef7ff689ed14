// Service-provider access and remote-management ACL translators. They share one section: the
// service-provider commands ("cfg sp_mgmt_srv", "cfg sp_trust_domain") come first, then one
// "cfg mgmt_srv" command per local management service. Every fragment is a whole command.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "core/translator.h"

namespace cpe::cfg_acl {

// The run's console for the trust-domain diagnostic line. nullptr (the default) discards it; the
// run points it at its console before the ACL section and keeps the stream alive while it is set.
struct State {
  std::ostream* console = nullptr;
};

// The " --Mode ..." argument for an ACL cell text (compared lower-cased, blanks removed, by exact
// equality with the known interface words in either order), or empty text.
std::string match_flags(std::string_view text);

// "cfg mgmt_srv edit --Index <service>" with the mode of `match_flags`, or empty text.
// Service indexes: HTTP 1, HTTPS 2, FTP 3, Telnet 4, SSH 5, SNMP 6, Ping 7.
std::string set_acl_http(std::string_view text);
std::string set_acl_https(std::string_view text);
std::string set_acl_ftp(std::string_view text);
std::string set_acl_telnet(std::string_view text);
std::string set_acl_ssh(std::string_view text);
std::string set_acl_snmp(std::string_view text);
std::string set_acl_ping(std::string_view text);
// The WX 5600 numbers its services without FTP and SNMP: Telnet 3, SSH 4, Ping 5.
std::string set_acl_telnet_5600(std::string_view text);
std::string set_acl_ssh_5600(std::string_view text);
std::string set_acl_ping_5600(std::string_view text);

// Consumes a sheet row that the device has no service for; accepts a text or a value pair.
std::string nofunc(const Value& value);

// "true" / "false" (lower-cased) give "cfg sp_mgmt_srv edit --Index <service> --Enable 1 " / "0 "
// (one trailing blank); anything else empty text. Indexes as for the ACL, TR-069 8.
std::string set_sp_http(std::string_view text);
std::string set_sp_https(std::string_view text);
std::string set_sp_ftp(std::string_view text);
std::string set_sp_telnet(std::string_view text);
std::string set_sp_ssh(std::string_view text);
std::string set_sp_snmp(std::string_view text);
std::string set_sp_ping(std::string_view text);
std::string set_sp_tr069(std::string_view text);

// Trust domains: the customer value switches the row on ("n/a", "false", "none" and empty text,
// cleaned, switch it off); the comment lists the domains separated by commas. One
// "cfg sp_trust_domain add --IPAddressPrefix " command per piece, trimmed, empty pieces included.
// A switched-on row without domains prints "No trust domain IP found. Continueing ..." on
// `state.console` and gives empty text.
std::string set_sp_trdm(std::string_view customer_value, std::string_view comment,
                        const State& state);

TranslatorList sp_mgmt_functions4();
TranslatorList sp_mgmt_functions3();
TranslatorList acl_functions4();
TranslatorList acl_functions3();
// The WX 5600: the FTP and SNMP rows are consumed and give nothing.
TranslatorList acl_functions4_5600();
TranslatorList acl_functions3_5600();

}  // namespace cpe::cfg_acl
