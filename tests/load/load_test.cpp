// Many checks at once, as a probe runs them: sensor processes started together against one
// sapsim, all in one working directory, with successes, exceptions, failures and refused
// logons mixed, some opened by profile and some through the per-destination files of two
// destinations. Every output is judged against the document of its own case.
//
//   KOLVAMENO_LOAD_CHECKS   checks started together in each round (default 100; 50 under
//                           Wine, where each start costs far more)
//   KOLVAMENO_LOAD_ROUNDS   rounds (default 2)
//   KOLVAMENO_LOAD_BEYOND   checks started together against a slow logon, more than sapsim
//                           serves at once (default 300; 0, the default under Wine, leaves
//                           that case out)
//   KOLVAMENO_LOAD_OPEN_P99_MS  when set, the 99th percentile of the RFC-open time's excess
//                           over the logon delay must not exceed it (bench/load sets it)
//
// bench/load runs this program with the figures of docs/benchmarks.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/sapsim_process.h"
#include "e2e/wine.h"
#include "support/expected_output.h"
#include "support/text_patterns.h"

namespace kolvameno::e2e {
namespace {

constexpr const char* kSensorDirectory =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\";

int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// What a check is asked to do, and what it must answer.
enum class Expect { Success, TransactionFails, LogonRefused };

struct Case {
  const char* name;
  const char* profile;      // its destination is the profile's name
  const char* destination;  // as the profile names it
  const char* code;         // transaction code; a letter followed by the check's number for
                            // codes that fail with a text of that check's own
  Expect expect;
};

// ALP and BET are the systems the checks reach; TRP is where an entry of the wrong
// per-destination file leads (SapRfc.DSA names DSB there, and SapRfc.DSB names DSA there),
// and where every transaction ends in an exception that no case expects.
constexpr Case kCases[] = {
    {"profile, success", "PRA", "PRA", "SU01", Expect::Success},
    {"SapRfc.DSA, success", "DSA", "DSA", "SU01", Expect::Success},
    {"SapRfc.DSB, success", "DSB", "DSB", "SU01", Expect::Success},
    {"profile, exception", "PRA", "PRA", "E", Expect::TransactionFails},
    {"SapRfc.DSB, failure", "DSB", "DSB", "F", Expect::TransactionFails},
    {"SapRfc.DSA, system exception", "DSA", "DSA", "S", Expect::TransactionFails},
    {"profile, other return code", "PRA", "PRA", "R", Expect::TransactionFails},
    {"profile, logon refused", "BAD", "BAD", "SU01", Expect::LogonRefused},
    {"SapRfc.DSB, logon refused", "DSBBAD", "DSB", "SU01", Expect::LogonRefused},
};
constexpr int kCaseCount = static_cast<int>(sizeof kCases / sizeof kCases[0]);

std::string numbered(const char* letter, int check) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%05d", letter, check);
  return text;
}

// The transaction code of check `check` (numbered over all rounds) in its case.
std::string code_of(const Case& c, int check) {
  return c.code[1] == '\0' ? numbered(c.code, check) : std::string(c.code);
}

// sapsim's systems for `checks` numbered checks, with `logon_delay_ms` at every logon.
std::string systems(int checks, int logon_delay_ms) {
  std::ostringstream text;
  for (const char* id : {"ALP", "BET", "TRP"}) {
    text << "[system " << id << "]\nlogon = 100 MONITOR secret\nlogon-delay-ms = "
         << logon_delay_ms << "\n";
  }
  text << "[transaction TRP *]\noutcome = exception WRONG_DESTINATION_ENTRY\n";
  for (int check = 0; check < checks; ++check) {
    const Case& c = kCases[check % kCaseCount];
    if (c.code[1] != '\0') continue;
    const std::string code = code_of(c, check);
    const char* system = std::string(c.destination) == "DSB" ? "BET" : "ALP";
    text << "[transaction " << system << " " << code << "]\noutcome = ";
    switch (c.code[0]) {
      case 'E': text << "exception EXC_" << code; break;
      case 'F': text << "failure Transaction " << code << " is locked"; break;
      case 'S': text << "system-exception SYS_" << code; break;
      default: text << "return-code " << 1000 + check; break;
    }
    text << "\n";
  }
  return text.str();
}

// The line of a check that opens through a per-destination file.
std::string announced(const Case& c) {
  const std::string destination = c.destination;
  if (destination != "DSA" && destination != "DSB") return "";
  return "* SapRfc.Ini.......: " + destination + "<\n";
}

// The output check `check` of case `c` must print, values masked.
std::string expected_output(const Case& c, int check) {
  const std::string code = code_of(c, check);
  std::string out = announced(c);
  switch (c.expect) {
    case Expect::Success:
      return out + kvtest::xml_document("(" + std::string(c.destination) +
                                        ") SAP Kolvameno: TranId = " + code + " (Respones-Times)");
    case Expect::LogonRefused:
      return out + error_document("Error 1011: RFC-Open for " + std::string(c.destination) +
                                  " failed !");
    case Expect::TransactionFails:
      break;
  }
  switch (c.code[0]) {
    case 'E':
      return out + error_document("Error 1012: RFC-Exception raised - EXC_" + code +
                                  " - exception EXC_" + code +
                                  " raised by RFC_CALL_TRANSACTION_USING");
    case 'F':
      return out + error_document("Error 1014: RFC-Failure raised ! - Transaction " + code +
                                  " is locked");
    case 'S':
      return out + error_document("Error 1013: Sys-Exception raised - SYS_" + code +
                                  " - system exception SYS_" + code +
                                  " in RFC_CALL_TRANSACTION_USING");
    default: {
      // The one text in which the backends differ (docs/rfc32.md).
      const std::string code_text = "return code " + std::to_string(1000 + check);
      return out + error_document("Error 1015: Other Failure raised ! - " +
                                  (library_backend() == LibraryBackend::NwRfc
                                       ? "RFC_UNKNOWN_ERROR (28) from "
                                         "RFC_CALL_TRANSACTION_USING: " + code_text
                                       : code_text + " from RFC_CALL_TRANSACTION_USING"));
    }
  }
}

std::string masked(const std::string& out) {
  return kvtest::replace_matches(out, "<Value>[0-9]{4,}</Value>", "<Value>#</Value>");
}

// The RFC-open time a success document reports, in milliseconds; -1 for another output.
int open_time(const std::string& out) {
  const std::vector<std::string> found = kvtest::first_match(out, "<Value>([0-9]+)</Value>");
  return found.empty() ? -1 : std::stoi(found[1]);
}

// How one judged output counts.
struct Tally {
  int checks = 0;
  int right = 0;
  int wrong = 0;           // any output other than its case's document
  int false_failures = 0;  // of those: a check that should have succeeded reported a failure
  int turned_away = 0;     // Error 1011 instead, where sapsim may have served its limit
};

class Load : public ::testing::Test {
 protected:
  // The installation for `checks` numbered checks against `sim`: profiles in the
  // custom-sensor directory, the two per-destination files in the working directory.
  void lay_out(const SapsimProcess& sim) {
    const auto port = [&](const char* id) { return std::to_string(sim.port(id)); };
    struct Profile {
      const char* name;
      const char* destination;
      const char* system;
      const char* password;
    };
    // The destinations of per-destination files lead to TRP by their profiles, so a check
    // that did not open through its file would be seen.
    const Profile profiles[] = {{"PRA", "PRA", "ALP", "secret"},
                                {"BAD", "BAD", "ALP", "wrong"},
                                {"DSA", "DSA", "TRP", "secret"},
                                {"DSB", "DSB", "TRP", "secret"},
                                {"DSBBAD", "DSB", "TRP", "wrong"}};
    for (const Profile& p : profiles) {
      RunOptions options;
      options.input = std::string(p.password) + "\n";
      options.timeout = std::chrono::seconds(60);
      const std::string file = std::string(p.name) + ".P00";
      const RunResult made = install_.run(
          "kolvameno-profile",
          {"new", file, "--extcompany", "Load", "--destination", p.destination, "--client", "100",
           "--user", "monitor", "--language", "E", "--mode", "R/3", "--hostname", "127.0.0.1",
           "--sysnr", "00", "--gwhost", "127.0.0.1", "--gwservice", port(p.system)},
          options);
      ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
      const std::optional<std::string> bytes = install_.read_file(file);
      ASSERT_TRUE(bytes);
      install_.write_file(kSensorDirectory + file, *bytes);
      fs::remove(install_.host_path(file));
    }
    // Of different lengths and line ends, each leading the other's destination astray. Every
    // entry names its server and system number, as the NwRfc backend needs them.
    destination_files_ = {
        {"SapRfc.DSA", "* DSA and where DSB must not go\r\nDEST=DSA\r\nTYPE=A\r\n"
                       "ASHOST=127.0.0.1\r\nSYSNR=00\r\nGWHOST=127.0.0.1\r\nGWSERV=" +
                       port("ALP") + "\r\n\r\nDEST=DSB\r\nASHOST=127.0.0.1\r\nSYSNR=00\r\n"
                       "GWHOST=127.0.0.1\r\nGWSERV=" + port("TRP") + "\r\n"},
        {"SapRfc.DSB", "DEST=DSA\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\nGWSERV=" +
                       port("TRP") + "\n\n"
                       "* DSB, after a longer comment than the other file has at its top\n"
                       "DEST=DSB\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\n"
                       "GWSERV=" + port("BET") + "\n"}};
    for (const auto& [name, bytes] : destination_files_) install_.write_file(name, bytes);
  }

