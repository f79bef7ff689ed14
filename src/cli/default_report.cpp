#include "cli/default_report.h"

#include <filesystem>

#include "files/private_folders.h"

namespace cpe {

std::string default_batch_report(const FolderEnvironment& env) {
  const std::filesystem::path report = default_report_for(env, "batch-report.json");
  if (report.is_absolute()) make_private_folders(report.parent_path());
  return report.string();
}

}  // namespace cpe
