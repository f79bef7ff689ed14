#include "history/history_push.h"

#include <charconv>
#include <cstdlib>

#include "history/git_support.h"

namespace cpe {
namespace {

struct PushState {
  const PushOptions* options = nullptr;
  RemoteHost host;
  int agent_attempts = 0;
  std::string refusal;   // why the certificate check or the sign-in refused
  std::string rejected;  // branches the remote would not take, with its reasons
};

std::string key_type_name(git_cert_ssh_raw_type_t type) {
  switch (type) {
    case GIT_CERT_SSH_RAW_TYPE_RSA:
      return "ssh-rsa";
    case GIT_CERT_SSH_RAW_TYPE_DSS:
      return "ssh-dss";
    case GIT_CERT_SSH_RAW_TYPE_KEY_ECDSA_256:
      return "ecdsa-sha2-nistp256";
    case GIT_CERT_SSH_RAW_TYPE_KEY_ECDSA_384:
      return "ecdsa-sha2-nistp384";
    case GIT_CERT_SSH_RAW_TYPE_KEY_ECDSA_521:
      return "ecdsa-sha2-nistp521";
    case GIT_CERT_SSH_RAW_TYPE_KEY_ED25519:
      return "ssh-ed25519";
    default:
      return "";
  }
}

int refuse(PushState& state, std::string reason, int code) {
  state.refusal = std::move(reason);
  git_error_set_str(GIT_ERROR_SSH, state.refusal.c_str());
  return code;
}

int check_certificate(git_cert* cert, int /*valid*/, const char* host, void* payload) {
  auto& state = *static_cast<PushState*>(payload);
  if (cert->cert_type != GIT_CERT_HOSTKEY_LIBSSH2) {
    // HTTPS: libgit2's own check of the certificate chain stands.
    return GIT_PASSTHROUGH;
  }
  const auto* key = reinterpret_cast<const git_cert_hostkey*>(cert);
  if ((key->type & GIT_CERT_SSH_RAW) == 0 || key->hostkey == nullptr) {
    return refuse(state, "the SSH server's host key cannot be read", GIT_ECERTIFICATE);
  }
  const std::string type = key_type_name(key->raw_type);
  if (type.empty())
    return refuse(state, "the SSH server's host key is of an unknown kind", GIT_ECERTIFICATE);
  const std::string name = host != nullptr && *host != '\0' ? host : state.host.host;
  const KnownHostCheck check = check_known_host_file(
      state.options->known_hosts, name, state.host.port == 0 ? 22 : state.host.port, type,
      std::string_view(key->hostkey, key->hostkey_len));
  if (check.verdict == KnownHostCheck::Verdict::known) return 0;
  return refuse(state, check.reason, GIT_ECERTIFICATE);
}

int credentials(git_credential** out, const char* /*url*/, const char* user_from_url,
                unsigned int allowed, void* payload) {
  auto& state = *static_cast<PushState*>(payload);
  const char* user = user_from_url != nullptr && *user_from_url != '\0' ? user_from_url : "git";
  if ((allowed & GIT_CREDENTIAL_USERNAME) != 0) return git_credential_username_new(out, user);
  if ((allowed & GIT_CREDENTIAL_SSH_KEY) != 0 && state.agent_attempts++ == 0) {
    // libssh2's own words for a missing agent ("failed connecting with agent") do not say what
    // to do about it.
    const char* agent = std::getenv("SSH_AUTH_SOCK");
    if (agent == nullptr || *agent == '\0') {
      return refuse(state,
                    "no SSH agent to sign in with (SSH_AUTH_SOCK is not set); start ssh-agent "
                    "and add the key with ssh-add",
                    GIT_EAUTH);
    }
    return git_credential_ssh_key_from_agent(out, user);
  }
  return refuse(state,
                state.agent_attempts > 1
                    ? "the server refused the SSH agent's keys for " + std::string(user)
                    : "the remote asks for a way of signing in other than the SSH agent's keys",
                GIT_EAUTH);
}

int update_reference(const char* ref, const char* status, void* payload) {
  if (status != nullptr) {
    auto& state = *static_cast<PushState*>(payload);
    state.rejected += (state.rejected.empty() ? "" : "; ") + std::string(ref) + ": " + status;
  }
  return 0;
}

int transfer_progress(unsigned int /*current*/, unsigned int /*total*/, size_t /*bytes*/,
                      void* payload) {
  const auto& state = *static_cast<PushState*>(payload);
  return state.options->stop && state.options->stop() ? GIT_EUSER : 0;
}

}  // namespace

RemoteHost remote_host(const std::string& url) {
  RemoteHost found;
  std::string rest;
  if (url.rfind("ssh://", 0) == 0 || url.rfind("git+ssh://", 0) == 0) {
    rest = url.substr(url.find("://") + 3);
    rest = rest.substr(0, rest.find('/'));
    found.port = 22;
    if (const std::size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
      const std::size_t close = rest.find(']');
      found.host = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      rest = close == std::string::npos ? "" : rest.substr(close + 1);
    } else {
      const std::size_t colon = rest.find(':');
      found.host = rest.substr(0, colon);
      rest = colon == std::string::npos ? "" : rest.substr(colon);
    }
    if (rest.size() > 1 && rest.front() == ':') {
      int port = 0;
      const auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), port);
      if (error == std::errc() && end == rest.data() + rest.size()) found.port = port;
    }
    return found;
  }
  // scp-like: [user@]host:path, with no slash before the colon.
  const std::size_t colon = url.find(':');
  if (colon != std::string::npos && url.find('/') > colon && url.find("://") == std::string::npos) {
    rest = url.substr(0, colon);
    if (const std::size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    found.host = rest;
    found.port = 22;
  }
  return found;
}

void push_branches(const HistoryStore& store, const std::string& remote,
                   const std::vector<std::string>& branches, const PushOptions& options) {
  if (branches.empty()) return;
  PushState state;
  state.options = &options;
  state.host = remote_host(remote);

  git_remote* raw = nullptr;
  git::check(git_remote_create_anonymous(&raw, store.repository(), remote.c_str()),
             "cannot use the remote " + remote);
  const git::Remote handle(raw);

  std::vector<std::string> specs;
  specs.reserve(branches.size());
  for (const std::string& branch : branches) {
    specs.push_back("refs/heads/" + branch + ":refs/heads/" + branch);
  }
  std::vector<char*> pointers;
  pointers.reserve(specs.size());
  for (std::string& spec : specs) pointers.push_back(spec.data());
  const git_strarray refspecs{pointers.data(), pointers.size()};

  git_push_options push{};
  git_push_options_init(&push, GIT_PUSH_OPTIONS_VERSION);
  push.callbacks.certificate_check = check_certificate;
  push.callbacks.credentials = credentials;
  push.callbacks.push_update_reference = update_reference;
  push.callbacks.push_transfer_progress = transfer_progress;
  push.callbacks.payload = &state;
  const int code = git_remote_push(handle.get(), &refspecs, &push);
  if (code < 0) {
    if (!state.refusal.empty()) throw HistoryError(state.refusal);
    if (code == GIT_EUSER) throw HistoryError("the push was stopped");
    git::check(code, "cannot push to " + remote);
  }
  if (!state.rejected.empty()) {
    throw HistoryError("the remote refused " + state.rejected);
  }
}

}  // namespace cpe