  // Starts `count` checks together, numbered from `first`, and judges each.
  void round(int first, int count, int logon_delay_ms, bool limit_reached_allowed) {
    std::vector<std::vector<std::string>> runs;
    for (int check = first; check < first + count; ++check) {
      const Case& c = kCases[check % kCaseCount];
      runs.push_back({c.profile, "TRANID=" + code_of(c, check)});
    }
    RunOptions options;
    options.timeout = std::chrono::seconds(180);
    // The SDK stand-in records nothing: the checks write no file but the ones they share.
    options.environment.emplace_back("NWRFC_STANDIN_RECORD", "");
    const std::vector<RunResult> results = install_.run_together("kolvameno", runs, options);
    for (int i = 0; i < count; ++i) {
      const int check = first + i;
      const Case& c = kCases[check % kCaseCount];
      const RunResult& r = results[static_cast<std::size_t>(i)];
      Tally& tally = tallies_[c.name];
      ++tally.checks;
      const std::string out = masked(r.out);
      const bool success = c.expect == Expect::Success;
      if (out == install_.console(expected_output(c, check)) && r.exit_code == (success ? 0 : 2)) {
        ++tally.right;
        if (success) open_excess_.push_back(open_time(r.out) - logon_delay_ms);
        continue;
      }
      if (limit_reached_allowed && turned_away(c, r)) {
        ++tally.turned_away;
        continue;
      }
      ++tally.wrong;
      if (success) ++tally.false_failures;
      if (tally.wrong == 1) {  // the first of each case
        ADD_FAILURE() << c.name << ", check " << check << " (exit " << r.exit_code
                      << ") printed:\n" << r.out << "\ninstead of:\n"
                      << install_.console(expected_output(c, check));
      }
    }
  }

