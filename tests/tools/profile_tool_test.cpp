/*
 * Runs the command-line tool inside the test process and checks its exit code, both output streams
 * and the files it leaves. The fixture gives each test a fresh directory and feeds run_tool a
 * queue of password lines in place of a keyboard. new_arguments builds a complete valid command
 * line and with alters one option of it, so that a table case differs from a good call in one
 * point. Runs name an empty settings file unless a test turns own_settings off, either to pass its
 * own --config or to go without one. Several tests chain commands through a file: new writes it,
 * check reads it back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/special_files.h"
#include "support/windows_saved.h"
#include "tools/command_line.h"
#include "tools/tool.h"
#include "config/password.h"
#include "config/settings.h"
#include "config/system_profile.h"

namespace kolvameno::tool {
namespace {

namespace fs = std::filesystem;

// What one run left behind. The two streams are kept apart so that a test can require one of them
// to be empty.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class ProfileTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter keeps directories apart within one process: the first test set up gets
    // kv_tool_0_ and its own name. An earlier process may have left a directory of the same name,
    // so it is removed before it is created.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("kv_tool_" + std::to_string(counter++) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A settings file of the test's own, so that no Kolvameno.cfg beside the test program
    // takes part.
    write("empty.cfg", "");
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not fail the test here.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    apply_drive_directories(Settings{});  // as the tool found them
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps line ends and zero bytes as given. The temporary stream closes at the end
    // of the statement, so the file is complete before the tool opens it.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string content(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the tool; each password read takes the next of `input` (nothing when none is left).
  Outcome run(std::vector<std::string> arguments, std::deque<std::string> input = {},
              bool interactive = false, bool own_settings = true) {
    // The option goes in front of the command: {"check", file} becomes --config, empty.cfg, check,
    // file. A test that passes its own --config, or runs a command that takes none, has to turn
    // this off.
    if (own_settings) arguments.insert(arguments.begin(), {"--config", path("empty.cfg")});
    std::ostringstream out;
    std::ostringstream err;
    ToolIo io{out, err,
              [&input](std::string_view) -> std::optional<std::string> {
                // No value at all stands for input that has ended, which is different from an
                // empty line.
                if (input.empty()) return std::nullopt;
                std::string line = input.front();
                input.pop_front();
                return line;
              },
              interactive};
    const int code = run_tool(arguments, io);
    return {code, out.str(), err.str()};
  }

  // Every option that new requires, with values it accepts. The password is not among them, as it
  // comes through the reader in run. The file has to stay at index 1, because some tests overwrite
  // that element with a path of their own.
  static std::vector<std::string> new_arguments(const std::string& file) {
    return {"new",       file,   "--extcompany", "ACME",    "--destination", "PRD",
            "--client",  "100",  "--user",       "monitor", "--language",    "E",
            "--mode",    "R/3",  "--hostname",   "sap01",   "--sysnr",       "00",
            "--gwhost",  "gw1",  "--gwservice",  "sapgw00"};
  }

  // Replaces the value after the first occurrence of the option, or appends the pair when the
  // option is absent. With new_arguments, "--client" and "10" turn 100 into 10, while "--colour"
  // and "red" are added at the end. The list is taken by value, so the caller's stays as it was.
  static std::vector<std::string> with(std::vector<std::string> arguments,
                                       const std::string& option, const std::string& value) {
    // Stopping one short of the end keeps arguments[i + 1] in range.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
      if (arguments[i] == option) {
        arguments[i + 1] = value;
        return arguments;
      }
    }
    arguments.push_back(option);
    arguments.push_back(value);
    return arguments;
  }

  fs::path dir_;
};

// Ten characters, within the limits of 2 and 16 that the refusals below test, with a blank and a
// punctuation mark among them.
constexpr const char* kPassword = "Pa55 w0rd!";

TEST_F(ProfileTool, NewWritesAProfileThatCheckAccepts) {
  const Outcome made = run(new_arguments(path("SAP1.P00")), {kPassword});
  ASSERT_EQ(made.code, kExitOk) << made.err;
  // Written in text mode: on Windows the lines end in CR LF.
  std::string file = content("SAP1.P00");
  std::erase(file, '\r');
  // The first line takes 18 characters with its line end and the second 17, so the 36th is the C
  // of the third field. Carriage returns left in the text would shift this count.
  EXPECT_EQ(file.substr(0, 36), "Extcompany.: ACME\nDestination: PRD\nC");
  // The file may hold the password in its scrambled form only, so the plain text must not be found
  // anywhere in it.
  EXPECT_EQ(file.find(kPassword), std::string::npos);

  const Outcome checked = run({"check", path("SAP1.P00")});
  EXPECT_EQ(checked.code, kExitOk) << checked.out;
  // The whole output is compared, in field order. The user was given as monitor and comes back in
  // capitals, and the password shows as eight asterisks although it has ten characters, so the
  // display does not give its length away.
  EXPECT_EQ(checked.out,
            "Extcompany.: \"ACME\"\n"
            "Destination: \"PRD\"\n"
            "Client.....: \"100\"\n"
            "User.......: \"MONITOR\"\n"
            "Password...: ********\n"
            "Language...: \"E\"\n"
            "Mode.......: \"R/3\"\n"
            "Hostname...: \"sap01\"\n"
            "Sysnr......: \"00\"\n"
            "Gwhost.....: \"gw1\"\n"
            "Gwservice..: \"sapgw00\"\n"
            "OK: the sensor accepts the profile SAP1.P00\n");
  // Both streams of both runs are searched, since an error message could show the password as well
  // as the normal output.
  for (const Outcome* o : {&made, &checked}) {
    EXPECT_EQ(o->out.find(kPassword), std::string::npos);
    EXPECT_EQ(o->err.find(kPassword), std::string::npos);
  }
}

TEST_F(ProfileTool, OnATerminalThePasswordIsAskedTwice) {
  // With interactive set, the queue has to hold two entries. This run would pass even if only one
  // were read; the next one, with two different entries, proves that the second is read and
  // compared.
  EXPECT_EQ(run(new_arguments(path("A.P00")), {kPassword, kPassword}, true).code, kExitOk);
  const Outcome differ = run(new_arguments(path("B.P00")), {kPassword, "other"}, true);
  EXPECT_EQ(differ.code, kExitFailed);
  EXPECT_NE(differ.err.find("differ"), std::string::npos);
  // The two entries have to be compared before the file is created, or a failed run would leave a
  // profile behind.
  EXPECT_FALSE(fs::exists(path("B.P00")));
}

// One command line that new must turn down. message_part is only a fragment of the error text, so
// the words around it may change without breaking the case.
struct Refusal {
  const char* what;
  std::vector<std::string> arguments;  // with FILE as the profile
  std::deque<std::string> input;
  // In the table, 1 goes with a value or password that is turned down and 2 with a command line
  // that is wrong in its form, such as a missing, unknown or repeated option.
  int code;
  const char* message_part;
};

TEST_F(ProfileTool, RefusalsWriteNothing) {
  // A placeholder that the loop below swaps for a path in the test's directory.
  const std::string file = "FILE";
  const auto args = new_arguments(file);
  // The unaltered arguments are valid, so each refusal comes from the one point that was changed.
  // Where there is a limit, a case lies just beyond it: 61 characters against 60, a client of 2
  // against 3, port 65536, passwords of 1 and 17 characters against 2 and 16.
  const std::vector<Refusal> cases = {
      {"value over 60", with(args, "--hostname", std::string(61, 'h')), {kPassword}, 1,
       "Hostname has 61 characters"},
      {"line break", with(args, "--gwhost", "gw\n1"), {kPassword}, 1, "Gwhost contains"},
      {"carriage return", with(args, "--user", "mon\r"), {kPassword}, 1, "User contains"},
      {"below minimum", with(args, "--client", "10"), {kPassword}, 1,
       "Client has 2 characters; the sensor needs at least 3"},
      {"empty value", with(args, "--language", ""), {kPassword}, 1, "Language has 0"},
      // Values a profile line carries but the sensor or its library cannot use.
      {"client with a letter O", with(args, "--client", "1O0"), {kPassword}, 1,
       "Client \"1O0\" is no client"},
      {"client of four letters", with(args, "--client", "ABCD"), {kPassword}, 1,
       "Client \"ABCD\" is no client"},
      {"client of four digits", with(args, "--client", "1000"), {kPassword}, 1, "is no client"},
      {"system number of letters", with(args, "--sysnr", "XY"), {kPassword}, 1,
       "Sysnr \"XY\" is no system number"},
      {"system number of three digits", with(args, "--sysnr", "100"), {kPassword}, 1,
       "is no system number"},
      {"language of three characters", with(args, "--language", "ENG"), {kPassword}, 1,
       "Language \"ENG\" is no logon language: give the two-letter ISO code"},
      {"language spelt out", with(args, "--language", "ENGLISH"), {kPassword}, 1,
       "is no logon language"},
      {"mode R/7", with(args, "--mode", "R/7"), {kPassword}, 1,
       "Mode \"R/7\" is neither R/3"},
      {"mode in small letters", with(args, "--mode", "r/3"), {kPassword}, 1, "is neither R/3"},
      {"host name with blanks", with(args, "--hostname", "not a host"), {kPassword}, 1,
       "Hostname \"not a host\" holds a blank"},
      {"gateway host with a tab", with(args, "--gwhost", "gw\t1"), {kPassword}, 1,
       "Gwhost \"gw\\x091\" holds a blank"},
      {"gateway service of words", with(args, "--gwservice", "foo bar"), {kPassword}, 1,
       "Gwservice \"foo bar\" is neither a port"},
      {"gateway service beyond the ports", with(args, "--gwservice", "65536"), {kPassword}, 1,
       "is neither a port"},
      {"gateway service port 0", with(args, "--gwservice", "00"), {kPassword}, 1,
       "is neither a port"},
      {"gateway service sapgw of one digit", with(args, "--gwservice", "sapgw0"), {kPassword},
       1, "is neither a port"},
      {"password of one character", args, {"x"}, 1, "at least 2"},
      {"password of 17 characters", args, {std::string(17, 'p')}, 1, "at most 16"},
      {"no password", args, {}, 1, "no password"},
      {"missing option", {"new", file, "--client", "100"}, {kPassword}, 2, "missing --extcompany"},
      {"unknown option", with(args, "--colour", "red"), {kPassword}, 2, "unknown option --colour"},
      {"option given twice", [&] {
         // The repeat uses the joined form --client=200, so it has to be noticed across both ways
         // of writing an option. The helper with cannot build this case, because it would replace
         // the first value.
         auto a = args;
         a.push_back("--client=200");
         return a;
       }(), {kPassword}, 2, "--client is given twice"},
      {"option without value", {"new", file, "--mode"}, {kPassword}, 2, "--mode needs a value"},
      {"no file", {"new"}, {kPassword}, 2, "new needs the profile FILE"},
      {"two files", [&] {
         auto a = args;
         a.push_back("other");
         return a;
       }(), {kPassword}, 2, "new takes one FILE"},
  };
  for (const Refusal& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // Only an argument equal to the placeholder is swapped, and in a copy, since the table is
    // const.
    for (std::string& a : arguments) {
      if (a == file) a = path(file);
    }
    const Outcome o = run(arguments, c.input);
    EXPECT_EQ(o.code, c.code) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find(c.message_part), std::string::npos) << c.what << ": " << o.err;
    // A refusal speaks on standard error only, so a caller that reads standard output gets
    // nothing.
    EXPECT_TRUE(o.out.empty()) << c.what;
    // All cases share this path, so a profile written by one of them would make this check fail
    // for the later ones too.
    EXPECT_FALSE(fs::exists(path(file))) << c.what;
  }
}

// What the sensor can use, however it is written: the library takes sapgw in any case.
TEST_F(ProfileTool, UsableValuesAreTaken) {
  const auto args = new_arguments("FILE");
  // The accepted side of the limits tested above: port 65535 passes where 65536 is refused, and a
  // language may have one letter or two. A client may begin with zeros.
  const std::vector<std::vector<std::string>> cases = {
      with(args, "--mode", "R/2"),          with(args, "--client", "001"),
      with(args, "--language", "EN"),       with(args, "--language", "D"),
      with(args, "--gwservice", "3300"),    with(args, "--gwservice", "65535"),
      with(args, "--gwservice", "SAPGW99"), with(args, "--hostname", "sap-01.example.com"),
  };
  int n = 0;
  for (std::vector<std::string> arguments : cases) {
    // Each case gets its own file, ok0.P00, ok1.P00 and so on, because new does not replace an
    // existing one without --force.
    const std::string file = path("ok" + std::to_string(n++) + ".P00");
    arguments[1] = file;
    const Outcome o = run(arguments, {kPassword});
    EXPECT_EQ(o.code, kExitOk) << o.err;
    // An empty error stream also rules out warnings, which would leave the exit code at success.
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(fs::exists(file));
  }
}

// A command line that succeeds but may draw remarks. The file name is part of the case because
// some remarks are about the name itself.
struct Warning {
  const char* what;
  std::vector<std::string> arguments;  // with FILE as the profile
  std::string file;                    // the profile's file name
  // An empty list means that the run must print nothing on standard error.
  std::vector<std::string> lines;      // on standard error, in this order
};

// Written all the same: the sensor can use the profile, but PRTG may not read its result or
// no check may find the file.
TEST_F(ProfileTool, WarningsAndHintsComeWithAWrittenProfile) {
  const auto args = new_arguments("FILE");
  // The common tail of the character warnings. In XML '&' and '<' are markup, so a value that
  // holds one and is written unescaped spoils the document.
  const std::string xml_end =
      ", which the sensor writes into its XML result as it is; PRTG cannot read a result "
      "that holds it, unless Kolvameno.cfg sets Strict=Yes\n";
  // The first case draws two warnings, as both the destination and the file name hold '&'. In
  // "M\xFCnchen" the escape ends after FC, because n is no hexadecimal digit. The last case draws
  // none: an extension in small letters counts as the right one.
  const std::vector<Warning> cases = {
      {"ampersand in the destination", with(args, "--destination", "R&D"), "R&D.P00",
       {"kolvameno-profile: warning: Destination \"R&D\" holds '&'" + xml_end,
        "kolvameno-profile: warning: the file name \"R&D.P00\" holds '&'" + xml_end}},
      {"less-than in the host name", with(args, "--hostname", "a<b"), "SAP1.P00",
       {"kolvameno-profile: warning: Hostname \"a<b\" holds '<'" + xml_end}},
      {"Latin-1 letter in the destination", with(args, "--destination", "M\xFCnchen"),
       "SAP2.P00",
       {"kolvameno-profile: warning: Destination \"M\xFCnchen\" holds an 8-bit character" +
        xml_end}},
      {"no extension", args, "SAP1",
       {"kolvameno-profile: hint: a check with the profile name SAP1 reads SAP1.P00, not "
        "SAP1; name the file SAP1.P00 (only a listing can name SAP1 as it is)\n"}},
      {"another extension", args, "SAP1.txt",
       {"kolvameno-profile: hint: only the profile name SAP1.txt, given whole, reads this "
        "file; name it SAP1.P00 to check it by the profile name SAP1\n"}},
      {"the global listing's name", args, "global.p00",
       {"kolvameno-profile: hint: the profile name GLOBAL selects the global listing, so no "
        "single check reads global.p00 (a listing may still name it)\n"}},
      {"extension in small letters", args, "lower.p00", {}},
  };
  for (const Warning& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // Index 1 is the file operand after new. It has to be set before run puts --config in front
    // and moves everything along.
    arguments[1] = path(c.file);
    const Outcome o = run(arguments, {kPassword});
    EXPECT_EQ(o.code, kExitOk) << c.what << ": " << o.err;
    // Both streams are compared whole, so a remark may neither land on standard output nor push
    // out the line that reports success.
    EXPECT_EQ(o.out, "Wrote the profile " + path(c.file) + "\n") << c.what;
    std::string expected;
    for (const std::string& line : c.lines) expected += line;
    EXPECT_EQ(o.err, expected) << c.what;
    EXPECT_TRUE(fs::exists(path(c.file))) << c.what;
  }
}

TEST_F(ProfileTool, BadUse) {
  // These run with --config and the empty settings file in front, so even the first case, an empty
  // list, reaches the tool with two arguments but without a command.
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{}, "no command given"},
      {{"delete", "x"}, "unknown command delete"},
      {{"check"}, "check needs the profile FILE"},
      {{"check", "a", "b"}, "check takes one FILE"},
      {{"check", "a", "--force"}, "--force does not apply to check"},
      {{"check", "a", "--client", "100"}, "--client does not apply to check"},
      {{"scramble", "s3cret"}, "scramble takes no operands"},
      {{"scramble", "--force=yes"}, "--force takes no value"},
      {{"-x"}, "unknown option -x"},
  };
  for (const auto& [arguments, message] : cases) {
    const Outcome o = run(arguments);
    EXPECT_EQ(o.code, kExitUsage) << message;
    EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--help"), std::string::npos) << o.err;
    // Only the scramble case contains this word; for the others the check holds in any event.
    EXPECT_EQ(o.err.find("s3cret"), std::string::npos) << "an operand of scramble is not echoed";
  }
  // A trial reads the settings the sensor beside the tool reads, and no others.
  for (const auto& [arguments, message] :
       std::vector<std::pair<std::vector<std::string>, const char*>>{
           {{"try"}, "try needs the profile NAME"},
           {{"--config", path("empty.cfg"), "try", "SAP1"}, "--config does not apply to try"},
       }) {
    // own_settings is off because try does not take --config: with it, the first case would meet
    // the error that the second one provokes on purpose.
    const Outcome o = run(arguments, {}, false, false);
    EXPECT_EQ(o.code, kExitUsage) << message;
    EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(ProfileTool, HelpForTheToolAndEachCommand) {
  // Help for a command can be asked for in two ways, as an option after the command or as a word
  // before it, and both must lead to the same usage line.
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"--help"}, "Usage: kolvameno-profile [--config FILE] COMMAND"},
      {{"-h"}, "Usage: kolvameno-profile [--config FILE] COMMAND"},
      {{"help"}, "Usage: kolvameno-profile [--config FILE] COMMAND"},
      {{"new", "--help"}, "Usage: kolvameno-profile new FILE"},
      {{"help", "new"}, "Usage: kolvameno-profile new FILE"},
      {{"scramble", "--help"}, "Usage: kolvameno-profile scramble"},
      {{"check", "-h"}, "Usage: kolvameno-profile check FILE"},
      {{"help", "check"}, "Usage: kolvameno-profile check FILE"},
      {{"try", "--help"}, "Usage: kolvameno-profile try NAME [PARAMETER TEXT]"},
      {{"help", "try"}, "Usage: kolvameno-profile try NAME [PARAMETER TEXT]"},
  };
  for (const auto& [arguments, usage] : cases) {
    const Outcome o = run(arguments, {}, false, false);
    EXPECT_EQ(o.code, kExitOk) << usage;
    // A backward search from position 0 can only match at the very start, so this tests a prefix:
    // it gives 0 when the output begins with the usage line and npos otherwise.
    EXPECT_EQ(o.out.rfind(usage, 0), 0u) << o.out;
  }
  // The help of new names each field's option with its meaning and form.
  const Outcome new_help = run({"new", "--help"}, {}, false, false);
  // Walking the tool's own field list means that a field added there without a line in the help
  // fails this test.
  for (const ProfileField& f : profile_fields()) {
    // The password has no option, as it is read from the input and not from the command line.
    if (f.field == &SystemProfile::password) continue;
    // The line end and two blanks before the option and the blank after it pin a whole name at the
    // start of a help line. A mention in running text or a longer name with the same beginning
    // does not count.
    EXPECT_NE(new_help.out.find("\n  --" + field_option(f.name) + " "), std::string::npos)
        << f.name << ":\n" << new_help.out;
  }
  // An unknown topic and a second topic are both wrong use, reported without any help text on
  // standard output.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"help", "delete"}, {"help", "new", "check"}}) {
    const Outcome o = run(arguments, {}, false, false);
    EXPECT_EQ(o.code, kExitUsage) << arguments.back();
    EXPECT_TRUE(o.out.empty()) << o.out;
  }
}

TEST_F(ProfileTool, VersionWhateverElseIsGiven) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, {"check", "x", "--version"}}) {
    const Outcome o = run(arguments, {}, false, false);
    EXPECT_EQ(o.code, kExitOk);
    // The line end belongs to the prefix, so a version that merely begins with the expected one
    // does not pass.
    EXPECT_EQ(o.out.rfind(std::string("kolvameno-profile ") + KV_VERSION + "\n", 0), 0u) << o.out;
  }
}

TEST_F(ProfileTool, AnExistingFileIsReplacedOnlyWithForce) {
  // This text is no profile, so it shows both whether the refused run left the file alone and
  // whether the forced one replaced it.
  write("SAP1.P00", "keep me\n");
  const Outcome refused = run(new_arguments(path("SAP1.P00")), {kPassword});
  EXPECT_EQ(refused.code, kExitFailed);
  EXPECT_NE(refused.err.find("--force"), std::string::npos);
  EXPECT_EQ(content("SAP1.P00"), "keep me\n");

  auto forced = new_arguments(path("SAP1.P00"));
  forced.push_back("--force");
  EXPECT_EQ(run(forced, {kPassword}).code, kExitOk);
  // The old text has no user line, without which check fails, so success here means that the new
  // profile is in place.
  EXPECT_EQ(run({"check", path("SAP1.P00")}).code, kExitOk);
}

TEST_F(ProfileTool, CheckReportsTheSensorsVerdict) {
  // Only the client is given. Absent fields are listed with empty quotes, and so is an absent
  // password, where a stored one would show as asterisks.
  write("NoUser.P00", "Client.....: 100\n");
  const Outcome no_user = run({"check", path("NoUser.P00")});
  EXPECT_EQ(no_user.code, kExitFailed);
  EXPECT_NE(no_user.out.find("Client.....: \"100\"\nUser.......: \"\"\nPassword...: \"\"\n"),
            std::string::npos);
  EXPECT_NE(no_user.out.find("\nError 1006: Username in Profile NoUser.P00 is missing...\n"
                             "Reason: User.......: missing\n"),
            std::string::npos)
      << no_user.out;

  // The password stands on the second line of the file, which is the line number that the reason
  // has to name.
  write("Bad.P00", "User.......: x1\nPassword...: " + std::string(24, 'a') + "\n");
  const Outcome bad = run({"check", path("Bad.P00")});
  EXPECT_EQ(bad.code, kExitFailed);
  EXPECT_NE(bad.out.find("Error 1004: Invalid Password in Profile Bad.P00 found...\n"
                         "Reason: Password...: does not descramble with this PasswordKey (line 2)\n"),
            std::string::npos)
      << bad.out;

  // The text is stored as FF FE and then two bytes for each character, so the field name is not
  // found when the file is read as bytes. The error is the one for a missing user, and only the
  // reason line tells the two cases apart.
  write("Wide.P00", kvtest::in_utf16("User.......: x1\r\n"));
  const Outcome wide = run({"check", path("Wide.P00")});
  EXPECT_EQ(wide.code, kExitFailed);
  EXPECT_NE(wide.out.find("Error 1006: Username in Profile Wide.P00 is missing...\n"
                          "Reason: Wide.P00 is saved as UTF-16; save it as ANSI\n"),
            std::string::npos)
      << wide.out;

  // Quotes and backslashes in a value come back with a backslash in front and the tab as \x09, so
  // the end of the value and control characters stay visible. The exit code is not looked at, as
  // this profile has no user either.
  write("Odd.P00", "Hostname...: a \"b\"\t\\\n");
  const Outcome odd = run({"check", path("Odd.P00")});
  EXPECT_NE(odd.out.find("Hostname...: \"a \\\"b\\\"\\x09\\\\\"\n"), std::string::npos)
      << odd.out;

  const Outcome missing = run({"check", path("None.P00")});
  EXPECT_EQ(missing.code, kExitFailed);
  // A file that cannot be opened is reported on standard error, while verdicts on a file that was
  // read go to standard output.
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);

#ifndef _WIN32
  // What the sensor would not read, the tool does not read either, nor wait for.
  ASSERT_TRUE(kolvameno::testing::make_fifo(path("Fifo.P00")));
  // The call fills this from another thread. Reading it afterwards is in order because the helper
  // waits for that thread on both of its paths before it returns.
  Outcome fifo{};
  // Opening a FIFO to read normally blocks until someone opens it to write, so the tool has to
  // find out the kind of file before it opens it that way.
  kolvameno::testing::expect_returns_promptly(path("Fifo.P00"),
                                              [&] { fifo = run({"check", path("Fifo.P00")}); });
  EXPECT_EQ(fifo.code, kExitFailed);
  EXPECT_NE(fifo.err.find("cannot open " + path("Fifo.P00") + ": it is not a regular file"),
            std::string::npos)
      << fifo.err;
#endif
}

TEST_F(ProfileTool, ScramblePrintsTheStoredForm) {
  const Outcome o = run({"scramble"}, {kPassword});
  ASSERT_EQ(o.code, kExitOk) << o.err;
  // The stored form has a fixed length; the one character more is the line end.
  ASSERT_EQ(o.out.size(), kStoredPasswordLength + 1);
  EXPECT_EQ(o.out.back(), '\n');
  // The result is checked by turning it back into the password, so the test depends on no
  // particular scrambled text.
  EXPECT_EQ(descramble_password(o.out.substr(0, kStoredPasswordLength), built_in_password_key())
                .password,
            kPassword);
  // One character is below the minimum of 2, the same limit that new applies.
  EXPECT_EQ(run({"scramble"}, {"x"}).code, kExitFailed);
}

TEST_F(ProfileTool, TheSettingsFileGivesTheKey) {
  PasswordKey site = built_in_password_key();
  // XOR with a value other than zero changes every byte it touches, so this key differs from the
  // built-in one from index 13 on and is equal to it before that.
  for (std::size_t i = 13; i < site.size(); ++i) site[i] ^= 0x33;
  std::string hex;
  for (std::uint8_t b : site) {
    static const char kHex[] = "0123456789ABCDEF";
    // The high half of the byte comes first: 0x4B gives 4 and then B.
    hex += kHex[b >> 4];
    hex += kHex[b & 0x0F];
  }
  write("site.cfg", "PasswordKey=" + hex + "\n");
  // Here --config follows the command, while run puts it in front; the tool takes it in both
  // places.
  const Outcome o = run({"scramble", "--config", path("site.cfg")}, {kPassword}, false, false);
  ASSERT_EQ(o.code, kExitOk) << o.err;
  EXPECT_EQ(descramble_password(o.out.substr(0, kStoredPasswordLength), site).password, kPassword);

  // A key that cannot carry the password at any offset.
  std::string line_feed_key;  // 'A' ^ 0x4B is LF at every place
  // The loop makes 32 equal bytes. 0x41 ('A') XOR 0x4B is 0x0A, a line feed, wherever in the key
  // the letter falls, and a stored password cannot hold one as it has to fit on a single line.
  for (int i = 0; i < 32; ++i) line_feed_key += "4B";
  write("lf.cfg", "PasswordKey=" + line_feed_key + "\n");
  const Outcome refused = run({"scramble", "--config", path("lf.cfg")}, {"xAx"}, false, false);
  EXPECT_EQ(refused.code, kExitFailed);
  EXPECT_NE(refused.err.find("cannot carry"), std::string::npos);

  write("bad.cfg", "Colour=red\n");
  const Outcome bad = run({"check", "x", "--config", path("bad.cfg")}, {}, false, false);
  EXPECT_EQ(bad.code, kExitFailed);
  // The comparison is exact, so the error in the settings is the only thing reported and nothing
  // is said about the profile x.
  EXPECT_EQ(bad.err, "kolvameno-profile: Error 1092: Unknown Setting Colour at Line 1 in "
                     "Settings-File " + path("bad.cfg") + " found...\n");

  // A profile written under the site key does not descramble with another: check says which
  // key it tried.
  const auto site_profile = [&] {
    auto a = new_arguments(path("Site.P00"));
    a.insert(a.begin(), {"--config", path("site.cfg")});
    return a;
  }();
  ASSERT_EQ(run(site_profile, {kPassword}, false, false).code, kExitOk);
  // This run names the empty settings file, so the built-in key is tried on a profile that was
  // written under the site key.
  const Outcome builtin = run({"check", path("Site.P00")});
  EXPECT_EQ(builtin.code, kExitFailed);
  // The search begins after the error's number and first words, so it accepts whichever password
  // error the wrong key leads to.
  EXPECT_NE(builtin.out.find(" in Profile Site.P00 found...\nReason: Password...: "),
            std::string::npos)
      << builtin.out;
  EXPECT_NE(builtin.out.find(")\nHint: the password does not descramble with the built-in key. "
                             "A profile written under another PasswordKey reads so"),
            std::string::npos)
      << builtin.out;
  PasswordKey other = site;
  // One changed bit in each of the first four bytes gives a third key, different from the site key
  // and from the built-in one.
  for (std::size_t i = 0; i < 4; ++i) other[i] ^= 0x01;
  std::string other_hex;
  for (std::uint8_t b : other) {
    static const char kHex[] = "0123456789ABCDEF";
    other_hex += kHex[b >> 4];
    other_hex += kHex[b & 0x0F];
  }
  write("other.cfg", "PasswordKey=" + other_hex + "\n");
  const Outcome with_other =
      run({"check", path("Site.P00"), "--config", path("other.cfg")}, {}, false, false);
  EXPECT_EQ(with_other.code, kExitFailed);
  // With a key from a settings file, the hint has to name that file instead of the built-in key.
  EXPECT_NE(with_other.out.find("Hint: the password does not descramble with the PasswordKey of " +
                                path("other.cfg") + "."),
            std::string::npos)
      << with_other.out;
  // The same file passes under the key it was written with, so the two failures above come from
  // the key and not from the profile.
  EXPECT_EQ(run({"check", path("Site.P00"), "--config", path("site.cfg")}, {}, false, false).code,
            kExitOk);

  // A settings file that is named but does not exist is an error; the tool must not go on with the
  // built-in key instead.
  const Outcome absent = run({"scramble", "--config", path("none.cfg")}, {kPassword}, false, false);
  EXPECT_EQ(absent.code, kExitFailed);
  EXPECT_NE(absent.err.find("cannot read the settings file"), std::string::npos);
}

}  // namespace
}  // namespace kolvameno::tool
