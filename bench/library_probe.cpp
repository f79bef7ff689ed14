// A program that does nothing but load libraries: built once per set (nothing, libssh, libcurl,
// both; each again over Qt Widgets with a QApplication), for bench/library_load to time. The
// calls after the early return keep each library linked (the linker drops unused ones) and are
// never made, so what is timed is loading, relocating and the libraries' own constructors.
#include <cstdio>

#ifdef PROBE_QT
#include <QApplication>
#endif
#ifdef PROBE_SSH
#include <libssh/libssh.h>
#endif
#ifdef PROBE_CURL
#include <curl/curl.h>
#endif

int main(int argc, char** argv) {
#ifdef PROBE_QT
  QApplication app(argc, argv);
#endif
  if (argc < 100) return 0;
#ifdef PROBE_SSH
  std::puts(ssh_version(0));
#endif
#ifdef PROBE_CURL
  std::puts(curl_version());
#endif
  (void)argv;
  return 1;
}
