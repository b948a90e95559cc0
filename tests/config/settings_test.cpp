/*
 * Checks how the settings text is turned into a Settings value, which message each kind of fault
 * gives, and how the result reaches the platform. Most tests parse text held in memory; the last
 * two work with apply_drive_directories and load_settings, which change the platform's drive
 * mapping. That mapping is shared by the whole process, so a test that sets a drive must see it
 * cleared again. Drive results depend on platform::maps_windows_paths() and are checked only where
 * it holds.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "config/password.h"
#include "base/platform/files.h"
#include "support/windows_saved.h"

namespace kolvameno {
namespace {

// Leaves out the file name, so the messages in these tests carry the default one, Kolvameno.cfg.
MaybeFailure parse(const std::string& text, Settings& out) { return parse_settings(text, out); }

// 64 hex digits for 32 bytes, in capitals and small letters and with no zero byte. The fault cases
// below are made from it by dropping or replacing digits.
const std::string kKeyHex = "0102030405060708090A0B0C0D0E0F10111213141516171819a1b2c3d4e5f6ff";

TEST(Settings, DefaultsWithoutAnyLine) {
  Settings out;
  // Set to something other than the default, so the test shows that a parse starts from the
  // defaults and does not keep what the caller had.
  out.output_mode = OutputMode::Ferrask;
  ASSERT_FALSE(parse("; comment\n\n   \n# another\r\n", out));
  EXPECT_EQ(out.output_mode, OutputMode::ExeXml);
  EXPECT_EQ(out.password_key, built_in_password_key());
  // Drives are indexed by letter, counted from A as 0: entry 2 is C, entry 3 is D. An empty string
  // means that the drive has no directory.
  EXPECT_EQ(out.drives[2], "/");
  EXPECT_EQ(out.drives[3], "");
}

TEST(Settings, EveryKey) {
  Settings out;
  // The text begins with a UTF-8 byte-order mark, which must not become part of the first key.
  // Blanks around keys and values are dropped, but the one inside "/srv/drive d" is kept.
  ASSERT_FALSE(parse("\xEF\xBB\xBFOutputMode = Dunmoric\r\nPasswordKey=" + kKeyHex +
                         "\r\n  Drive.d=/srv/drive d  \nDrive.C=/srv/c\n",
                     out));
  EXPECT_EQ(out.output_mode, OutputMode::Dunmoric);
  EXPECT_EQ(out.password_key[0], 0x01);
  EXPECT_EQ(out.password_key[25], 0xA1);
  EXPECT_EQ(out.password_key[31], 0xFF);
  if (platform::maps_windows_paths()) {
    EXPECT_EQ(out.drives[3], "/srv/drive d");
    EXPECT_EQ(out.drives[2], "/srv/c");
  }
}

TEST(Settings, EachOutputModeByItsName) {
  const std::pair<const char*, OutputMode> modes[] = {
      {"EXEXML", OutputMode::ExeXml},     {"Mirvale", OutputMode::Mirvale},
      {"Dunmoric", OutputMode::Dunmoric}, {"Ferrask", OutputMode::Ferrask},
      {"Lobrine", OutputMode::Lobrine},
  };
  for (const auto& [name, mode] : modes) {
    Settings out;
    ASSERT_FALSE(parse(std::string("OutputMode=") + name + "\n", out)) << name;
    EXPECT_EQ(out.output_mode, mode) << name;
  }
}

TEST(Settings, EveryFaultHasItsMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"OutputMode\n", "Error 1091: Invalid Line 1 in Settings-File Kolvameno.cfg found..."},
      {"\n=EXEXML\n", "Error 1091: Invalid Line 2 in Settings-File Kolvameno.cfg found..."},
      {"Output Mode=EXEXML\n",
       "Error 1092: Unknown Setting Output Mode at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"Drive.CD=/x\n",
       "Error 1092: Unknown Setting Drive.CD at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"OutputMode=EXEXML\r\n; x\r\nOutputMode=EXEXML\r\n",
       "Error 1093: Setting OutputMode given twice at Line 3 in Settings-File Kolvameno.cfg..."},
      {"outputmode=EXEXML\nOUTPUTMODE=Ferrask\n",
       "Error 1093: Setting OUTPUTMODE given twice at Line 2 in Settings-File Kolvameno.cfg..."},
      {"OutputMode=exe xml\n",
       "Error 1094: Invalid OutputMode exe xml at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"Strict=on\n",
       "Error 1097: Invalid Strict on at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"Strict=\n",
       "Error 1097: Invalid Strict  at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"OutputMode=\n",
       "Error 1094: Invalid OutputMode  at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"PasswordKey=" + kKeyHex.substr(2) + "\n",
       "Error 1095: Invalid PasswordKey at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"PasswordKey=" + kKeyHex.substr(0, 62) + "0g\n",
       "Error 1095: Invalid PasswordKey at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"PasswordKey=" + kKeyHex.substr(0, 62) + "00\n",  // a zero byte
       "Error 1095: Invalid PasswordKey at Line 1 in Settings-File Kolvameno.cfg found..."},
      // What a message quotes of a bad file shows its bad bytes visibly, never as they are:
      // a NUL, an escape, a lone CR, bytes of another code page, and the backslash itself.
      {std::string("Out\0put=EXEXML\n", 15),
       "Error 1092: Unknown Setting Out\\x00put at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"OutputMode=\x1b[2JEXEXML\n",
       "Error 1094: Invalid OutputMode \\x1B[2JEXEXML at Line 1 in Settings-File Kolvameno.cfg "
       "found..."},
      {"OutputMode=EX\rEXML\n",
       "Error 1094: Invalid OutputMode EX\\x0DEXML at Line 1 in Settings-File Kolvameno.cfg "
       "found..."},
      {"Ausgabe\xe4=1\nC:\\x=1\n",
       "Error 1092: Unknown Setting Ausgabe\\xE4 at Line 1 in Settings-File Kolvameno.cfg found..."},
      {"C:\\x=1\n",
       "Error 1092: Unknown Setting C:\\\\x at Line 1 in Settings-File Kolvameno.cfg found..."},
  };
  for (const auto& [text, message] : cases) {
    Settings out;
    // A value that is neither the default nor named in a case, so both a reset to the defaults and
    // a partial result would be noticed.
    out.output_mode = OutputMode::Lobrine;
    const MaybeFailure failure = parse(text, out);
    ASSERT_TRUE(failure) << text;
    EXPECT_EQ(failure->message, message) << text;
    // A wrong line is a fault in the contents; the flag is kept for a file that cannot be read at
    // all.
    EXPECT_FALSE(failure->unreadable_file) << text;
    EXPECT_EQ(out.output_mode, OutputMode::Lobrine) << "a failed parse changes nothing";
  }
}

// Saved as UTF-16 ("Unicode" to Notepad), the file cannot be read at all: it is refused as a
// whole, naming the file, and asks for no strict mode whatever it holds.
TEST(Settings, AFileSavedAsUtf16IsRefusedWithWhatToDo) {
  for (const std::string& text : {kvtest::in_utf16("OutputMode=Ferrask\r\nStrict=Yes\r\n"),
                                   kvtest::in_utf16("Strict=Yes\r\n", kvtest::Utf16::BigEndian),
                                   kvtest::in_utf16("Strict=Yes\r\n",
                                                    kvtest::Utf16::LittleEndianWithoutMark)}) {
    Settings out;
    out.output_mode = OutputMode::Lobrine;
    const MaybeFailure failure = parse_settings(text, out, "C:\\Site\\site.cfg");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Error 1090: Settings-File C:\\Site\\site.cfg cannot be read...");
    EXPECT_EQ(failure->reason, "C:\\Site\\site.cfg is saved as UTF-16; save it as ANSI");
    EXPECT_TRUE(failure->unreadable_file);
    EXPECT_EQ(out.output_mode, OutputMode::Lobrine);
    // asks_for_strict looks at the text on its own, apart from parse_settings, and so has to
    // recognise UTF-16 itself.
    EXPECT_FALSE(asks_for_strict(text));
  }
}

// Every file accepted before reads the same; keys, output modes and Yes/No also read in any
// other letter case.
TEST(Settings, KeysAndWordsInAnyLetterCase) {
  Settings out;
  ASSERT_FALSE(parse("outputmode=mirvale\nPASSWORDKEY=" + kKeyHex + "\nsTrIcT=yes\ndrive.d=/d\n",
                     out));
  EXPECT_EQ(out.output_mode, OutputMode::Mirvale);
  EXPECT_EQ(out.password_key[0], 0x01);
  EXPECT_TRUE(out.strict);
  if (platform::maps_windows_paths()) {
    EXPECT_EQ(out.drives[3], "/d");
  }
  // The same Settings is parsed into again: strict was Yes from the first text and must now follow
  // the second.
  ASSERT_FALSE(parse("OutputMode=FERRASK\nStrict=NO\n", out));
  EXPECT_EQ(out.output_mode, OutputMode::Ferrask);
  EXPECT_FALSE(out.strict);
  Settings defaults;
  ASSERT_FALSE(parse("", defaults));
  EXPECT_FALSE(defaults.strict);
}

// The profile tool reads a settings file of the administrator's choice: its messages name it.
TEST(Settings, MessagesNameTheFileRead) {
  Settings out;
  const MaybeFailure failure = parse_settings("\nColour=red\n", out, "C:\\Site\\site.cfg");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "Error 1092: Unknown Setting Colour at Line 2 in Settings-File C:\\Site\\site.cfg "
            "found...");
}

// The error document of a wrong file is written in the strict mode the file asks for.
TEST(Settings, StrictIsSeenInAFileWithAWrongLine) {
  // The unknown key on the first line would make a parse fail, yet the search goes on to the
  // Strict line behind it.
  EXPECT_TRUE(asks_for_strict("Colour=red\r\n strict = Yes \r\n"));
  EXPECT_FALSE(asks_for_strict("Colour=red\nStrict=No\n"));
  // A commented line does not count, and a value other than Yes is taken as not asking for strict
  // mode.
  EXPECT_FALSE(asks_for_strict("; Strict=Yes\nStrict=perhaps\n"));
  EXPECT_FALSE(asks_for_strict(""));
}

TEST(Settings, RepeatedDriveInEitherCase) {
  Settings out;
  // Both spellings mean the same drive, so the second is a repeat; the message shows it as written
  // there. No platform check is needed, since a repeat is refused even where drives are ignored.
  const MaybeFailure failure = parse("Drive.d=/a\nDrive.D=/b\n", out);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "Error 1093: Setting Drive.D given twice at Line 2 in Settings-File Kolvameno.cfg...");
}

TEST(Settings, DriveDirectoryMustBeAbsoluteWherePathsAreMapped) {
  Settings out;
  const MaybeFailure failure = parse("Drive.D=relative\n", out);
  if (!platform::maps_windows_paths()) {
    EXPECT_FALSE(failure) << "accepted and ignored on Windows";
    return;
  }
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "Error 1096: Invalid Drive-Directory Drive.D at Line 1 in Settings-File "
            "Kolvameno.cfg found...");
  // An empty directory is refused as well, although an empty entry is what an unset drive has in
  // the defaults.
  ASSERT_TRUE(parse("Drive.E=\n", out));
}

TEST(Settings, KeyIsNeverInAMessage) {
  const std::string secret = kKeyHex.substr(0, 63);  // one digit short
  Settings out;
  const MaybeFailure failure = parse("PasswordKey=" + secret + "\n", out);
  ASSERT_TRUE(failure);
  // The first eight digits are enough to search for: a message that quoted the value from its
  // start would contain them.
  EXPECT_EQ(failure->message.find(secret.substr(0, 8)), std::string::npos);
}

TEST(Settings, TheDrivesAreHandedToThePlatform) {
  if (!platform::maps_windows_paths()) GTEST_SKIP() << "Windows paths are native here";
  Settings s;
  s.drives[3] = "/srv/drive_d";
  apply_drive_directories(s);
  EXPECT_EQ(platform::native_path("D:\\x"), "/srv/drive_d/x");
  // Applying the defaults takes drive D away again. It checks the removal and also keeps the
  // mapping from reaching tests that run later in the same process.
  apply_drive_directories(Settings{});
  EXPECT_EQ(platform::native_path("D:\\x"), std::nullopt);
}

TEST(Settings, LoadWithoutAFileGivesTheDefaults) {
  if (platform::maps_windows_paths()) {
    Settings s;
    // Maps D beforehand, so that the check at the end can tell whether load_settings replaced the
    // platform's drives or left them alone.
    s.drives[3] = "/srv/drive_d";
    apply_drive_directories(s);
  }
  // No Kolvameno.cfg lies beside the test programs.
  Settings loaded;
  loaded.output_mode = OutputMode::Ferrask;
  loaded.strict = true;
  // A missing settings file is no failure. Both fields set above must be back at their defaults,
  // so the result does not depend on what the caller passed in.
  EXPECT_FALSE(load_settings(loaded));
  EXPECT_EQ(loaded.output_mode, OutputMode::ExeXml);
  EXPECT_FALSE(loaded.strict);
  EXPECT_EQ(loaded.password_key, built_in_password_key());
  // The defaults' drives are the platform's too.
  if (platform::maps_windows_paths()) {
    EXPECT_EQ(platform::native_path("D:\\x"), std::nullopt);
  }
}

}  // namespace
}  // namespace kolvameno
