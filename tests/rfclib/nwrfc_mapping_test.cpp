// The NwRfc backend's mappings, without an SDK: requests to connection parameters, texts both
// ways, the SDK's answers to return codes and last errors, the names a function is looked up
// by, the releases it takes.
#include <gtest/gtest.h>

#include "rfc32.h"
#include "rfclib/nwrfc/connection_parameters.h"
#include "rfclib/nwrfc/sap_text.h"
#include "rfclib/nwrfc/sdk_errors.h"
#include "rfclib/nwrfc/sdk_library.h"

namespace {

using namespace rfc32;
using namespace rfc32::nwrfc;

// Keeps the order of the parameters and puts a blank after each, the last one included, so the
// expected texts end in a blank. Values are not quoted: "Secret 1" appears as it is.
std::string joined(const std::vector<NamedValue>& parameters) {
  std::string text;
  for (const NamedValue& parameter : parameters) text += parameter.name + "=" + parameter.value + " ";
  return text;
}

// Fills what both kinds of logon share and leaves host, gateway, message server and options to the
// test. The blank inside the password shows that it is passed on whole.
OpenRequest logon(LogonKind kind) {
  OpenRequest request;
  request.kind = kind;
  request.client = "100";
  request.user = "MONITOR";
  request.password = "Secret 1";
  request.language = "E";
  return request;
}

TEST(NwRfcParameters, ADirectLogonNamesHostTwoDigitSystemNumberAndTheLogon) {
  OpenRequest request = logon(LogonKind::ApplicationServer);
  request.host = "sap-prd";
  // One digit on purpose: it has to come out as SYSNR=07.
  request.sysnr = 7;
  std::string error;
  EXPECT_EQ(joined(*connection_parameters(request, error)),
            "ASHOST=sap-prd SYSNR=07 CLIENT=100 USER=MONITOR PASSWD=Secret 1 LANG=E ");
  // The record's gateway, when both its fields are given; its trace flag.
  request.gwhost = "gw";
  request.gwservice = "sapgw07";
  request.trace = 1;
  // An empty language leaves LANG out altogether instead of sending it without a value.
  request.language.clear();
  EXPECT_EQ(joined(*connection_parameters(request, error)),
            "ASHOST=sap-prd SYSNR=07 GWHOST=gw GWSERV=sapgw07 CLIENT=100 USER=MONITOR "
            "PASSWD=Secret 1 TRACE=1 ");
  // The server's own gateway is what SYSNR reaches: it is not named.
  for (const auto& [gwhost, gwservice] :
       {std::pair{"", "sapgw07"}, {"SAP-PRD", "sapGW07"}, {"sap-prd", "3307"}}) {
    // Three ways to mean no other gateway: no host at all, the server's own name in other case
    // with sapGW07, and its port 3307, which is 3300 plus system number 7. Both names are compared
    // without regard to case.
    request.gwhost = gwhost;
    request.gwservice = gwservice;
    EXPECT_EQ(joined(*connection_parameters(request, error)).find("GW"), std::string::npos)
        << gwhost << " " << gwservice;
  }
  // The same host but service 08 against system number 07: SYSNR would lead to port 3307, so this
  // gateway has to be named.
  request.gwhost = "sap-prd";
  request.gwservice = "sapgw08";
  EXPECT_NE(joined(*connection_parameters(request, error)).find("GWSERV=sapgw08"),
            std::string::npos);
}

TEST(NwRfcParameters, ALoadBalancedLogonNamesMessageServerSystemAndGroupThenTheEntrysOptions) {
  OpenRequest request = logon(LogonKind::LoadBalanced);
  request.mshost = "ms.example.com";
  request.system_id = "PRD";
  // The options follow the logon in the order given here.
  request.options = {{"SAPROUTER", "/H/router/S/3299/H/"}, {"SNC_MODE", "1"},
                     {"SNC_PARTNERNAME", "p:CN=PRD, O=Example"}, {"TRACE", "2"}};
  std::string error;
  // Neither MSSERV nor GROUP appears while the request leaves them empty.
  EXPECT_EQ(joined(*connection_parameters(request, error)),
            "MSHOST=ms.example.com SYSID=PRD CLIENT=100 USER=MONITOR PASSWD=Secret 1 LANG=E "
            "SAPROUTER=/H/router/S/3299/H/ SNC_MODE=1 SNC_PARTNERNAME=p:CN=PRD, O=Example "
            "TRACE=2 ");
  request.msserv = "3601";
  request.group = "SPACE";
  // The 51 characters end after the first letter of SPACE. That is enough to fix the order, with
  // MSSERV before SYSID and GROUP after it.
  EXPECT_EQ(joined(*connection_parameters(request, error)).substr(0, 51),
            "MSHOST=ms.example.com MSSERV=3601 SYSID=PRD GROUP=S");
}

struct PartnerCase {
  const char* name;
  LogonKind kind;
  const char* host;  // the server's, or the message server's
  // In a load-balanced case this field carries the logon group instead.
  const char* gwhost;
  const char* service;  // the gateway's, or the message server's
  const char* router;
  const char* partner;
};

class NwRfcPartner : public ::testing::TestWithParam<PartnerCase> {};

// The partner that messages name is the one the SDK is sent to.
TEST_P(NwRfcPartner, IsTheOneTheSdkIsToldToReach) {
  const PartnerCase& c = GetParam();
  OpenRequest request = logon(c.kind);
  // The two kinds read the same columns into different fields. The system number is fixed at 7,
  // which is why rows without another gateway expect port 3307.
  if (c.kind == LogonKind::LoadBalanced) {
    request.mshost = c.host;
    request.msserv = c.service;
    request.system_id = "PRD";
    request.group = c.gwhost;
  } else {
    request.host = c.host;
    request.sysnr = 7;
    request.gwhost = c.gwhost;
    request.gwservice = c.service;
  }
  if (*c.router != '\0') request.options = {{"SAPROUTER", c.router}};
  EXPECT_EQ(partner_of(request), c.partner);
}

// A service of the form sapgwNN turns into port 33NN, so sapgw12 gives 3312; a number is taken as
// it stands, and sapgwPRD stays a name. A message server without service or group falls back to
// sapms plus the system id and to PUBLIC. Of a route, the text shows the first hop's host and
// port, 3299 if none is given, and leaves out the value after /W/.
INSTANTIATE_TEST_SUITE_P(
    Cases, NwRfcPartner,
    ::testing::Values(
        PartnerCase{"SystemNumber", LogonKind::ApplicationServer, "sap-prd", "", "", "",
                    "sap-prd:3307"},
        PartnerCase{"OwnGateway", LogonKind::ApplicationServer, "sap-prd", "SAP-PRD", "sapgw07",
                    "", "sap-prd:3307"},
        PartnerCase{"GatewayService", LogonKind::ApplicationServer, "sap-prd", "gw", "sapgw12",
                    "", "gw:3312"},
        PartnerCase{"GatewayPort", LogonKind::ApplicationServer, "sap-prd", "127.0.0.1",
                    "40123", "", "127.0.0.1:40123"},
        PartnerCase{"GatewayServiceName", LogonKind::ApplicationServer, "sap-prd", "gw",
                    "sapgwPRD", "", "gw:sapgwPRD"},
        PartnerCase{"MessageServer", LogonKind::LoadBalanced, "ms", "SPACE", "3601", "",
                    "message server ms:3601 group SPACE"},
        PartnerCase{"MessageServerByService", LogonKind::LoadBalanced, "ms", "", "", "",
                    "message server ms:sapmsPRD group PUBLIC"},
        PartnerCase{"Router", LogonKind::ApplicationServer, "sap-prd", "", "",
                    "/H/router.example.com/S/3298/W/secret/H/sap-prd/",
                    "sap-prd:3307 via SAProuter router.example.com:3298"},
        PartnerCase{"RouterOnItsPort", LogonKind::ApplicationServer, "sap-prd", "", "",
                    "/H/router.example.com/H/",
                    "sap-prd:3307 via SAProuter router.example.com:3299"},
        PartnerCase{"RouterWithoutHop", LogonKind::ApplicationServer, "sap-prd", "", "", "/W/x",
                    "sap-prd:3307 via SAProuter"}),
    [](const ::testing::TestParamInfo<PartnerCase>& param) { return param.param.name; });

struct RefusedCase {
  const char* name;
  LogonKind kind;
  const char* host;
  int sysnr;
  const char* error;
};

class NwRfcRefusedRequest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(NwRfcRefusedRequest, SaysWhatIsMissing) {
  const RefusedCase& c = GetParam();
  OpenRequest request = logon(c.kind);
  request.host = c.host;
  request.sysnr = c.sysnr;
  // The gateway is complete in every case, so a row without a host shows that a gateway alone is
  // not enough for a direct logon.
  request.gwhost = "gw";
  request.gwservice = "3300";
  std::string error;
  EXPECT_FALSE(connection_parameters(request, error));
  EXPECT_EQ(error, c.error);
}

// The R2 row has no host either but gets the message about its kind, so the kind is looked at
// before the host. In the last row the host is given and 100 is the first number out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, NwRfcRefusedRequest,
    ::testing::Values(
        RefusedCase{"R2", LogonKind::R2Gateway, "", 0,
                    "an R/2 system cannot be reached through the NetWeaver RFC SDK"},
        RefusedCase{"GatewayWithoutHost", LogonKind::ApplicationServer, "", 0,
                    "no host name (ASHOST) given"},
        RefusedCase{"SystemNumber100", LogonKind::ApplicationServer, "h", 100,
                    "system number 100 is not 00 to 99"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return param.param.name; });

// The byte D6 is a Latin-1 letter and becomes the one unit U+00D6. The strings built from the
// block's pointers read up to a zero unit, so the comparisons also need each text to be
// terminated.
TEST(NwRfcParameters, TheBlockHoldsSixteenBitTextsTheSdkCanRead) {
  const ParameterBlock block({{"USER", "M\xd6NCH"}, {"PASSWD", "x"}});
  ASSERT_EQ(block.count(), 2u);
  EXPECT_EQ(std::u16string(block.data()[0].name), u"USER");
  EXPECT_EQ(std::u16string(block.data()[0].value), u"M\u00d6NCH");
  EXPECT_EQ(std::u16string(block.data()[1].value), u"x");
}

// Both texts are string objects, which know their length. A pointer would end the InnerNul case at
// its zero after one character.
struct TextCase {
  const char* name;
  std::u16string units;
  std::string text;
};

class SapTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(SapTexts, ComeBackAsLatinOneWithAQuestionMarkPerCharacterBeyondIt) {
  EXPECT_EQ(from_sap(GetParam().units.data(), GetParam().units.size()), GetParam().text);
}

// The literal is split after \xdf because the e that follows is a hex digit and would be read into
// the escape. A surrogate pair is two units but one character and gives one question mark, as does
// half a pair on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, SapTexts,
    ::testing::Values(TextCase{"Ascii", u"SU01", "SU01"},
                      TextCase{"LatinOne", u"Gr\u00fc\u00dfe \u00ff", "Gr\xfc\xdf" "e \xff"},
                      TextCase{"EuroSign", u"\u20ac 5", "? 5"},
                      TextCase{"SurrogatePair", u"a\U0001F600b", "a?b"},
                      TextCase{"LoneSurrogate", u"\xd800z", "?z"},
                      TextCase{"InnerNul", std::u16string(u"x\0y", 3), std::string("x\0y", 3)}),
    [](const ::testing::TestParamInfo<TextCase>& param) { return param.param.name; });

