// What only Windows shows: the sensor's .exe under Wine, with drive letters of its own, a
// current drive, the C runtime's text mode and a console's line ends. Natively these cases
// are skipped (the platform layer's mapping of Windows paths is tested by the other cases).
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "e2e/wine.h"

extern char** environ;

namespace kolvameno::e2e {
namespace {

constexpr const char* kExeXml = "PRTG Network Monitor\\Custom Sensors\\ExeXml\\";
constexpr const char* kProbeDirectory =
    "C:\\Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\EXEXML\\";

// An empty profile is found but has no user: Error 1006 shows that it was found.
std::string found(const std::string& name) {
  return error_document("Error 1006: Username in Profile " + name + " is missing...");
}

std::string missing(const std::string& name) {
  return error_document("Error 1002: Profile " + name + " is missing...");
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!running_under_wine()) GTEST_SKIP() << "Windows only: set KOLVAMENO_LAUNCHER=wine";
    install_ = std::make_unique<Installation>();
  }

  const WineLauncher& wine() const {
    return dynamic_cast<const WineLauncher&>(install_->launcher());
  }

  void expect_document(const std::vector<std::string>& arguments, const std::string& document) {
    const RunResult result = install_->sensor(arguments);
    EXPECT_EQ(result.out, install_->console(document));
    EXPECT_EQ(result.exit_code, 2);
  }

  std::unique_ptr<Installation> install_;
};

TEST_F(Windows, ConsoleLinesEndInCarriageReturnLineFeed) {
  // Spelt out here rather than through console(): this is what console() relies on.
  const RunResult result = install_->sensor({});
  EXPECT_EQ(result.out,
            "<Prtg>\r\n<Error>1</Error>\r\n<Text>Error 1001: Parameter for Profile-Name is "
            "missing !</Text>\r\n</Prtg>\r\n");
  EXPECT_EQ(result.exit_code, 2);
}

// A path that begins with '\' lies on the drive of the working directory, which need not be
// C: (where C:\PRTG_Path.Txt still is).
struct CurrentDriveCase {
  const char* name;
  const char* path_file;  // nullptr: none
  const char* profile;
  bool found;
};

class CurrentDrive : public Windows, public ::testing::WithParamInterface<CurrentDriveCase> {};

