// The three Debian packages of one build, made by cpack from this build into a scratch folder:
// what each declares (the command line without Qt, the window on top of it, the stand-in router
// said to be one), what each holds, and that an installed 0.1.0, when all three programs were one
// package, upgrades with one install of the three. Installs go into a scratch root with its own
// dpkg database (dpkg --root), never into the machine's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kVersion = CPE_VERSION;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
const std::vector<std::string> kPackages = {"cpe-configure", "cpe-configurator",
                                            "cpe-configurator-emulator"};

class PackageSplit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ =
        new fs::path(fs::temp_directory_path() / ("cpe_packages_" + std::to_string(::getpid())));
    fs::remove_all(*folder_);
    fs::create_directories(*folder_);
    const testing::RunResult made = testing::run_program(
        {CPACK_COMMAND, "--config", std::string(CPE_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB",
         "-B", folder_->string(), "-D", "CPACK_OUTPUT_FILE_PREFIX=" + folder_->string()},
        {}, std::chrono::seconds(300), (*folder_ / "cpack.err").string());
    made_ = made.exit_code == 0;
    if (!made_) std::cerr << made.out << read_text(*folder_ / "cpack.err");
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(made_) << "cpack did not make the packages"; }

  static fs::path deb(const std::string& package) {
    return *folder_ / (package + "_" + kVersion + "_amd64.deb");
  }

  // What `args` print on standard output; a failure fails the test, with its standard error.
  static std::string output_of(const std::vector<std::string>& args) {
    const fs::path err = *folder_ / "command.err";
    const testing::RunResult result =
        testing::run_program(args, {}, std::chrono::seconds(120), err.string());
    EXPECT_EQ(result.exit_code, 0) << args.front() << ": " << read_text(err);
    return result.out;
  }

  // The control fields of a package as dpkg-deb -I shows them; continuation lines joined to
  // their field with a line break.
  static std::map<std::string, std::string> control_fields(const std::string& package) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(output_of({"dpkg-deb", "-I", deb(package).string()}));
    const std::regex field(R"(^ ([A-Za-z-]+): (.*)$)");
    std::string last;
    bool in_control = false;
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_match(line, match, field)) {
        in_control = true;
        last = match[1];
        fields[last] = match[2];
      } else if (in_control && line.rfind("  ", 0) == 0 && !last.empty()) {
        fields[last] += "\n" + line.substr(2);
      }
    }
    return fields;
  }

  static fs::path* folder_;
  static bool made_;
};

fs::path* PackageSplit::folder_ = nullptr;
bool PackageSplit::made_ = false;

TEST_F(PackageSplit, EachPackageDeclaresWhatItNeedsAndWhatItTakesOver) {
  const std::string older = "cpe-configurator (<< " + kVersion + ")";
  struct Case {
    std::string package;
    std::string field;
    std::vector<std::string> holds;
    std::vector<std::string> lacks;  // each matched without regard to case
  };
  const std::vector<Case> cases = {
      {"cpe-configure", "Version", {kVersion}, {}},
      // A headless jump host gets no graphical library with the command line.
      {"cpe-configure", "Depends", {"libc6", "libssh"}, {"qt", "libx11", "libgl", "cpe-"}},
      {"cpe-configure", "Recommends", {"bash-completion"}, {}},
      {"cpe-configure", "Replaces", {older}, {}},
      {"cpe-configure", "Breaks", {older}, {}},
      {"cpe-configure", "Description", {"command line", "headless"}, {}},
      {"cpe-configurator", "Version", {kVersion}, {}},
      {"cpe-configurator", "Depends", {"cpe-configure (= " + kVersion + ")", "libqt6widgets6"}, {}},
      {"cpe-configurator", "Description", {"window"}, {}},
      {"cpe-configurator-emulator", "Version", {kVersion}, {}},
      {"cpe-configurator-emulator", "Depends", {"libssh"}, {"qt", "cpe-"}},
      {"cpe-configurator-emulator", "Replaces", {older}, {}},
      {"cpe-configurator-emulator", "Breaks", {older}, {}},
      {"cpe-configurator-emulator",
       "Description",
       {"stand-in", "for trying the tool and for tests", "not a router"},
       {}},
  };
  std::map<std::string, std::map<std::string, std::string>> fields;
  for (const std::string& package : kPackages) fields[package] = control_fields(package);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package + " " + c.field);
    ASSERT_TRUE(fields[c.package].count(c.field)) << "no field " << c.field;
    std::string value = fields[c.package][c.field];
    for (const std::string& part : c.holds) EXPECT_THAT(value, HasSubstr(part));
    for (char& ch : value) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const std::string& part : c.lacks) EXPECT_THAT(value, Not(HasSubstr(part)));
  }
  // The window's package replaces nothing: it is the old package's own name.
  EXPECT_EQ(fields["cpe-configurator"].count("Replaces"), 0u);
  EXPECT_EQ(fields["cpe-configurator"].count("Breaks"), 0u);
}

