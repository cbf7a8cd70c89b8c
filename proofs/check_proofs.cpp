// Runs every proof script of proofs/ (Gappa and Sollya) and holds what each
// proves against the constant of the source that relies on it. For each
// bound it prints one line: its name, the figure proven, the constant, and
// the script. It fails when a script proves nothing, when what it proves is
// no longer the figure recorded below (a changed script must be looked at
// again), when a constant is smaller than what is proven, or when a script's
// copy of a constant of the source differs from it.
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

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using wavrot::proofs::bound;

// A script's output, with the exit status of its prover.
struct run_result {
  std::string output;
  int status = -1;
};

std::string read_file(const std::string& path);

// Runs every script, at most `parallel` provers at a time (each one process
// of its own; the scripts are independent), each limited to five minutes.
std::map<std::string, run_result> run_scripts(const std::vector<std::string>& scripts, const std::string& script_dir,
                                              int parallel) {
  char temporary[] = "/tmp/check_proofs.XXXXXX";
  std::string directory = temporary;
  if (const char* t = std::getenv("TMPDIR"); t != nullptr && *t != '\0') directory = std::string(t) + "/check_proofs.XXXXXX";
  std::vector<char> pattern(directory.begin(), directory.end());
  pattern.push_back('\0');
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  directory = pattern.data();
  std::map<pid_t, std::string> running;
  std::map<std::string, run_result> results;
  const auto output_path = [&](const std::string& script) { return directory + "/" + script + ".out"; };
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
    const bool is_sollya = script.ends_with(".sollya");
    const pid_t pid = fork();
    if (pid == 0) {
      std::FILE* f = std::freopen(out.c_str(), "w", stdout);
      if (f == nullptr || dup2(fileno(stdout), 2) < 0 || std::freopen("/dev/null", "r", stdin) == nullptr) _exit(127);
      execlp("timeout", "timeout", "300", is_sollya ? "sollya" : "gappa", path.c_str(), static_cast<char*>(nullptr));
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

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gappa's exact numbers: an integer, or an integer times a power of two
// ("1234b-56"). Its bounds carry at most 60 significant bits, which long
// double holds exactly (64 on x86-64, 113 on aarch64 and POWER).
std::optional<long double> parse_gappa_number(const std::string& text) {
  static const std::regex number(R"(([-+]?)(\d+)(?:b([-+]?\d+))?)");
  std::smatch m;
  if (!std::regex_match(text, m, number)) return std::nullopt;
  const std::string digits = m[2];
  if (digits.size() > 19) return std::nullopt;
  const unsigned long long mantissa = std::strtoull(digits.c_str(), nullptr, 10);
  if (mantissa >> 62 != 0) return std::nullopt;
  const int exponent = m[3].matched ? std::atoi(m[3].str().c_str()) : 0;
  const long double magnitude = std::ldexp(static_cast<long double>(mantissa), exponent);
  return m[1] == "-" ? -magnitude : magnitude;
}

// The largest magnitude Gappa proves for the goal left open ("in ?"): the
// interval it prints for `goal`.
std::optional<long double> gappa_bound(const std::string& output, const std::string& goal) {
  const std::string prefix = "  " + goal + " in [";
  const std::size_t at = output.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + prefix.size();
  const std::size_t end = output.find(']', start);
  if (end == std::string::npos) return std::nullopt;
  // "[lo {approximation}, hi {approximation}]"
  const std::string interval = output.substr(start, end - start);
  static const std::regex ends(R"(^\s*(\S+?)(?:\s*\{[^}]*\})?\s*,\s*(\S+?)(?:\s*\{[^}]*\})?\s*$)");
  std::smatch m;
  if (!std::regex_match(interval, m, ends)) return std::nullopt;
  const auto lo = parse_gappa_number(m[1]);
  const auto hi = parse_gappa_number(m[2]);
  if (!lo || !hi) return std::nullopt;
  return std::fmax(std::fabs(*lo), std::fabs(*hi));
}

// What a Sollya script prints as "name value", the value a hexadecimal double.
std::optional<long double> sollya_bound(const std::string& output, const std::string& name) {
  const std::regex line("(^|\n)" + name + R"( (\S+))");
  std::smatch m;
  if (!std::regex_search(output, m, line)) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(m[2].str().c_str(), &end);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return value;
}

// The script's copies of constants of the source: definitions "name = number;"
// whose name is one of `constants`. Returns one message per copy that differs.
std::vector<std::string> stale_copies(const std::string& script_text, const std::map<std::string, double>& constants) {
  std::vector<std::string> messages;
  static const std::regex definition(R"((^|\n)\s*([A-Za-z_]\w*)\s*=\s*([-+]?0x[0-9a-fA-F.]+p[-+]?\d+|[-+]?[0-9.]+)\s*;)");
  for (std::sregex_iterator i(script_text.begin(), script_text.end(), definition), e; i != e; ++i) {
    const std::string name = (*i)[2];
    const auto c = constants.find(name);
    if (c == constants.end()) continue;
    const double copy = std::strtod((*i)[3].str().c_str(), nullptr);
    if (copy != c->second) {
      char text[160];
      std::snprintf(text, sizeof text, "%s is %a in the script but %a in the source", name.c_str(), copy, c->second);
      messages.push_back(text);
    }
  }
  return messages;
}

// A constant of the source by name, or "script:name", a definition in a
// script (a figure that script takes as a hypothesis).
std::optional<double> constant_named(const std::string& name, const std::map<std::string, double>& constants,
                                     const std::string& script_dir) {
  const std::size_t colon = name.find(':');
  if (colon == std::string::npos) {
    const auto c = constants.find(name);
    if (c == constants.end()) return std::nullopt;
    return c->second;
  }
  const std::string text = read_file(script_dir + name.substr(0, colon));
  const std::regex definition("(^|\n)\\s*" + name.substr(colon + 1) + R"(\s*=\s*([^;]+);)");
  std::smatch m;
  if (!std::regex_search(text, m, definition)) return std::nullopt;
  return std::strtod(m[2].str().c_str(), nullptr);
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
    std::fprintf(stderr, "usage: %s SOURCE_DIR SCRIPT_DIR [--constant NAME=VALUE]...\n", argv[0]);
    return 2;
  }
  const std::string source_dir = argv[1];
  const std::string script_dir = std::string(argv[2]) + "/";
  std::map<std::string, double> constants = wavrot::proofs::source_constants(source_dir);
  std::string only;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg != "--constant" && arg != "--only") || i + 1 == argc) {
      std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
    if (arg == "--only") {
      only = argv[++i];
      continue;
    }
    const std::string assignment = argv[++i];
    const std::size_t eq = assignment.find('=');
    const std::string name = assignment.substr(0, eq);
    if (eq == std::string::npos || constants.count(name) == 0) {
      std::fprintf(stderr, "no such constant: %s\n", assignment.c_str());
      return 2;
    }
    constants[name] = std::strtod(assignment.c_str() + eq + 1, nullptr);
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
  for (const std::string& script : scripts) {
    for (const std::string& m : stale_copies(read_file(script_dir + script), constants)) {
      std::printf("%s: %s\n", script.c_str(), m.c_str());
    }
  }

  int failures = 0;
  wavrot::proofs::proven_bounds proven_by_name;
  std::printf("%-34s %-14s %-14s %s\n", "bound", "proven", "constant", "script");
  for (const bound& b : checked) {
    std::vector<std::string> problems;
    std::optional<long double> proven;
    if (b.derive != nullptr) {
      proven = b.derive(proven_by_name);
    } else {
      const run_result& run = runs.at(b.script);
      if (!stale_copies(read_file(script_dir + b.script), constants).empty()) {
        problems.push_back("its copies of the source's constants are stale");
      }
      const bool is_sollya = std::string(b.script).ends_with(".sollya");
      if (run.status != 0) {
        problems.push_back("the prover failed (exit status " + std::to_string(run.status) + "):\n" + run.output);
      } else if (run.output.find("are not trivially equal") != std::string::npos) {
        problems.push_back("a rewriting hint is no identity:\n" + run.output);
      } else {
        proven = is_sollya ? sollya_bound(run.output, b.result) : gappa_bound(run.output, b.result);
        if (!proven) problems.push_back("no bound for \"" + std::string(b.result) + "\" in:\n" + run.output);
      }
    }
    const std::optional<double> constant = constant_named(b.constant, constants, script_dir);
    if (!constant) problems.push_back("no constant named " + std::string(b.constant));
    if (proven) {
      proven_by_name[b.name] = *proven;
      const bool as_recorded =
          b.recorded == 0 ? *proven == 0 : std::fabs(*proven / b.recorded - 1) <= 0x1p-16L;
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
    std::printf("%-34s %-14s %-14s %s%s\n", b.name, proven ? describe(*proven).c_str() : "-",
                constant ? describe(*constant).c_str() : "-",
                b.derive != nullptr ? "from the above" : b.script, problems.empty() ? "" : "   FAILED");
    for (const std::string& p : problems) std::printf("    %s\n", p.c_str());
    failures += !problems.empty();
  }
  std::printf("%d bounds, %d failed\n", static_cast<int>(checked.size()), failures);
  return failures == 0 ? 0 : 1;
}