TEST(SapTexts, EveryByteGoesOverAndComesBackUnchanged) {
  std::string all;
  // The counter is an int, since a char could not reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::u16string units = to_sap(all);
  ASSERT_EQ(units.size(), 256u);
  // The round trip alone would also pass with a wrong mapping that undoes itself, so one unit is
  // checked against its known value.
  EXPECT_EQ(units[0xe9], u'\u00e9');
  EXPECT_EQ(from_sap(units.data(), units.size()), all);
}

TEST(SapTexts, FieldsAreReadToTheirTerminatorAndWrittenCutToFit) {
  // Four units hold three characters and the terminator, so ABCDEF is cut to ABC.
  SapUc field[4];
  put_sap_field(field, 4, "ABCDEF");
  EXPECT_EQ(from_sap_field(field, 4), "ABC");
  const SapUc full[3] = {u'x', u'y', u'z'};  // no terminator: read no further than the field
  EXPECT_EQ(from_sap_field(full, 3), "xyz");
}

// The return code and group go in; the other four values are what call_outcome has to make of
// them. A connection can be closed without being broken, but in this table a broken one is closed
// as well.
struct OutcomeCase {
  const char* name;
  int rc;
  int group;
  int code;
  bool exception;
  bool broken;
  bool closed;
};

class NwRfcOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(NwRfcOutcome, FollowsTheTable) {
  const OutcomeCase& c = GetParam();
  const CallOutcome outcome = call_outcome(c.rc, c.group);
  EXPECT_EQ(outcome.code, c.code);
  EXPECT_EQ(outcome.key_is_exception, c.exception);
  EXPECT_EQ(outcome.connection_broken, c.broken);
  EXPECT_EQ(outcome.connection_closed, c.closed);
}

