// Runs every proof script of proofs/ (Gappa and Sollya) and holds what each
// proves against the constant of the source that relies on it. For each
// bound it prints one line: its name, the figure proven, the constant, and
// the script. It fails when a script proves nothing, when what it proves is
// no longer the figure recorded in constant_tables.hpp (a changed script
// must be looked at again), when a constant is smaller than what is proven,
// or when a script's copy of a constant of the source differs from it.
//
//   check_proofs SOURCE_DIR SCRIPT_DIR [--only BOUND] [--constant NAME=VALUE]...
//
// --only checks one bound (one that has a script of its own). --constant
// puts another value in place of a constant, as a source edited that way
// would: the planted-error test shows that a constant tightened below its
// proof fails.
#include "constant_tables.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using wavrot::proofs::bound;
using wavrot::proofs::read_file;

// A script's output, with the exit status of its prover.
struct run_result {
  std::string output;
  int status = -1;
};

// Runs every script, at most `parallel` provers at a time (the scripts are
// independent), each limited to five minutes.
std::map<std::string, run_result> run_scripts(const std::vector<std::string>& scripts, const std::string& script_dir,
                                              int parallel) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/check_proofs.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::string directory = pattern;
  const auto output_path = [&](const std::string& script) { return directory + "/" + script + ".out"; };
  std::map<pid_t, std::string> running;
  std::map<std::string, run_result> results;
  const auto finish_one = [&] {
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid <= 0) return;
    const std::string script = running[pid];
    running.erase(pid);
    results[script] = {read_file(output_path(script)), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    std::remove(output_path(script).c_str());
  };
  for (const std::string& script : scripts) {
    while (static_cast<int>(running.size()) >= parallel) finish_one();
    const std::string path = script_dir + script;
    const std::string out = output_path(script);
    const char* prover = script.ends_with(".sollya") ? "sollya" : "gappa";
    const pid_t pid = fork();
    if (pid == 0) {
      if (std::freopen(out.c_str(), "w", stdout) == nullptr || dup2(fileno(stdout), 2) < 0 ||
          std::freopen("/dev/null", "r", stdin) == nullptr) {
        _exit(127);
      }
      execlp("timeout", "timeout", "300", prover, path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid < 0) {
      std::perror("fork");
      std::exit(2);
    }
    running[pid] = script;
  }
  while (!running.empty()) finish_one();
  rmdir(directory.c_str());
  return results;
}

// Gappa's exact numbers: an integer, or an integer times a power of two
// ("1234b-56"). Its bounds carry at most 60 significant bits, which long
// double holds exactly (64 on x86-64, more elsewhere).
std::optional<long double> parse_gappa_number(const std::string& text) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digits || i - digits > 19) return std::nullopt; // below 2^64
  const unsigned long long mantissa = std::strtoull(text.substr(digits, i - digits).c_str(), nullptr, 10);
  int exponent = 0;
  if (i < text.size()) {
    if (text[i] != 'b') return std::nullopt;
    char* end = nullptr;
    const std::string rest = text.substr(i + 1);
    exponent = static_cast<int>(std::strtol(rest.c_str(), &end, 10));
    if (end == rest.c_str() || *end != '\0') return std::nullopt;
  }
  const long double magnitude = std::ldexp(static_cast<long double>(mantissa), exponent);
  return negative ? -magnitude : magnitude;
}

// The largest magnitude Gappa proves for a goal left open ("in ?"), from the
// line it prints: "  goal in [lo {approximation}, hi {approximation}]".
std::optional<long double> gappa_bound(const std::string& output, const std::string& goal) {
  const std::string prefix = "\n  " + goal + " in [";
  std::size_t at = output.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  at += prefix.size();
  const auto number_then = [&](char after) -> std::optional<long double> {
    const std::size_t end = output.find_first_of(" ,]", at);
    if (end == std::string::npos) return std::nullopt;
    const auto value = parse_gappa_number(output.substr(at, end - at));
    at = end;
    if (output.compare(at, 2, " {") == 0) at = output.find('}', at) + 1;
    if (at == 0 || at >= output.size() || output[at] != after) return std::nullopt;
    at = output.find_first_not_of(' ', at + 1);
    return value;
  };
  const auto lo = number_then(',');
  const auto hi = lo ? number_then(']') : std::nullopt;
  if (!lo || !hi) return std::nullopt;
  return std::fmax(std::fabs(*lo), std::fabs(*hi));
}

