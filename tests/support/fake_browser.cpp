// A stand-in for xdg-open (found first through PATH): writes what it was given into
// browser-record.txt in its working directory and exits. Lines: "arg <argument>" for each
// argument, "env <NAME=value>" for each environment entry, "fd <number> <target>" for each open
// descriptor.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  std::string record;
  for (int i = 1; i < argc; ++i) record += std::string("arg ") + argv[i] + "\n";
  for (char** e = environ; *e; ++e) record += std::string("env ") + *e + "\n";
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return 1;
  const int own = dirfd(fds);
  for (dirent* entry = readdir(fds); entry; entry = readdir(fds)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || std::atoi(name.c_str()) == own) continue;
    char target[4096] = {};
    const ssize_t n = readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
    record += "fd " + name + " " +
              (n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?") + "\n";
  }
  closedir(fds);
  // Written whole and renamed, so a reader never sees half a record.
  std::FILE* out = std::fopen("browser-record.txt.part", "w");
  if (!out) return 1;
  std::fwrite(record.data(), 1, record.size(), out);
  std::fclose(out);
  return std::rename("browser-record.txt.part", "browser-record.txt") == 0 ? 0 : 1;
}