TEST_F(PackageSplit, EachPackageHoldsItsProgramItsFilesAndTheReadme) {
  const std::map<std::string, std::set<std::string>> programs_files = {
      {"cpe-configure",
       {"/usr/bin/cpe-configure", "/usr/share/man/man1/cpe-configure.1.gz",
        "/usr/share/bash-completion/completions/cpe-configure"}},
      {"cpe-configurator",
       {"/usr/bin/cpe-configurator", "/usr/share/man/man1/cpe-configurator.1.gz",
        "/usr/share/applications/cpe-configurator.desktop",
        "/usr/share/icons/hicolor/scalable/apps/cpe-configurator.svg",
        "/usr/share/icons/hicolor/48x48/apps/cpe-configurator.png"}},
      {"cpe-configurator-emulator",
       {"/usr/bin/zyxel-emulator", "/usr/share/man/man1/zyxel-emulator.1.gz"}},
  };
  for (const auto& [package, own] : programs_files) {
    SCOPED_TRACE(package);
    std::set<std::string> expected = own;
    for (const std::string doc : {"README.md.gz", "copyright", "changelog.gz"}) {
      expected.insert("/usr/share/doc/" + package + "/" + doc);
    }
    // The regular files of `dpkg-deb -c`: the last word of each line not ending in "/".
    std::set<std::string> held;
    std::istringstream lines(output_of({"dpkg-deb", "-c", deb(package).string()}));
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line.back() == '/') continue;
      std::string path = line.substr(line.rfind(' ') + 1);
      held.insert(path.substr(path.find('/')));
    }
    EXPECT_EQ(held, expected);
  }
  // The README shipped is this one, gzipped.
  const fs::path unpacked = *folder_ / "unpacked";
  output_of({"dpkg-deb", "-x", deb("cpe-configure").string(), unpacked.string()});
  const std::string readme =
      output_of({"gzip", "-dc", (unpacked / "usr/share/doc/cpe-configure/README.md.gz").string()});
  EXPECT_EQ(readme, read_text(std::string(CPE_SOURCE_DIR) + "/README.md"));
}

// A root of its own with an empty dpkg database, in which every library the packages depend on
// counts as installed (those are the machine's business, not the upgrade's).
class ScratchRoot {
 public:
  ScratchRoot(const fs::path& root, const std::vector<std::string>& libraries) : root_(root) {
    fs::remove_all(root_);
    for (const char* folder : {"info", "updates", "triggers"}) {
      fs::create_directories(admin() / folder);
    }
    fs::create_directories(root_ / "var/log");
    std::ofstream status(admin() / "status");
    for (const std::string& library : libraries) {
      status << "Package: " << library
             << "\nStatus: install ok installed\nVersion: 99:0\nArchitecture: amd64\n"
                "Maintainer: Test <test@example.org>\nDescription: a library stand-in\n\n";
      std::ofstream(admin() / "info" / (library + ".list"));
    }
  }
  ~ScratchRoot() { fs::remove_all(root_); }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