// Of the exceptions, the plain ABAP exception is the one that leaves the connection open; class
// exceptions, messages and runtime failures close it. The unknown error keeps its own number as
// the return code, as 42 does further down. Code 41 gets the application group's RFC_EXCEPTION but
// counts the connection as closed.
INSTANTIATE_TEST_SUITE_P(
    Table, NwRfcOutcome,
    ::testing::Values(
        OutcomeCase{"Ok", kRfcOk, kGroupOk, RFC_OK, false, false, false},
        OutcomeCase{"AbapException", kRfcAbapException, kGroupAbapApplicationFailure,
                    RFC_EXCEPTION, true, false, false},
        OutcomeCase{"ClassException", kRfcAbapClassException, kGroupAbapApplicationFailure,
                    RFC_EXCEPTION, true, false, true},
        OutcomeCase{"AbapMessage", kRfcAbapMessage, kGroupAbapRuntimeFailure, RFC_SYS_EXCEPTION,
                    true, false, true},
        OutcomeCase{"SystemFailure", kRfcAbapRuntimeFailure, kGroupAbapRuntimeFailure,
                    RFC_SYS_EXCEPTION, true, false, true},
        OutcomeCase{"Communication", kRfcCommunicationFailure, kGroupCommunicationFailure,
                    RFC_FAILURE, false, true, true},
        OutcomeCase{"Timeout", kRfcTimeout, kGroupCommunicationFailure, RFC_FAILURE, false, true,
                    true},
        OutcomeCase{"Closed", kRfcClosed, kGroupCommunicationFailure, RFC_FAILURE, false, true,
                    true},
        OutcomeCase{"External", kRfcExternalFailure, kGroupExternalRuntimeFailure, RFC_FAILURE,
                    false, false, false},
        OutcomeCase{"Logon", kRfcLogonFailure, kGroupLogonFailure, RFC_FAILURE, false, false,
                    false},
        OutcomeCase{"Unknown", kRfcUnknownError, kGroupExternalRuntimeFailure, kRfcUnknownError,
                    false, false, false},
        // Codes of a later SDK: their group decides.
        OutcomeCase{"LaterCommunication", 40, kGroupCommunicationFailure, RFC_FAILURE, false,
                    true, true},
        OutcomeCase{"LaterApplication", 41, kGroupAbapApplicationFailure, RFC_EXCEPTION, true,
                    false, true},
        OutcomeCase{"LaterOther", 42, kGroupExternalRuntimeFailure, 42, false, false, false}),
    [](const ::testing::TestParamInfo<OutcomeCase>& param) { return param.param.name; });

