#include "files/private_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/atomic_write.h"

namespace cpe {

void make_private_folders(const std::filesystem::path& dir) {
  std::filesystem::path made;
  for (const auto& part : dir) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      throw FileWriteError("cannot create the folder " + made.string() + ": " +
                           std::strerror(errno));
    }
  }
}

}  // namespace cpe