  fs::path admin() const { return root_ / "var/lib/dpkg"; }
  // dpkg with `args` in this root; its exit status, its output in `said`.
  int dpkg(std::vector<std::string> args, std::string& said) const {
    std::vector<std::string> argv = {"dpkg", "--root=" + root_.string(),
                                     "--log=" + (root_ / "var/log/dpkg.log").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path err = root_ / "dpkg.err";
    const testing::RunResult result =
        testing::run_program(argv, {}, std::chrono::seconds(120), err.string());
    said = result.out + read_text(err);
    return result.exit_code;
  }
  // "PACKAGE VERSION STATUS" of every package whose name begins with cpe-, sorted.
  std::string installed() const {
    const testing::RunResult result =
        testing::run_program({"dpkg-query", "--admindir=" + admin().string(), "-W", "-f",
                              "${Package} ${Version} ${db:Status-Status}\\n", "cpe-*"});
    std::istringstream lines(result.out);
    std::set<std::string> sorted;
    for (std::string line; std::getline(lines, line);) sorted.insert(line);
    std::string text;
    for (const std::string& line : sorted) text += line + "\n";
    return text;
  }
  // The package that owns `path` in this root, or empty.
  std::string owner(const std::string& path) const {
    const testing::RunResult result =
        testing::run_program({"dpkg-query", "--admindir=" + admin().string(), "-S", path}, {},
                             std::chrono::seconds(30), (root_ / "query.err").string());
    return result.out.substr(0, result.out.find(':'));
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

TEST_F(PackageSplit, AnInstalledOneZeroUpgradesWithOneInstallOfTheThree) {
  // 0.1.0 as it was: one package holding the command line and the emulator (and the window).
  const fs::path old_tree = *folder_ / "old";
  fs::create_directories(old_tree / "DEBIAN");
  fs::create_directories(old_tree / "usr/bin");
  std::ofstream(old_tree / "DEBIAN/control")
      << "Package: cpe-configurator\nVersion: 0.1.0\nArchitecture: amd64\n"
         "Maintainer: Test <test@example.org>\nDescription: the one package of 0.1.0\n"
         " The command line, the window and the stand-in router.\n";
  for (const std::string program : {"cpe-configure", "cpe-configurator", "zyxel-emulator"}) {
    std::ofstream(old_tree / "usr/bin" / program) << "#!/bin/sh\necho 0.1.0\n";
    fs::permissions(old_tree / "usr/bin" / program,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
  }
  const fs::path old_deb = *folder_ / "cpe-configurator_0.1.0_amd64.deb";
  output_of({"dpkg-deb", "--root-owner-group", "--build", old_tree.string(), old_deb.string()});

  std::set<std::string> libraries;
  for (const std::string& package : kPackages) {
    std::istringstream depends(control_fields(package)["Depends"]);
    for (std::string item; std::getline(depends, item, ',');) {
      const std::string name = std::regex_replace(item, std::regex(R"(^\s+|\s*\(.*$|\s+$)"), "");
      if (name.rfind("cpe-", 0) != 0) libraries.insert(name);
    }
  }
  ASSERT_FALSE(libraries.empty());

  // The order the files are named in does not matter; --auto-deconfigure is what apt passes.
  const std::vector<std::vector<std::string>> orders = {
      {"cpe-configure", "cpe-configurator-emulator", "cpe-configurator"},
      {"cpe-configurator", "cpe-configure", "cpe-configurator-emulator"},
  };
  for (const std::vector<std::string>& order : orders) {
    SCOPED_TRACE(order.front() + " first");
    const ScratchRoot root(*folder_ / "root",
                           std::vector<std::string>(libraries.begin(), libraries.end()));
    std::string said;
    ASSERT_EQ(root.dpkg({"-i", old_deb.string()}, said), 0) << said;
    ASSERT_EQ(root.installed(), "cpe-configurator 0.1.0 installed\n");

    std::vector<std::string> install = {"--auto-deconfigure", "-i"};
    for (const std::string& package : order) install.push_back(deb(package).string());
    EXPECT_EQ(root.dpkg(install, said), 0) << said;
    EXPECT_EQ(root.installed(), "cpe-configurator " + kVersion + " installed\n" +
                                    "cpe-configurator-emulator " + kVersion + " installed\n" +
                                    "cpe-configure " + kVersion + " installed\n");
    EXPECT_EQ(root.owner("/usr/bin/cpe-configure"), "cpe-configure");
    EXPECT_EQ(root.owner("/usr/bin/zyxel-emulator"), "cpe-configurator-emulator");
    EXPECT_EQ(root.owner("/usr/bin/cpe-configurator"), "cpe-configurator");
    ASSERT_TRUE(fs::is_regular_file(root.root() / "usr/bin/cpe-configure"));
    const testing::RunResult version =
        testing::run_program({(root.root() / "usr/bin/cpe-configure").string(), "--version"});
    EXPECT_EQ(version.out, "cpe-configure " + kVersion + "\n");
  }
}

}  // namespace
}  // namespace cpe