  // Error 1011 as a check prints it when its logon fails: so it ends when sapsim closes its
  // connection at once, having as many as it serves.
  bool turned_away(const Case& c, const RunResult& r) const {
    return masked(r.out) == install_.console(announced(c) +
                                             error_document("Error 1011: RFC-Open for " +
                                                            std::string(c.destination) +
                                                            " failed !")) &&
           r.exit_code == 2;
  }

  // The counts by case, and the RFC-open excess.
  void print(const std::string& title) {
    Tally all;
    std::printf("\n%s\n| Case | Checks | Right | Wrong | False failures | Turned away |\n"
                "|---|---:|---:|---:|---:|---:|\n", title.c_str());
    for (const Case& c : kCases) {
      const Tally& t = tallies_[c.name];
      std::printf("| %s | %d | %d | %d | %d | %d |\n", c.name, t.checks, t.right, t.wrong,
                  t.false_failures, t.turned_away);
      all.checks += t.checks;
      all.right += t.right;
      all.wrong += t.wrong;
      all.false_failures += t.false_failures;
      all.turned_away += t.turned_away;
    }
    std::printf("| all | %d | %d | %d | %d | %d |\n", all.checks, all.right, all.wrong,
                all.false_failures, all.turned_away);
    if (!open_excess_.empty()) {
      std::sort(open_excess_.begin(), open_excess_.end());
      const auto at = [&](double share) {
        const std::size_t n = open_excess_.size();
        const auto index = static_cast<std::size_t>(share * static_cast<double>(n));
        return open_excess_[std::min(n - 1, index)];
      };
      std::printf("\nRFC-open time above the logon delay, %zu successes: median %d ms, "
                  "p90 %d ms, p99 %d ms, max %d ms\n",
                  open_excess_.size(), at(0.5), at(0.9), at(0.99), open_excess_.back());
    }
    std::fflush(stdout);
    total_ = all;
  }

