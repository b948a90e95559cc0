// What the library reads: its settings file, connect strings, SapRfc.ini, gateway services.
#include <gtest/gtest.h>

#include "rfclib/core/connect_string.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/core/saprfc_ini.h"
#include "rfclib/simulator/routing.h"
#include "sapsim/large_calls.h"

namespace {

// sapsim, which does not stand on the library, lets a large call wait for its turn as long as
// the library's longest call timeout lets a client wait for an answer.
static_assert(sapsim::kTurnWaitLimitMs == rfc32::kMaxCallTimeoutMs);

// Serves every case struct that has a name member. gtest wants these names unique within a suite
// and made of letters, digits and underscores.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// One settings text and what must come of it. In a refused row call_ms is not looked at and stands
// at 0; in an accepted row error is not looked at.
struct SettingsCase {
  const char* name;
  const char* text;
  int connect_ms;  // -1: refused
  int call_ms;
  // As parse_settings words it, with the line but without the file's name, which
  // settings_from_file puts in front.
  const char* error;
};

class Settings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, AreReadOrRefusedWithTheLine) {
  const SettingsCase& c = GetParam();
  std::string error;
  const auto settings = rfc32::parse_settings(c.text, error);
  if (c.connect_ms < 0) {
    EXPECT_FALSE(settings);
    EXPECT_EQ(error, c.error);
    // A refused text yields no settings, so there is nothing further to compare.
    return;
  }
  // ASSERT rather than EXPECT: the lines below dereference the result, which must not happen when
  // it is empty.
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->timeouts.connect_ms, c.connect_ms);
  EXPECT_EQ(settings->timeouts.call_ms, c.call_ms);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Settings,
    ::testing::Values(
        SettingsCase{"Empty", "", 5000, 15000, ""},
        SettingsCase{"CommentsBlanksAndCrLf",
                     "; tuned\r\nConnectTimeoutMs = 2000\r\n\r\nCallTimeoutMs=9000\r\n", 2000,
                     9000, ""},
        SettingsCase{"Smallest", "CallTimeoutMs=1", 5000, 1, ""},
        // The largest values: one check waits 10 + 3 * 15 = 55 s at the most.
        SettingsCase{"Largest", "ConnectTimeoutMs=10000\nCallTimeoutMs=15000", 10000, 15000, ""},
        SettingsCase{"Zero", "CallTimeoutMs=0", -1, 0, "line 1: CallTimeoutMs must be 1 to 15000 ms"},
        SettingsCase{"ConnectPastItsLargest", "# x\nConnectTimeoutMs=10001", -1, 0,
                     "line 2: ConnectTimeoutMs must be 1 to 10000 ms"},
        SettingsCase{"CallPastItsLargest", "CallTimeoutMs=15001", -1, 0,
                     "line 1: CallTimeoutMs must be 1 to 15000 ms"},
        SettingsCase{"NotANumber", "CallTimeoutMs=5s", -1, 0,
                     "line 1: CallTimeoutMs must be 1 to 15000 ms"},
        SettingsCase{"UnknownKey", "Timeout=5", -1, 0, "line 1: unknown key Timeout"},
        SettingsCase{"UnknownKeyShownVisibly", "Time\x1bout=5", -1, 0,
                     "line 1: unknown key Time\\x1Bout"},
        SettingsCase{"NoValue", "CallTimeoutMs", -1, 0, "line 1: not Key=Value"},
        SettingsCase{"GivenTwice", "CallTimeoutMs=5\nCallTimeoutMs=6", -1, 0,
                     "line 2: CallTimeoutMs given twice"},
        SettingsCase{"KeysInAnyCase", "connecttimeoutms=2000\nCALLTIMEOUTMS=9000", 2000, 9000,
                     ""},
        SettingsCase{"BoundNamedAsTheKeyIsSpelt", "calltimeoutms=15001", -1, 0,
                     "line 1: CallTimeoutMs must be 1 to 15000 ms"}),
    case_name<SettingsCase>);

