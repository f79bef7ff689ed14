#include "run/dump_export.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/cfg_sections/cfg_privilege.h"
#include "core/console_label.h"
#include "core/extraction.h"
#include "core/models.h"
#include "core/romd_dump.h"
#include "files/output_path.h"
#include "run/dump_reading.h"

namespace cpe {
namespace {

cfg_privilege::PrivilegeTable table_for(const DeviceProfile& model, Operator& op) {
  if (model.privilege_table != nullptr) return model.privilege_table();
  op.insert_message(Pane::message,
                    "Unidentified CPE Selected, using default privilege commands ... ");
  return cfg_privilege::privilege_commands();
}

void add_privileges(DumpTree& dump, const std::string& path, const Grid& grid,
                    const DeviceProfile& model, RunState& state, Operator& op,
                    std::ostream& console) {
  op.insert_message(Pane::log, "Adding Access Privileges ... ");
  const auto rows = state.traversal_dict.find("accp");
  if (rows == state.traversal_dict.end()) {
    throw std::logic_error("the layout has no access privilege rows (\"accp\")");
  }
  const SectionLayout& accp = rows->second;
  const ValueList values =
      assign_customer_config(accp.start, accp.end, 1, grid, accp.comment_rows, console);
  const cfg_privilege::PrivilegeTable table = table_for(model, op);
  const std::size_t paired = std::min(values.size(), table.size());
  for (std::size_t i = 0; i < paired; ++i) {
    cfg_privilege::set_privilege(values[i].text(), table[i], state.privileges, console);
  }
  cfg_privilege::remove_duplicates(state.privileges);
  op.insert_message(Pane::log, "Injecting Access Privileges to " + path);
  inject_privileges(dump, state.privileges.admin_privilege, state.privileges.user_privilege);
  op.insert_message(Pane::message, "Access Privileges added ...");
}

}  // namespace

void export_dump(Device& device, Operator& op, const Grid& grid, const DeviceProfile& model,
                 RunState& state, std::ostream& console, const StopRequested& stop_requested,
                 const DumpKeeper& keep, const DumpHook& cleaned) {
  std::string path = op.get_save_path();
  console << ConsoleLabel{"save path"} << path << '\n';

  // Reading, measuring and writing a large dump take seconds: a stop ends each within a second.
  const std::function<void()> poll = stop_poll(stop_requested);
  DumpTree dump = fetch_cleaned_dump(device, poll);
  if (cleaned) cleaned(dump);

  if (op.is_checked_usergroup()) add_privileges(dump, path, grid, model, state, op, console);

  if (path.empty()) {
    op.insert_message(Pane::message, "ROM-D dump not saved: no file was chosen");
    return;
  }
  const DumpContent content = saved_dump_content(dump, poll);
  while (true) {
    try {
      write_output_file(path, content);
      break;
    } catch (const FileWriteError& e) {
      const std::string reason = e.what();
      op.insert_message(Pane::message, "ROM-D dump not saved: " + reason);
      path = op.save_path_after_failure("ROM-D dump not saved: " + reason);
      console << ConsoleLabel{"save path"} << path << '\n';
      if (!path.empty()) continue;
      if (keep) {
        try {
          op.insert_message(Pane::message, "ROM-D dump kept in " + keep(content));
        } catch (const FileWriteError& nowhere) {
          op.insert_message(Pane::message,
                            std::string("ROM-D dump kept nowhere: ") + nowhere.what());
        }
      }
      throw FileWriteError("the ROM-D dump was not saved: " + reason);
    }
  }
  op.insert_message(Pane::message, "ROM-D dump saved to " + path);
}

}  // namespace cpe