// What a Sollya script prints as "name value", the value a hexadecimal double.
std::optional<long double> sollya_bound(const std::string& output, const std::string& name) {
  const std::string prefix = name + " ";
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (line.starts_with(prefix)) {
      const std::string value = line.substr(prefix.size());
      char* stop = nullptr;
      const double v = std::strtod(value.c_str(), &stop);
      if (stop == value.c_str() || *stop != '\0') return std::nullopt;
      return v;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The script's copies of constants of the source: definitions "name = number;"
// whose name is one of `constants`. One message per copy that differs.
std::vector<std::string> stale_copies(const std::string& script_text, const std::map<std::string, double>& constants) {
  std::vector<std::string> messages;
  for (const auto& [name, value] : constants) {
    const std::optional<double> copy = wavrot::proofs::defined_in(script_text, name);
    if (!copy || *copy == value) continue;
    char text[200];
    std::snprintf(text, sizeof text, "%s is %a in the script but %a in the source", name.c_str(), *copy, value);
    messages.push_back(text);
  }
  return messages;
}

// A constant of the source by name, or "script:name", a definition in a
// script (a figure that script takes as a hypothesis).
std::optional<double> constant_named(const std::string& name, const std::map<std::string, double>& constants,
                                     const std::string& script_dir) {
  const std::size_t colon = name.find(':');
  if (colon != std::string::npos) {
    return wavrot::proofs::defined_in(read_file(script_dir + name.substr(0, colon)), name.substr(colon + 1));
  }
  const auto c = constants.find(name);
  if (c == constants.end()) return std::nullopt;
  return c->second;
}

std::string describe(long double x) {
  char text[64];
  if (x == 0) return "0";
  const long double l = std::log2(std::fabs(x));
  if (std::fabs(l) < 4) {
    std::snprintf(text, sizeof text, "%.6Lg", x);
  } else {
    std::snprintf(text, sizeof text, "%s2^%.3Lf", x < 0 ? "-" : "", l);
  }
  return text;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR SCRIPT_DIR [--only BOUND] [--constant NAME=VALUE]...\n", argv[0]);
    return 2;
  }
  const std::string source_dir = argv[1];
  const std::string script_dir = std::string(argv[2]) + "/";
  std::map<std::string, double> constants = wavrot::proofs::source_constants(source_dir);
  std::string only;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if ((option != "--constant" && option != "--only") || i + 1 == argc) {
      std::fprintf(stderr, "unknown argument: %s\n", option.c_str());
      return 2;
    }
    const std::string value = argv[++i];
    if (option == "--only") {
      only = value;
      continue;
    }
    const std::size_t eq = value.find('=');
    if (eq == std::string::npos || constants.count(value.substr(0, eq)) == 0) {
      std::fprintf(stderr, "no such constant: %s\n", value.c_str());
      return 2;
    }
    constants[value.substr(0, eq)] = std::strtod(value.c_str() + eq + 1, nullptr);
  }

  std::vector<bound> checked;
  for (const bound& b : wavrot::proofs::bounds) {
    if (only.empty() || (only == b.name && b.derive == nullptr)) checked.push_back(b);
  }
  if (checked.empty()) {
    std::fprintf(stderr, "no bound with a script of its own named %s\n", only.c_str());
    return 2;
  }
  std::vector<std::string> scripts; // each run once, whatever its bounds
  for (const bound& b : checked) {
    if (b.derive == nullptr && std::find(scripts.begin(), scripts.end(), b.script) == scripts.end()) {
      scripts.push_back(b.script);
    }
  }
  const std::map<std::string, run_result> runs = run_scripts(scripts, script_dir, 3);
  std::map<std::string, std::vector<std::string>> stale; // each script's stale copies of constants
  for (const std::string& script : scripts) {
    stale[script] = stale_copies(read_file(script_dir + script), constants);
    for (const std::string& m : stale[script]) std::printf("%s: %s\n", script.c_str(), m.c_str());
  }

  int failures = 0;
  wavrot::proofs::proven_bounds proven_by_name;
  std::printf("%-38s %-12s %-12s %s\n", "bound", "proven", "constant", "script");
  for (const bound& b : checked) {
    std::vector<std::string> problems;
    std::optional<long double> proven;
    if (b.derive != nullptr) {
      proven = b.derive(proven_by_name);
    } else {
      const run_result& run = runs.at(b.script);
      if (!stale.at(b.script).empty()) {
        problems.push_back("its copies of the source's constants are stale");
      }
      if (run.status != 0) {
        problems.push_back("the prover failed (exit status " + std::to_string(run.status) + "):\n" + run.output);
      } else if (run.output.find("are not trivially equal") != std::string::npos) {
        problems.push_back("a rewriting hint is no identity:\n" + run.output);
      } else {
        const bool is_sollya = std::string(b.script).ends_with(".sollya");
        proven = is_sollya ? sollya_bound(run.output, b.result) : gappa_bound(run.output, b.result);
        if (!proven) problems.push_back("no bound for \"" + std::string(b.result) + "\" in:\n" + run.output);
      }
    }
    const std::optional<double> constant = constant_named(b.constant, constants, script_dir);
    if (!constant) problems.push_back("no constant named " + std::string(b.constant));
    if (proven) {
      proven_by_name[b.name] = *proven;
      const bool as_recorded = b.recorded == 0 ? *proven == 0 : std::fabs(*proven / b.recorded - 1) <= 0x1p-16L;
      if (!as_recorded) {
        char text[200];
        std::snprintf(text, sizeof text, "proves %La where %La was recorded: the script or the prover changed",
                      *proven, b.recorded);
        problems.push_back(text);
      }
      if (constant && !(*proven <= *constant)) {
        problems.push_back("the constant " + std::string(b.constant) + " is below what is proven");
      }
    }
    std::printf("%-38s %-12s %-12s %s%s\n", b.name, proven ? describe(*proven).c_str() : "-",
                constant ? describe(*constant).c_str() : "-", b.derive != nullptr ? "(from the above)" : b.script,
                problems.empty() ? "" : "   FAILED");
    for (const std::string& p : problems) std::printf("    %s\n", p.c_str());
    failures += !problems.empty();
  }
  std::printf("%d bounds, %d failed\n", static_cast<int>(checked.size()), failures);
  return failures == 0 ? 0 : 1;
}