// The file as the platform layer found it: read whole, or refused with a reason that the
// last error then carries.
TEST(SettingsFile, IsReadWholeOrRefusedWithItsReason) {
  using kolvameno::platform::FileRefusal;
  using kolvameno::platform::InstallationFile;
  // Shared by all the steps below, so each refusal must replace the text of the one before and not
  // add to it.
  std::string error;
  // A default-constructed InstallationFile means that there is no such file. That is no error: the
  // defaults apply.
  const auto absent = rfc32::settings_from_file(InstallationFile{}, error);
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->timeouts.call_ms, 15000);

  // In order: whether the file is there, its text if it could be read, the kind of refusal and the
  // reason in words.
  InstallationFile whole{true, "CallTimeoutMs=15000\n", FileRefusal::None, ""};
  const auto read = rfc32::settings_from_file(whole, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->timeouts.call_ms, 15000);

  // The reason is worded to follow the file's name: "Rfc32.cfg" and "is larger than 65536 bytes"
  // make one sentence. A file that is there but unreadable must never fall back to the defaults as
  // an absent one does.
  InstallationFile too_large{true, std::nullopt, FileRefusal::TooLarge,
                             "is larger than 65536 bytes"};
  EXPECT_FALSE(rfc32::settings_from_file(too_large, error));
  EXPECT_EQ(error, "Rfc32.cfg is larger than 65536 bytes");

  InstallationFile directory{true, std::nullopt, FileRefusal::NotRegular, "is not a regular file"};
  EXPECT_FALSE(rfc32::settings_from_file(directory, error));
  EXPECT_EQ(error, "Rfc32.cfg is not a regular file");

  // Not looked for at all: no silent defaults either.
  InstallationFile unknown{true, std::nullopt, FileRefusal::Unreadable,
                           "cannot be found (the program's directory is unknown)"};
  EXPECT_FALSE(rfc32::settings_from_file(unknown, error));
  EXPECT_EQ(error, "Rfc32.cfg cannot be found (the program's directory is unknown)");

  // Here the file could be read and its text is at fault. The parser's message, line included,
  // gets the same file name in front.
  InstallationFile bad{true, "CallTimeoutMs=soon\n", FileRefusal::None, ""};
  EXPECT_FALSE(rfc32::settings_from_file(bad, error));
  EXPECT_EQ(error, "Rfc32.cfg line 1: CallTimeoutMs must be 1 to 15000 ms");

  // As Notepad saves "Unicode": refused whole, with what to do, not read as odd keys.
  InstallationFile utf16{true, std::string("\xFF\xFE" "C\0a\0l\0l\0", 10), FileRefusal::None,
                         ""};
  // The length of 10 is given because the text holds null bytes, at which a plain C string would
  // end: 2 bytes of byte-order mark and 4 letters of 2 bytes. The literal is split after \xFE
  // since the C that follows would be read as a further hex digit.
  EXPECT_FALSE(rfc32::settings_from_file(utf16, error));
  EXPECT_EQ(error, "Rfc32.cfg is saved as UTF-16; save it as ANSI");
}

// One settings text and the backend it selects. In a row with an error, backend and library are
// fillers that are not compared.
struct BackendCase {
  const char* text;
  rfc32::BackendKind backend;
  const char* library;
  const char* error;  // "" when the text is valid
};

class BackendSettings : public ::testing::TestWithParam<BackendCase> {};

TEST_P(BackendSettings, ChooseTheBackendAndTheLibraryOfTheSdk) {
  const BackendCase& c = GetParam();
  std::string error;
  const auto settings = rfc32::parse_settings(c.text, error);
  // The error column decides which half of the test applies to the row.
  if (*c.error != '\0') {
    EXPECT_FALSE(settings);
    EXPECT_EQ(error, c.error);
    return;
  }
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->backend, c.backend);
  EXPECT_EQ(settings->nwrfc_library, c.library);
}