// Starts from a zeroed record, so fields a test does not set, such as the message class and
// variables, read as empty. The sizes are in units and include the terminator.
ErrorInfo error_info(int code, int group, const char* key, const char* message) {
  ErrorInfo info{};
  info.code = code;
  info.group = group;
  put_sap_field(info.key, 128, key);
  put_sap_field(info.message, 512, message);
  return info;
}

TEST(NwRfcErrors, ANetworkReportComesDownToItsErrorLine) {
  // The report has one labelled line per item. The message wanted is what follows the label ERROR
  // and its padding; location and time are dropped.
  const ErrorInfo info = error_info(
      kRfcCommunicationFailure, kGroupCommunicationFailure, "RFC_COMMUNICATION_FAILURE",
      "\nLOCATION    CPIC (TCP/IP) on local host with Unicode\n"
      "ERROR       partner 'sap-prd:3300' not reached\nTIME        Thu Dec 18\n");
  // The second argument becomes the start of the internal status, and the group is added behind
  // it.
  const ErrorRecord record = sdk_failure(info, "RfcOpen partner sap-prd:3300");
  EXPECT_EQ(record.key, "RFC_COMMUNICATION_FAILURE");
  EXPECT_EQ(record.status, "RFC_COMMUNICATION_FAILURE");
  EXPECT_EQ(record.message, "partner 'sap-prd:3300' not reached");
  EXPECT_EQ(record.internal_status, "RfcOpen partner sap-prd:3300 group COMMUNICATION_FAILURE");
  // Without an ERROR line the text is kept, but line breaks and runs of blanks each shrink to one
  // blank.
  EXPECT_EQ(readable_message("one\r\ntwo  \n\n three"), "one two three");
}

