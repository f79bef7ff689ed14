// Failures of the sheet sources other than an HTTP error of the Sheets API (which is
// SheetHttpError): a sheet file that cannot be used, an answer that cannot be read, and a
// Google sign-in that cannot be obtained. Texts never hold a token or the client secret.
#pragma once

#include <stdexcept>

namespace cpe {

// The sheet file or the service's answer cannot be turned into a grid.
class SheetSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Google credentials could not be loaded, refreshed, obtained by consent or stored.
class GoogleAuthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cpe
