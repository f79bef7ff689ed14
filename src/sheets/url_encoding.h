// Percent-encoding (RFC 3986) for the pieces the sheet reader puts into URLs and form bodies.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cpe {

// Every byte except ALPHA, DIGIT, '-', '_' and '~' as %XX (upper-case hex). '.' is encoded too,
// so that no value can form a "." or ".." path segment: the result is safe as one path segment
// and as a query value, whatever the text holds.
std::string percent_encode(std::string_view text);

// name=value pairs joined by '&', both sides percent-encoded, for
// application/x-www-form-urlencoded bodies and URL queries.
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& fields);

// The name=value pairs of a URL query as a browser sends it: split at '&', '+' read as a blank
// and %XX decoded (a '%' without two hex digits after it stays as it is). A field without '='
// has an empty value.
std::vector<std::pair<std::string, std::string>> form_decode(std::string_view query);

}  // namespace cpe