TEST(NwRfcErrors, AnAbapMessageShowsItsClassTypeNumberAndVariables) {
  ErrorInfo info = error_info(kRfcAbapMessage, kGroupAbapRuntimeFailure,
                              "You are not authorized to use transaction SM50",
                              "You are not authorized to use transaction SM50");
  // Each size is one more than the longest text, to leave room for the terminator: a type of one
  // letter needs 2 units and a number of three digits needs 4.
  put_sap_field(info.abap_message_class, 21, "S#");
  put_sap_field(info.abap_message_type, 2, "E");
  put_sap_field(info.abap_message_number, 4, "077");
  put_sap_field(info.abap_message_v1, 51, "SM50");
  const ErrorRecord record =
      call_failure("RFC_CALL_TRANSACTION_USING", call_outcome(info.code, info.group), info, "w");
  // For a message the SDK's key is the text itself, so the status has to say what kind of failure
  // it was. Key and message are equal here, and the text is not repeated in parentheses.
  EXPECT_EQ(record.key, "You are not authorized to use transaction SM50");
  EXPECT_EQ(record.status, "RFC_ABAP_MESSAGE");
  EXPECT_EQ(record.message, "system exception You are not authorized to use transaction SM50 "
                            "in RFC_CALL_TRANSACTION_USING");
  // The parts follow as class, type, number and the variables that are set; the empty ones add
  // nothing.
  EXPECT_EQ(record.internal_status, "w group ABAP_RUNTIME_FAILURE message S# E 077 SM50");
}