// No name function is passed, so gtest numbers these cases from 0, and a row put in the middle
// renumbers those after it. The backend's name is read in any letter case, like the keys, and a
// library path keeps its blanks. "Given twice" compares keys without regard to case but quotes the
// second as written, BACKEND. The byte-order mark is a literal of its own because the B of Backend
// would otherwise extend its last hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackendSettings,
    ::testing::Values(
        BackendCase{"", rfc32::BackendKind::Simulator, "", ""},
        BackendCase{"Backend = nwrfc\r\n", rfc32::BackendKind::NwRfc, "", ""},
        BackendCase{"Backend=NwRfc\nNwRfcLibrary=C:\\SAP RFC\\sapnwrfc.dll\n",
                    rfc32::BackendKind::NwRfc, "C:\\SAP RFC\\sapnwrfc.dll", ""},
        BackendCase{"Backend=Simulator\nCallTimeoutMs=300", rfc32::BackendKind::Simulator, "", ""},
        BackendCase{"Backend=librfc32", rfc32::BackendKind::Simulator, "",
                    "line 1: Backend must be Simulator or NwRfc"},
        BackendCase{"NwRfcLibrary=", rfc32::BackendKind::Simulator, "",
                    "line 1: NwRfcLibrary names no library"},
        BackendCase{"Backend=NwRfc\nBackend=Simulator", rfc32::BackendKind::Simulator, "",
                    "line 2: Backend given twice"},
        // Keys in any letter case, as Kolvameno.cfg's; a UTF-8 byte-order mark is skipped.
        BackendCase{"backend=NwRfc\nNWRFCLIBRARY=x.dll", rfc32::BackendKind::NwRfc, "x.dll", ""},
        BackendCase{"\xEF\xBB\xBF" "Backend=NwRfc\r\n", rfc32::BackendKind::NwRfc, "", ""},
        BackendCase{"Backend=NwRfc\nBACKEND=Simulator", rfc32::BackendKind::Simulator, "",
                    "line 2: BACKEND given twice"}));

// A connect string and the five values that must be cut from it.
struct ConnectCase {
  const char* name;
  const char* text;
  const char* client;
  const char* user;
  const char* password;
  const char* language;
  const char* destination;
};

class ConnectString : public ::testing::TestWithParam<ConnectCase> {};

// The frame is CLIENT=, USER=, PASSWD=, LANG=, DEST= in this order. The password is the value that
// may hold the look of another key, so it reaches from the first PASSWD= to the last LANG= before
// the last DEST=.
TEST_P(ConnectString, FieldsAreCutByTheFrameAndValuesKeptWhole) {
  const ConnectCase& c = GetParam();
  const auto fields = rfc32::parse_connect_string(c.text);
  ASSERT_TRUE(fields) << fields.error().message;
  EXPECT_EQ(fields->client, c.client);
  EXPECT_EQ(fields->user, c.user);
  EXPECT_EQ(fields->password, c.password);
  EXPECT_EQ(fields->language, c.language);
  EXPECT_EQ(fields->destination, c.destination);
}

