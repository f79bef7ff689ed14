// zyxel-emulator: an SSH server that answers like a Zyxel router's command line, for tests and
// demonstrations on this machine. Prints the bound port as the first line of standard output.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/models.h"
#include "emulator/ssh_server.h"
#include "emulator/unknown_option.h"
#include "secrets/secret_memory.h"

namespace {

std::string usage() {
  return std::string(
             "usage: zyxel-emulator [options]\n"
             "  --listen ADDRESS     address to listen on (default 127.0.0.1)\n"
             "  --port N             port to listen on; 0 picks a free one (default 0)\n"
             "  --user NAME          login name (default root)\n"
             "  --password TEXT      login password; ZYXEL_EMULATOR_PASSWORD is read when this is "
             "not\n"
             "                       given (prefer it: a command line is visible to other users)\n"
             "  --model MODEL        ") +
         cpe::device_short_names() + " (default EX5601-T0)\n" +
         "  --wan-names LIST     comma-separated WAN interfaces of the factory table (may be "
         "empty)\n"
         "  --accept-all         answer every command but the listings with success\n"
         "  --dump FILE          serve this file's text for \"zycli cfgdump romd\"\n"
         "  --log FILE           append every exec request received, one per line\n"
         "  --login-log FILE     append every login tried: USER accepted, USER refused or USER\n"
         "                       dropped\n"
         "  --host-key FILE      serve with this Ed25519 key (an OpenSSH private key file); given\n"
         "                       again, connection N gets the Nth key and the later ones the last\n"
         "                       (a router reset between connections); default: a fresh key\n"
         "  --drop-logins K      drop the first K connections when their password arrives\n"
         "  --drop-after N       drop each connection when its exec request N+1 arrives\n"
         "  --drop-connections K ... but only the first K connections (default: every one)\n"
         "  --hang-on TEXT       never answer a command containing TEXT\n"
         "  --garble-on TEXT     answer a command containing TEXT with bytes that are not UTF-8\n"
         "  --answer-on TEXT=ANSWER\n"
         "                       answer a command containing TEXT with ANSWER and a line break,\n"
         "                       without running it (may be given more than once)\n"
         "  --flood-on TEXT      answer a command containing TEXT with text lines without end\n"
         "  --flood-bytes N      ... or with N bytes of them\n"
         "  --flood-stderr       ... on standard error instead of standard output\n"
         "  --version            print the version and exit\n"
         "  -h, --help           print this help and exit\n";
}

// The options followed by a value; the flags are handled on their own.
constexpr std::string_view kValueOptions[] = {
    "--listen",           "--port",     "--user",       "--password",  "--model",
    "--wan-names",        "--dump",     "--log",        "--login-log", "--drop-after",
    "--drop-connections", "--hang-on",  "--garble-on",  "--answer-on", "--flood-on",
    "--flood-bytes",      "--host-key", "--drop-logins"};

struct UsageError {
  std::string message;
};

long parse_count(const std::string& option, const std::string& text, long max) {
  std::size_t used = 0;
  long value = -1;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || text[0] == '-' || text[0] == '+' || value < 0 ||
      value > max) {
    throw UsageError{option + " needs a number from 0 to " + std::to_string(max) + ", not \"" +
                     text + "\""};
  }
  return value;
}

std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

cpe::EmulatorServerOptions parse_arguments(int argc, char** argv) {
  cpe::EmulatorServerOptions options;
  bool password_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << usage();
      std::exit(0);
    }
    if (option == "--version") {
      std::cout << "zyxel-emulator " << CPE_VERSION << '\n';
      std::exit(0);
    }
    if (option == "--accept-all") {
      options.emulator.accept_all = true;
      continue;
    }
    if (option == "--flood-stderr") {
      options.flood_stderr = true;
      continue;
    }
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) ==
        std::end(kValueOptions)) {
      throw UsageError{cpe::unknown_option_message(option, i)};
    }
    if (i + 1 >= argc) throw UsageError{option + " needs a value"};
    const std::string value = argv[++i];
    if (option == "--listen") {
      options.listen_address = value;
    } else if (option == "--port") {
      options.port = static_cast<int>(parse_count(option, value, 65535));
    } else if (option == "--user") {
      options.user = value;
    } else if (option == "--password") {
      options.password = value;
      password_given = true;
    } else if (option == "--model") {
      const cpe::RouterModel model = cpe::parse_router_model(value);
      if (model == nullptr)
        throw UsageError{"unknown model \"" + value + "\" (" + cpe::device_short_names(", ") + ")"};
      options.emulator.model = model;
    } else if (option == "--wan-names") {
      options.emulator.wan_names = split_names(value);
    } else if (option == "--dump") {
      std::ifstream in(value, std::ios::binary);
      if (!in) throw UsageError{"cannot read the dump file " + value};
      std::ostringstream text;
      text << in.rdbuf();
      options.emulator.dump_text = std::make_shared<const std::string>(std::move(text).str());
    } else if (option == "--host-key") {
      std::ifstream in(value, std::ios::binary);
      if (!in) throw UsageError{"cannot read the host key file " + value};
      std::ostringstream text;
      text << in.rdbuf();
      options.host_keys.push_back(std::move(text).str());
    } else if (option == "--drop-logins") {
      options.drop_logins = parse_count(option, value, 1L << 30);
    } else if (option == "--log") {
      options.log_path = value;
    } else if (option == "--login-log") {
      options.login_log_path = value;
    } else if (option == "--drop-after") {
      options.drop_after = parse_count(option, value, 1L << 30);
    } else if (option == "--drop-connections") {
      options.drop_connections = parse_count(option, value, 1L << 30);
    } else if (option == "--hang-on") {
      options.hang_on = value;
    } else if (option == "--garble-on") {
      options.garble_on = value;
    } else if (option == "--answer-on") {
      const std::size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) {
        throw UsageError{"--answer-on wants TEXT=ANSWER"};
      }
      options.answer_on.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else if (option == "--flood-on") {
      options.flood_on = value;
    } else if (option == "--flood-bytes") {
      options.flood_bytes = parse_count(option, value, 1L << 40);
    } else {
      throw UsageError{"unknown option " + option};
    }
  }
  if (!password_given) {
    const char* from_environment = std::getenv("ZYXEL_EMULATOR_PASSWORD");
    if (!from_environment || !*from_environment) {
      throw UsageError{"no password: give --password or set ZYXEL_EMULATOR_PASSWORD"};
    }
    options.password = from_environment;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // The login password it is given must not end up in a core file either.
  cpe::keep_out_of_core_dumps();
  cpe::EmulatorServerOptions options;
  try {
    options = parse_arguments(argc, argv);
  } catch (const UsageError& error) {
    std::cerr << "zyxel-emulator: " << error.message << "\n" << usage();
    return 2;
  } catch (const std::exception& error) {
    // A model row or a host key file that cannot be taken: said, not an abort.
    std::cerr << "zyxel-emulator: " << error.what() << "\n";
    return 2;
  }

  // Signals are taken from a signalfd by the serving loop, so no thread is interrupted.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int stop_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
  if (stop_fd < 0) {
    std::cerr << "zyxel-emulator: cannot watch for SIGTERM and SIGINT\n";
    return 1;
  }

  try {
    cpe::EmulatorServer server(std::move(options));
    std::cout << server.port() << std::endl;
    server.serve(stop_fd);
  } catch (const std::exception& error) {
    std::cerr << "zyxel-emulator: " << error.what() << "\n";
    return 1;
  }
  ::close(stop_fd);
  return 0;
}