TEST_P(CurrentDrive, BackslashPathsLieOnTheDriveOfTheWorkingDirectory) {
  const CurrentDriveCase& c = GetParam();
  wine().set_working_directory(*install_, install_->drive('D') / "work");
  if (c.path_file != nullptr) install_->write_file("C:\\PRTG_Path.Txt", c.path_file);
  install_->write_file(c.profile, "");
  expect_document({"SAP1", "TRANID=SU01"}, c.found ? found("SAP1.P00") : missing("SAP1.P00"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentDrive,
    ::testing::Values(
        CurrentDriveCase{"StandardDirectoryOnD", nullptr,
                         "D:\\Program Files (x86)\\PRTG Network Monitor\\Custom "
                         "Sensors\\ExeXml\\SAP1.P00",
                         true},
        CurrentDriveCase{"StandardDirectoryOnlyOnC", nullptr,
                         "C:\\Program Files (x86)\\PRTG Network Monitor\\Custom "
                         "Sensors\\ExeXml\\SAP1.P00",
                         false},
        CurrentDriveCase{"PathFileLineFromTheRoot", "\\PRTG\r\n",
                         "D:\\PRTG\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\SAP1.P00",
                         true}),
    [](const ::testing::TestParamInfo<CurrentDriveCase>& param) { return param.param.name; });

TEST_F(Windows, DriveLettersAreThoseWineGivesTheInstallation) {
  install_->add_drive('E');
  install_->write_file("C:\\PRTG_Path.Txt", "e:\\sensors\r\n");
  install_->write_file("E:\\Sensors\\Custom Sensors\\ExeXml\\SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));

  // A drive the machine does not have cannot be opened.
  install_->write_file("C:\\PRTG_Path.Txt", "F:\\Sensors\r\n");
  expect_document({"SAP1", "TRANID=SU01"}, missing("SAP1.P00"));
}

TEST_F(Windows, DriveSettingsAreAcceptedAndIgnored) {
  // A POSIX build would refuse the relative directory (Error 1096); Windows has drives.
  install_->write_settings("Drive.C=not/absolute\nDrive.Q=/nowhere\n");
  install_->write_file(std::string("C:\\Program Files\\") + kExeXml + "SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

// C:\PRTG_Path.Txt as Windows editors write it, read by the C runtime in text mode: CR LF,
// a CR that ends the file, and Ctrl-Z, which ends a text file for the runtime.
class PathFileLineEnds : public Windows, public ::testing::WithParamInterface<const char*> {};

TEST_P(PathFileLineEnds, NameTheDirectoryAsWritten) {
  install_->add_drive('E');
  install_->write_file("C:\\PRTG_Path.Txt", GetParam());
  install_->write_file("D:\\PRTG\\" + std::string(kExeXml) + "SAP1.P00", "");
  // The profile in E: has a user and so tells itself apart by Error 1007.
  install_->write_file("E:\\Other\\" + std::string(kExeXml) + "SAP1.P00", "User.......: x\r\n");
  // Found in D: (a CR left in the directory would have found nothing), not in E:.
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

std::string path_file_case(const ::testing::TestParamInfo<const char*>& param) {
  static const char* const names[] = {"CrLf", "CrEndsTheFile", "LastLineWins",
                                      "CtrlZEndsTheFile"};
  return names[param.index];
}

INSTANTIATE_TEST_SUITE_P(Cases, PathFileLineEnds,
                         ::testing::Values("D:\\PRTG\r\n", "D:\\PRTG\r", "E:\\Other\r\nD:\\PRTG",
                                           "D:\\PRTG\r\n\x1a\r\nE:\\Other\r\n"),
                         path_file_case);

// PRTG starts the sensor from its custom-sensor directory on C:, where kolvameno.exe and its
// Kolvameno.cfg lie; the settings are those beside the executable, in a directory whose name
// holds blanks and parentheses.
class ProbeLauncher : public WineLauncher {
 public:
  ProbeLauncher() : WineLauncher(wine_lane_prefix()) {}
  void set_program_directory(fs::path directory) { directory_ = std::move(directory); }
  std::vector<std::string> command(const fs::path& program,
                                   const std::vector<std::string>& arguments) const override {
    return WineLauncher::command(directory_ / program.filename(), arguments);
  }

 private:
  fs::path directory_;
};

TEST_F(Windows, SettingsAreThoseBesideTheExecutable) {
  ProbeLauncher probe;
  Installation install(probe);
  const fs::path directory = install.host_path(kProbeDirectory);
  fs::create_directories(directory);
  fs::copy_file(probe.program_file("kolvameno"), directory / "kolvameno.exe");
  probe.set_program_directory(directory);
  // The settings file of bin/ keeps the default (PRTG mode); the one beside the executable
  // chooses a mode that opens the profile where the command line names it.
  install.write_file(std::string(kProbeDirectory) + "Kolvameno.cfg", "OutputMode=Mirvale\r\n");
  install.write_file("C:\\Sensors\\SAP1.P00", "");
  const RunResult result = install.sensor({"C:\\Sensors\\SAP1", "TRANID=SU01"});
  EXPECT_EQ(result.out, install.console(found("SAP1.P00")));
  EXPECT_EQ(result.exit_code, 2);
}

TEST_F(Windows, ProbeThatStartsTheSensorInItsCustomSensorDirectoryNeedsThePathFile) {
  wine().set_working_directory(*install_, install_->host_path(kProbeDirectory));
  install_->write_file(std::string(kProbeDirectory) + "SAP1.P00", "");
  // Found first in the working directory, which is no ExeXml\ directory by its name "".
  expect_document({"SAP1", "TRANID=SU01"}, error_document("Sorry, invalid Path-Usage..."));
  install_->write_file("C:\\PRTG_Path.Txt", "C:\\Program Files (x86)\\PRTG Network Monitor\r\n");
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

// The profile tool asks for the password on the Windows console without echo. Wine draws
// its console on a terminal with escape sequences, one character at a time and a blank as
// a cursor move, so what the terminal shows is compared as text: the moves forward become
// blanks, the other sequences go.
std::string without_escapes(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < raw.size() && !(raw[end] >= 0x40 && raw[end] <= 0x7e)) ++end;
      if (end < raw.size() && raw[end] == 'C') {
        const std::string count(raw.substr(i + 2, end - i - 2));
        text.append(count.empty() ? 1 : std::stoul(count), ' ');
      }
      i = end;  // the final byte
    } else {
      text.push_back(raw[i]);
    }
  }
  return text;
}

bool read_until(int terminal, std::string& raw, std::string_view expected,
                std::chrono::steady_clock::time_point deadline) {
  while (without_escapes(raw).find(expected) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{terminal, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[256];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program closed the terminal
    raw.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Wine's console takes the terminal over (no echo of its own, raw input) when the program
// reads; what is typed before would be echoed by the terminal itself, whatever the program
// asked for. So the test types only once the terminal has stopped echoing.
bool wait_for_console_input(int terminal, std::chrono::steady_clock::time_point deadline) {
  termios modes{};
  while (tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & ECHO) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(10000);
  }
  return true;
}

// Starts `program` of the installation under Wine with `arguments`, in its working directory,
// with a terminal of its own as the console: `terminal` is the terminal's other side. Its
// standard output goes to `stdout_file` when one is named, else to the console as well.
// Everything the child needs is made before the fork.
pid_t start_on_console(const Installation& install, const WineLauncher& wine,
                       const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& stdout_file, int& terminal) {
  std::map<std::string, std::string> variables;
  for (char** each = environ; *each != nullptr; ++each) {
    const std::string entry(*each);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [key, value] : wine.environment(install)) variables[key] = value;
  std::vector<std::string> entries;
  for (const auto& [key, value] : variables) entries.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = wine.command(wine.program_file(program), arguments);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string work = install.work().string();

  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (chdir(work.c_str()) != 0 ||
        (!stdout_file.empty() && std::freopen(stdout_file.c_str(), "w", stdout) == nullptr)) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

// Waits until `child` has ended, at most until `deadline` (then it is killed and the test
// fails); its wait status.
int wait_for_end(pid_t child, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    usleep(10000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the program did not end";
  }
  return status;
}

TEST_F(Windows, ThePasswordIsNotEchoedOnTheConsole) {
  install_->write_file("none.cfg", "");
  // The stored form goes to a file; the terminal shows only prompts and messages.
  const std::string stored_file = (install_->work() / "stored.txt").string();
  int terminal = -1;
  const pid_t child = start_on_console(*install_, wine(), "kolvameno-profile",
                                       {"scramble", "--config", "none.cfg"}, stored_file,
                                       terminal);
  ASSERT_GE(child, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string raw;
  EXPECT_TRUE(read_until(terminal, raw, "Password:", deadline)) << raw;
  EXPECT_TRUE(wait_for_console_input(terminal, deadline));
  EXPECT_EQ(write(terminal, "Typed!pw\r", 9), 9);  // Enter on a console is CR
  EXPECT_TRUE(read_until(terminal, raw, "Repeat the password:", deadline)) << raw;
  EXPECT_TRUE(wait_for_console_input(terminal, deadline));
  EXPECT_EQ(write(terminal, "Typed!pw\r", 9), 9);
  read_until(terminal, raw, "\x01 never shown", deadline);  // to the end of the program
  const int status = wait_for_end(child, deadline);
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << raw;
  EXPECT_EQ(without_escapes(raw).find("Typed!pw"), std::string::npos) << raw;
  const std::optional<std::string> stored = install_->read_file("stored.txt");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 24u + 2u);  // the stored form and the console's CR LF
}

// The document reaches a console in one write: the C runtime would write to a console one
// character at a time. Wine's console hides the cursor while it draws each write it is
// given (ESC [ ? 2 5 l), so those marks count the writes.
TEST_F(Windows, TheDocumentReachesTheConsoleInOneWrite) {
  int terminal = -1;
  const pid_t child = start_on_console(*install_, wine(), "kolvameno", {}, "", terminal);
  ASSERT_GE(child, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string raw;
  read_until(terminal, raw, "\x01 never shown", deadline);  // to the end of the program
  const int status = wait_for_end(child, deadline);
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << raw;
  EXPECT_NE(without_escapes(raw).find("Error 1001: Parameter for Profile-Name is missing !"),
            std::string::npos)
      << raw;
  std::size_t writes = 0;
  for (std::size_t at = raw.find("\x1b[?25l"); at != std::string::npos;
       at = raw.find("\x1b[?25l", at + 1)) {
    ++writes;
  }
  EXPECT_EQ(writes, 1u) << raw;
}

}  // namespace
}  // namespace kolvameno::e2e