// Traced for "PASSWD=ab LANG=Xy LANG=D DEST=PRD": the last LANG= gives D, and all before it back
// to PASSWD= is the password "ab LANG=Xy". A key needs a blank in front to count, so
// "USER=xUSER=y" is the user xUSER=y. In EveryKeyInsideThePassword two blanks stand before LANG=D:
// one belongs to the key, the other ends the password.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectString,
    ::testing::Values(
        ConnectCase{"AsTheSensorBuildsIt", "CLIENT=100 USER=MONITOR PASSWD=Secret-1 LANG=D DEST=PRD",
                    "100", "MONITOR", "Secret-1", "D", "PRD"},
        ConnectCase{"BlankInsideAValue",
                    "CLIENT=100 USER=MONITOR PASSWD=two words LANG=D DEST=PRD", "100", "MONITOR",
                    "two words", "D", "PRD"},
        ConnectCase{"EqualsSignInsideAValue", "CLIENT=100 USER=M PASSWD=a=b LANG=D DEST=PRD",
                    "100", "M", "a=b", "D", "PRD"},
        ConnectCase{"KeysInSmallLetters", "client=001 user=x passwd= lang=E dest=QAS", "001", "x",
                    "", "E", "QAS"},
        // Whatever a password holds stays in it: no key inside it starts a field.
        ConnectCase{"UserKeyInsideThePassword",
                    "CLIENT=100 USER=MONITOR PASSWD=p USER=ROOT LANG=D DEST=PRD", "100",
                    "MONITOR", "p USER=ROOT", "D", "PRD"},
        ConnectCase{"LanguageKeyInsideThePassword",
                    "CLIENT=100 USER=MONITOR PASSWD=ab LANG=Xy LANG=D DEST=PRD", "100",
                    "MONITOR", "ab LANG=Xy", "D", "PRD"},
        ConnectCase{"DestinationKeyInsideThePassword",
                    "CLIENT=100 USER=MONITOR PASSWD=a DEST=QQQ LANG=D DEST=PRD", "100",
                    "MONITOR", "a DEST=QQQ", "D", "PRD"},
        ConnectCase{"EveryKeyInsideThePassword",
                    "CLIENT=100 USER=M PASSWD= CLIENT=9 user=R PASSWD=x lang=E dest=Q  LANG=D "
                    "DEST=PRD",
                    "100", "M", " CLIENT=9 user=R PASSWD=x lang=E dest=Q ", "D", "PRD"},
        ConnectCase{"KeysWithoutTheirBlankInsideValues",
                    "CLIENT=100 USER=xUSER=y PASSWD=PASSWD=LANG=DEST= LANG=D DEST=PRD", "100",
                    "xUSER=y", "PASSWD=LANG=DEST=", "D", "PRD"},
        ConnectCase{"EmptyValuesButTheDestination", "CLIENT= USER= PASSWD= LANG= DEST=P", "",
                    "", "", "", "P"}),
    case_name<ConnectCase>);

// A string that must be refused, with the exact message expected.
struct RefusedConnectCase {
  const char* name;
  const char* text;
  const char* message;
};

class RefusedConnectString : public ::testing::TestWithParam<RefusedConnectCase> {};

// A string out of the frame is refused, and the refusal never repeats it: it holds the
// password.
TEST_P(RefusedConnectString, SaysWhatIsAmissWithoutRepeatingTheString) {
  const RefusedConnectCase& c = GetParam();
  const auto fields = rfc32::parse_connect_string(c.text);
  ASSERT_FALSE(fields);
  EXPECT_EQ(fields.error().message, c.message);
  EXPECT_EQ(fields.error().status, "INVALID CONNECT STRING");
  // Rows with a password use Secret for it, so one search covers them all. A new row needs the
  // same word, or this check proves nothing for it.
  for (const auto* text : {&fields.error().message, &fields.error().internal_status})
    EXPECT_EQ(text->find("Secret"), std::string::npos) << *text;
}

// A key counts as missing when it is not in its place, even if it stands elsewhere: a USER= after
// DEST= is reported as no USER=, and a LANG= before PASSWD= as no LANG=. Where several are
// missing, the first in the frame's order is named: UserAfterTheDestination has no LANG= either,
// yet the message is about USER=.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedConnectString,
    ::testing::Values(
        RefusedConnectCase{"Empty", "", "the connect string does not begin with CLIENT="},
        RefusedConnectCase{"TextBeforeTheClient", " CLIENT=1 USER=u PASSWD=Secret LANG=D DEST=P",
                           "the connect string does not begin with CLIENT="},
        RefusedConnectCase{"NoDestination", "CLIENT=1 USER=u PASSWD=Secret LANG=D",
                           "the connect string names no destination (DEST=)"},
        RefusedConnectCase{"AnEmptyDestination", "CLIENT=1 USER=u PASSWD=Secret LANG=D DEST=",
                           "the connect string names no destination (DEST=)"},
        RefusedConnectCase{"NoUser", "CLIENT=1 PASSWD=Secret LANG=D DEST=P",
                           "the connect string has no USER= between CLIENT= and DEST="},
        RefusedConnectCase{"UserAfterTheDestination", "CLIENT=1 DEST=P USER=u PASSWD=Secret",
                           "the connect string has no USER= between CLIENT= and DEST="},
        RefusedConnectCase{"NoPassword", "CLIENT=1 USER=u LANG=D DEST=P",
                           "the connect string has no PASSWD= between USER= and DEST="},
        RefusedConnectCase{"NoLanguage", "CLIENT=1 USER=u PASSWD=Secret DEST=P",
                           "the connect string has no LANG= between PASSWD= and DEST="},
        RefusedConnectCase{"LanguageBeforeThePassword",
                           "CLIENT=1 USER=u LANG=D PASSWD=Secret DEST=P",
                           "the connect string has no LANG= between PASSWD= and DEST="}),
    case_name<RefusedConnectCase>);