TEST(NwRfcErrors, ADumpsShortTextFollowsItsNameButAPlainRaiseAddsNothing) {
  const ErrorInfo dump = error_info(kRfcAbapRuntimeFailure, kGroupAbapRuntimeFailure,
                                    "COMPUTE_INT_ZERODIVIDE", "Division by 0 (type I or INT8)");
  EXPECT_EQ(call_failure("F", call_outcome(dump.code, dump.group), dump, "w").message,
            "system exception COMPUTE_INT_ZERODIVIDE in F (Division by 0 (type I or INT8))");
  // The text " Number:000" carries nothing beyond the exception's name, so the message ends after
  // the function's name.
  const ErrorInfo raise = error_info(kRfcAbapException, kGroupAbapApplicationFailure,
                                     "TCODE_NOT_FOUND", " Number:000");
  const ErrorRecord record = call_failure("F", call_outcome(raise.code, raise.group), raise, "w");
  EXPECT_EQ(record.message, "exception TCODE_NOT_FOUND raised by F");
  EXPECT_EQ(record.key, "TCODE_NOT_FOUND");
  // With neither key nor text, the number is all there is to report.
  const ErrorInfo other = error_info(42, kGroupExternalRuntimeFailure, "", "");
  EXPECT_EQ(call_failure("F", call_outcome(42, other.group), other, "w").message,
            "return code 42 from F");
  // Here the return code stands in parentheses behind the key, and the SDK's text follows the
  // colon.
  const ErrorInfo unknown = error_info(kRfcUnknownError, kGroupExternalRuntimeFailure,
                                       "RFC_UNKNOWN_ERROR", "return code 7");
  EXPECT_EQ(call_failure("F", call_outcome(unknown.code, unknown.group), unknown, "w").message,
            "RFC_UNKNOWN_ERROR (28) from F: return code 7");
}

// Never from the working directory, nor by a bare name along a search path.
TEST(NwRfcLibrary, TheLibraryIsLoadedAsConfiguredOrFromBelowTheProgramsDirectory) {
  const std::string file = sdk_file_name();
#ifdef _WIN32
  // The program's directory ends in a separator, because the file name is appended to it as it
  // stands.
  const std::string program = "C:\\kv\\";
  const std::string full = "D:\\sap\\nwrfcsdk\\lib\\sapnwrfc.dll";
#else
  const std::string program = "/opt/kv/";
  const std::string full = "/opt/sap/nwrfcsdk/lib/libsapnwrfc.so";
#endif
  // A full path is used unchanged. An empty one means the file beside the program, and a relative
  // one is taken from the program's directory, so sdk/ leads to a folder below it. With the
  // directory unknown there is no path, and the problem says why.
  std::string problem;
  EXPECT_EQ(sdk_path(full, program, problem), full);
  EXPECT_EQ(sdk_path("", program, problem), program + file);
  EXPECT_EQ(sdk_path("sdk/" + file, program, problem), program + "sdk/" + file);
  EXPECT_EQ(sdk_path("", "", problem), std::nullopt);
  EXPECT_EQ(problem, file + " is looked for beside the program, whose directory is unknown");
}

// On 32-bit Windows a stdcall function may be exported with an underscore in front and the size of
// its arguments in bytes behind, here 12. The plain name comes first, so the decorated one serves
// as a fallback.
TEST(NwRfcLibrary, ExportsAreLookedUpPlainThenDecoratedWhereThatIsTheRule) {
  EXPECT_EQ(export_names("RfcInvoke", 12, false), (std::vector<std::string>{"RfcInvoke"}));
  EXPECT_EQ(export_names("RfcInvoke", 12, true),
            (std::vector<std::string>{"RfcInvoke", "_RfcInvoke@12"}));
}

// The first number holds the release in its leading three digits: 7210 is 7.21. The patch level
// does not count towards support, so 7.20 is refused even at level 99 while 7.50 is taken at level
// 5.
TEST(NwRfcLibrary, ReleasesFromSevenTwentyOneOnAreTaken) {
  EXPECT_FALSE(release_supported({7200, 0, 99}));
  EXPECT_TRUE(release_supported({7210, 0, 42}));
  EXPECT_TRUE(release_supported({7500, 0, 5}));
  EXPECT_EQ(release_text({7500, 0, 5}), "7.50 patch level 5");
  EXPECT_EQ(release_text({7210, 0, 42}), "7.21 patch level 42");
  EXPECT_EQ(release_text({7200, 0, 3}), "7.20 patch level 3");
}

}  // namespace
