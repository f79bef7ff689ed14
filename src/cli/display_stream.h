// An output stream for people: everything written through it reaches the terminal with control
// characters escaped (core/display_text.h), so router answers, sheet values and error texts
// printed on standard error or in a batch's lines cannot drive the terminal.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace cpe {

// Escapes what passes through it into `target`, line by line (and at every flush). A UTF-8
// sequence cut by a flush is kept until its end arrives.
class DisplayStreambuf : public std::streambuf {
 public:
  explicit DisplayStreambuf(std::streambuf* target) : target_(target) {}
  ~DisplayStreambuf() override;
  DisplayStreambuf(const DisplayStreambuf&) = delete;
  DisplayStreambuf& operator=(const DisplayStreambuf&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Writes the escaped pending text up to its last complete character.
  bool forward(bool everything);

  std::streambuf* target_;
  std::string pending_;
};

// An ostream over a DisplayStreambuf of `target`'s buffer.
class DisplayStream : public std::ostream {
 public:
  explicit DisplayStream(std::ostream& target) : std::ostream(nullptr), buffer_(target.rdbuf()) {
    rdbuf(&buffer_);
  }

 private:
  DisplayStreambuf buffer_;
};

}  // namespace cpe