TEST(SapRfcIni, TheEntryOfTheDestinationEndsAtTheNextDest) {
  // The wanted entry stands between two others, with its DEST line indented, in small letters and
  // with blanks around the equals sign. Type and RFC_TRACE are lines the lookup has to pass over.
  const char* ini =
      "DEST=QAS\nASHOST=qas\nSYSNR=01\n"
      "* comment\n  dest = prd \nType=A\nASHOST=prd-host\nSYSNR=02\nRFC_TRACE=0\n"
      "DEST=DEV\nASHOST=dev\nGWHOST=gw\n";
  const auto entry = rfc32::find_destination(ini, "PRD");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->ashost, "prd-host");
  EXPECT_EQ(entry->sysnr, "02");
  // The GWHOST=gw belongs to DEV, the entry after it, and must not spill over into this one.
  EXPECT_EQ(entry->gwhost, "");
  EXPECT_FALSE(rfc32::find_destination(ini, "TST"));
}

// The host and gateway data of an open and the server address that must follow from them.
struct RouteCase {
  const char* name;
  const char* host;
  int sysnr;
  const char* gwhost;
  const char* gwservice;
  const char* route;  // "host:port", or the error
};

class Routing : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routing, GatewayWhenBothAreGivenOtherwiseHostAndSystemNumber) {
  const RouteCase& c = GetParam();
  std::string error;
  const auto route = rfc32::simulator::server_route(c.host, c.sysnr, c.gwhost, c.gwservice, error);
  // Both arms give a string, so one column serves for routes and for refusals: "gw:3307" or the
  // error's text.
  EXPECT_EQ(route ? route->host + ":" + std::to_string(route->port) : error, c.route);
}

// The port is 3300 plus the system number or the gateway's two digits: 42 gives 3342 and sapgw07
// gives 3307. A gateway service may also be a plain port, as 3901. With one half of the gateway
// missing, the other is ignored and system number 5 leads to sap1:3305. A gateway given in full
// but with a bad service is an error, not a reason to fall back to the host.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routing,
    ::testing::Values(
        RouteCase{"SystemNumberZero", "sap1", 0, "", "", "sap1:3300"},
        RouteCase{"SystemNumber42", "sap1", 42, "", "", "sap1:3342"},
        RouteCase{"GatewayService", "sap1", 0, "gw", "sapgw07", "gw:3307"},
        RouteCase{"GatewayServiceInCapitals", "sap1", 0, "gw", "SAPGW99", "gw:3399"},
        RouteCase{"GatewayPort", "sap1", 0, "gw", "3901", "gw:3901"},
        RouteCase{"GatewayHostAlone", "sap1", 5, "gw", "", "sap1:3305"},
        RouteCase{"GatewayServiceAlone", "sap1", 5, "", "3901", "sap1:3305"},
        RouteCase{"SystemNumber100", "sap1", 100, "", "", "system number 100 is not 00 to 99"},
        RouteCase{"NoHost", "", 0, "", "", "no host name and no gateway given"},
        RouteCase{"ServiceOfOneDigit", "sap1", 0, "gw", "sapgw7",
                  "gateway service sapgw7 is neither a port nor sapgwNN"},
        RouteCase{"PortBeyond65535", "sap1", 0, "gw", "70000",
                  "gateway service 70000 is neither a port nor sapgwNN"},
        RouteCase{"PortZero", "sap1", 0, "gw", "0",
                  "gateway service 0 is neither a port nor sapgwNN"}),
    case_name<RouteCase>);

}  // namespace