  // Nothing but the files the checks share is left in the working directory, and
  // SapRfc.ini is a whole copy of one of the per-destination files.
  void expect_clean_working_directory() const {
    std::set<std::string> expected = {"SapRfc.ini", "Dev_Rfc.Trc"};
    for (const auto& [name, bytes] : destination_files_) expected.insert(name);
    for (const fs::directory_entry& entry : fs::directory_iterator(install_.work())) {
      EXPECT_EQ(expected.count(entry.path().filename().string()), 1u)
          << "left in the working directory: " << entry.path().filename();
    }
    const std::string ini = install_.read_file("SapRfc.ini").value_or("(none)");
    EXPECT_TRUE(ini == destination_files_.at("SapRfc.DSA") ||
                ini == destination_files_.at("SapRfc.DSB"))
        << "SapRfc.ini holds:\n" << ini;
  }

  Installation install_;
  std::map<std::string, std::string> destination_files_;
  std::map<std::string, Tally> tallies_;
  std::vector<int> open_excess_;
  Tally total_;
};

TEST_F(Load, ParallelChecksInOneWorkingDirectoryEachGetTheirOwnResult) {
  const int checks = setting("KOLVAMENO_LOAD_CHECKS", running_under_wine() ? 50 : 100);
  const int rounds = setting("KOLVAMENO_LOAD_ROUNDS", 2);
  SapsimProcess sim(systems(checks * rounds, 0));
  lay_out(sim);
  for (int r = 0; r < rounds; ++r) round(r * checks, checks, 0, false);
  print(std::to_string(checks) + " checks at once, " + std::to_string(rounds) + " rounds" +
        (running_under_wine() ? " (Windows executables under Wine)" : ""));
  EXPECT_EQ(total_.wrong, 0);
  EXPECT_EQ(total_.right, checks * rounds);
  expect_clean_working_directory();
  const int p99_limit = setting("KOLVAMENO_LOAD_OPEN_P99_MS", -1);
  if (p99_limit >= 0 && !open_excess_.empty()) {
    EXPECT_LE(open_excess_[std::min(open_excess_.size() - 1, open_excess_.size() * 99 / 100)],
              p99_limit);
  }
}

// More checks at once than sapsim serves: a slow logon keeps the first connections open
// while the rest arrive; those beyond the limit are closed at once, and their checks end
// cleanly with Error 1011 (as many as sapsim turned away), while every other check gets its
// own result.
TEST_F(Load, ChecksBeyondTheSimulatorsLimitEndWithError1011) {
  const int checks = setting("KOLVAMENO_LOAD_BEYOND", running_under_wine() ? 0 : 300);
  if (checks <= 0) GTEST_SKIP() << "KOLVAMENO_LOAD_BEYOND=0";
  constexpr int kLogonDelayMs = 3000;
  constexpr int kServedAtOnce = 256;  // sapsim's limit (sapsim/server.h)
  SapsimProcess sim(systems(checks, kLogonDelayMs), std::chrono::seconds(10), {"--verbose"});
  lay_out(sim);
  round(0, checks, kLogonDelayMs, true);
  print(std::to_string(checks) + " checks at once against a logon of " +
        std::to_string(kLogonDelayMs) + " ms" +
        (running_under_wine() ? " (Windows executables under Wine)" : ""));
  const std::string log = sim.output();
  int refused = 0;
  for (std::size_t at = 0; (at = log.find("too many connections", at)) != std::string::npos; ++at)
    ++refused;
  std::printf("sapsim turned away %d connections\n", refused);
  EXPECT_EQ(total_.wrong, 0);
  // A check that was to fail its logon anyway prints the same Error 1011 when turned away.
  int logon_refusals = 0;
  for (const Case& c : kCases)
    if (c.expect == Expect::LogonRefused) logon_refusals += tallies_[c.name].checks;
  EXPECT_LE(total_.turned_away, refused);
  EXPECT_LE(refused - total_.turned_away, logon_refusals);
  EXPECT_LE(refused, std::max(0, checks - kServedAtOnce));
  expect_clean_working_directory();
}

}  // namespace
}  // namespace kolvameno::e2e
