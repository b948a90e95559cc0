// Reading sapsim configurations: what is accepted, and how a mistake is reported.
#include "sapsim/config.h"

#include <gtest/gtest.h>

namespace {

// Names a parameterised case after its own name field, so a failure shows up as PortTwice, say,
// and not as an index. It fits any case type with such a member. GoogleTest wants these names
// unique within a suite and made of letters, digits and underscores, so keep blanks and hyphens
// out of the tables below.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

TEST(Config, ReadsSystemsLogonsDelaysAndOutcomes) {
  sapsim::ConfigError error;
  // As Notepad saves it: a UTF-8 byte-order mark in front, CR LF line ends.
  const auto config = sapsim::parse_config(
      "\xEF\xBB\xBF[system prd]\r\n"
      "port = 3311\r\n"
      "logon = 100 monitor pass word\r\n"
      "Logon-Delay-Ms = 20\r\n"
      "call-delay-ms=30\r\n"
      "logoff-delay-ms = 5\r\n"
      "[transaction PRD su01]\r\n"
      "subrc = 4\r\n"
      "message = e SU 1 first | second | | fourth\r\n"
      "[transaction PRD SM50]\r\n"
      "outcome = exception NOT_AUTHORIZED to call\r\n"
      "call-delay-ms = 0\r\n"
      "[transaction PRD *]\r\n"
      "outcome = return-code -4\r\n"
      "[system QAS]\r\n",
      error);
  // Fatal, because config is dereferenced from here on; the line and message tell where the text
  // was refused.
  ASSERT_TRUE(config) << error.line << ": " << error.message;
  // Transaction sections add outcomes to their system and do not count as systems. QAS counts
  // although its section is empty.
  ASSERT_EQ(config->systems.size(), 2u);
  const sapsim::SystemConfig& prd = config->systems[0];
  EXPECT_EQ(prd.id, "PRD");
  EXPECT_EQ(prd.port, 3311);
  ASSERT_EQ(prd.logons.size(), 1u);
  // The logon line is split at its first two blanks only: client 100, user monitor in capitals,
  // and the whole rest as the password, which keeps its case and its inner blank.
  EXPECT_EQ(prd.logons[0].client, "100");
  EXPECT_EQ(prd.logons[0].user, "MONITOR");
  EXPECT_EQ(prd.logons[0].password, "pass word");
  EXPECT_EQ(prd.logon_delay_ms, 20);
  EXPECT_EQ(prd.call_delay_ms, 30);
  EXPECT_EQ(prd.logoff_delay_ms, 5);

  // The code is looked up without regard to case or to the blanks that pad it, so this finds the
  // section written as su01.
  const sapsim::Outcome& su01 = prd.outcome_for("Su01                ");
  // The section names no outcome, so it stays a success. The return code 4 and the message of type
  // E are data that go with the success and do not turn it into a failure.
  EXPECT_EQ(su01.kind, sapsim::OutcomeKind::Success);
  EXPECT_EQ(su01.subrc, 4);
  ASSERT_EQ(su01.messages.size(), 1u);
  // The type is put in capitals, while the number stays as written, "1" and not "001". The
  // variables are split at '|' and trimmed; the empty third one is kept, so that "fourth" remains
  // the fourth.
  EXPECT_EQ(su01.messages[0].type, "E");
  EXPECT_EQ(su01.messages[0].number, "1");
  EXPECT_EQ(su01.messages[0].variables,
            (std::vector<std::string>{"first", "second", "", "fourth"}));

  const sapsim::Outcome& sm50 = prd.outcome_for("SM50");
  EXPECT_EQ(sm50.kind, sapsim::OutcomeKind::Exception);
  // Everything after the keyword is one text, blanks included.
  EXPECT_EQ(sm50.text, "NOT_AUTHORIZED to call");
  // A delay of 0 counts as given: the transaction keeps it beside the 30 of its system.
  EXPECT_EQ(sm50.call_delay_ms, 0);

  // Neither the empty code nor VA01 has a section of its own, so both fall to the '*' section and
  // its -4. SU01 and SM50 above show that a code's own section goes before it.
  EXPECT_EQ(prd.outcome_for("").kind, sapsim::OutcomeKind::ReturnCode);
  EXPECT_EQ(prd.outcome_for("VA01").return_code, -4);
  // Without a default of its own, every code succeeds.
  EXPECT_EQ(config->systems[1].outcome_for("ANY").kind, sapsim::OutcomeKind::Success);
  // No port line means port 0. Several systems may leave it out, as the two in the next test do,
  // without counting as a port given twice.
  EXPECT_EQ(config->systems[1].port, 0);
}

TEST(Config, ReadsMessageServersAndTheirLogonGroups) {
  sapsim::ConfigError error;
  // Unlike port, group may be repeated within a section, and each line adds one group: its name
  // first, then the systems in the order written. Names and IDs are put in capitals, so "space PRD
  // pr2" becomes SPACE with PRD and PR2. A message server may bear the ID of a system.
  const auto config = sapsim::parse_config(
      "[system PRD]\n[system PR2]\n"
      "[message-server prd]\nport = 3600\ngroup = space PRD pr2\nGroup = PUBLIC PR2\n",
      error);
  ASSERT_TRUE(config) << error.line << ": " << error.message;
  ASSERT_EQ(config->message_servers.size(), 1u);
  const sapsim::MessageServerConfig& server = config->message_servers[0];
  EXPECT_EQ(server.id, "PRD");
  EXPECT_EQ(server.port, 3600);
  ASSERT_EQ(server.groups.size(), 2u);
  EXPECT_EQ(server.groups[0].name, "SPACE");
  EXPECT_EQ(server.groups[0].systems, (std::vector<std::string>{"PRD", "PR2"}));
  EXPECT_EQ(server.groups[1].name, "PUBLIC");
}

// The value is what follows "outcome = "; kind and text are what must come out of it.
struct OutcomeCase {
  const char* name;
  const char* value;
  sapsim::OutcomeKind kind;
  const char* text;
};

class Outcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcomes, EachOutcomeIsRead) {
  sapsim::ConfigError error;
  // The value ends the text without a line end, so each case also shows that an unfinished last
  // line is read.
  const auto config = sapsim::parse_config(
      std::string("[system A01]\n[transaction A01 T]\noutcome = ") + GetParam().value, error);
  ASSERT_TRUE(config) << error.message;
  const sapsim::Outcome& outcome = config->systems[0].outcome_for("T");
  EXPECT_EQ(outcome.kind, GetParam().kind);
  EXPECT_EQ(outcome.text, GetParam().text);
}

// A failure without text gets "System failure", whereas an exception without one stays empty. The
// keyword may be in capitals, but the text after it keeps its letters. For return-code the number
// does not go into the text, and for abap-message the text is only what follows type, ID and
// number.
INSTANTIATE_TEST_SUITE_P(
    Cases, Outcomes,
    ::testing::Values(OutcomeCase{"Success", "success", sapsim::OutcomeKind::Success, ""},
                      OutcomeCase{"Failure", "failure", sapsim::OutcomeKind::Failure, "System failure"},
                      OutcomeCase{"FailureWithText", "FAILURE lock table full", sapsim::OutcomeKind::Failure,
                                  "lock table full"},
                      OutcomeCase{"Exception", "exception", sapsim::OutcomeKind::Exception, ""},
                      OutcomeCase{"SystemExceptionWithText", "system-exception dump", sapsim::OutcomeKind::SystemException,
                                  "dump"},
                      OutcomeCase{"ReturnCode", "return-code 7", sapsim::OutcomeKind::ReturnCode, ""},
                      OutcomeCase{"AbapMessage", "abap-message e SU 002 You may not use SU01",
                                  sapsim::OutcomeKind::AbapMessage, "You may not use SU01"},
                      OutcomeCase{"Drop", "drop", sapsim::OutcomeKind::Drop, ""},
                      OutcomeCase{"Silent", "silent", sapsim::OutcomeKind::Silent, ""}),
    case_name<OutcomeCase>);

// The line counts from 1. It is 0 where the mistake belongs to no single line, such as a text
// without any system or a port shared by two sections.
struct BadCase {
  const char* name;
  const char* text;
  int line;
  const char* message;
};

class BadConfig : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadConfig, IsRefusedWithLineAndReason) {
  sapsim::ConfigError error;
  // A mistake yields no configuration at all, not the part read so far. The text is a C string and
  // ends at its first zero byte, which is why the UTF-16 case stops right after '[', before the
  // zero that would follow in such a file.
  EXPECT_FALSE(sapsim::parse_config(GetParam().text, error));
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_EQ(error.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfig,
    ::testing::Values(
        BadCase{"Empty", "", 0, "no system is configured"},
        BadCase{"OnlyAComment", "# only a comment\n", 0, "no system is configured"},
        BadCase{"SettingBeforeASection", "port = 1\n", 1, "a setting before the first section"},
        BadCase{"UnclosedSection", "[system PRD\n", 1, "a section header ends with ']'"},
        BadCase{"UnknownSection", "[server]\n", 1,
                "a section is [system SID], [transaction SID CODE] or [message-server SID], not "
                "[server]"},
        BadCase{"ShortSystemId", "[system PR]\n", 1,
                "a system ID is 3 letters or digits beginning with a letter, not \"PR\""},
        BadCase{"SystemIdBeginsWithADigit", "[system 1PR]\n", 1,
                "a system ID is 3 letters or digits beginning with a letter, not \"1PR\""},
        BadCase{"SystemTwice", "[system PRD]\n[system prd]\n", 2, "system PRD is configured twice"},
        BadCase{"PortPast65535", "[system PRD]\nport = 65536\n", 2, "a port is a number from 0 to 65535, not \"65536\""},
        BadCase{"PortTwice", "[system PRD]\nport = 1\nport = 2\n", 3, "\"port\" is given twice in this section"},
        BadCase{"NoEqualsSign", "[system PRD]\nport\n", 2, "a setting is written key = value"},
        BadCase{"UnknownSystemSetting", "[system PRD]\ncolour = red\n", 2, "unknown setting \"colour\" of a system"},
        BadCase{"BadBytesShownVisibly", "[system PRD]\ncol\x1bour\x01 = red\n", 2,
                "unknown setting \"col\\x1Bour\\x01\" of a system"},
        BadCase{"LogonWithoutPassword", "[system PRD]\nlogon = 100 USER\n", 2, "a logon is: client user password"},
        BadCase{"ClientOfTwoDigits", "[system PRD]\nlogon = 10 USER pw\n", 2, "a client is 3 digits, not \"10\""},
        BadCase{"UserOfThirteenCharacters", "[system PRD]\nlogon = 100 THIRTEENCHARS pw\n", 2, "a user has at most 12 characters"},
        BadCase{"NegativeDelay", "[system PRD]\ncall-delay-ms = -1\n", 2,
                "a delay is a whole number of milliseconds from 0 to 600000, not \"-1\""},
        BadCase{"SystemIdOfOneLetter", "[system A]\n", 1, "a system ID is 3 letters or digits beginning with a letter, not \"A\""},
        BadCase{"TransactionOfAnUnknownSystem", "[system PRD]\n[transaction QAS SU01]\n", 2,
                "transaction SU01 belongs to system QAS, which is not configured"},
        BadCase{"TransactionTwice", "[system PRD]\n[transaction PRD SU01]\n[transaction PRD su01]\n", 3,
                "transaction SU01 of system PRD is configured twice"},
        BadCase{"TransactionCodeOf21Characters", "[system PRD]\n[transaction PRD ABCDEFGHIJKLMNOPQRSTU]\n", 2,
                "a transaction code has at most 20 characters"},
        BadCase{"UnknownOutcome", "[system PRD]\n[transaction PRD T]\noutcome = maybe\n", 3,
                "an outcome is success, failure [TEXT], exception [TEXT], system-exception "
                "[TEXT], abap-message TYPE ID NUMBER TEXT, return-code N, drop or silent, not "
                "\"maybe\""},
        BadCase{"AbapMessageOfTypeW", "[system PRD]\n[transaction PRD T]\noutcome = abap-message W SU 002 text\n", 3,
                "an ABAP message that ends a call has the type E, A or X"},
        BadCase{"AbapMessageWithoutText", "[system PRD]\n[transaction PRD T]\noutcome = abap-message E SU 002\n", 3,
                "abap-message needs its text after type, ID and number"},
        BadCase{"GroupWithoutSystems", "[system PRD]\n[message-server PRD]\ngroup = SPACE\n", 3,
                "a group is: name, then the systems that serve it"},
        BadCase{"GroupTwice", "[system PRD]\n[message-server PRD]\ngroup = SPACE PRD\ngroup = space PRD\n", 4,
                "logon group SPACE is given twice"},
        BadCase{"GroupOfAnUnknownSystem", "[system PRD]\n[message-server PRD]\ngroup = SPACE PRD QAS\n", 0,
                "logon group SPACE of message server PRD names system QAS, which is not "
                "configured"},
        BadCase{"MessageServerTwice", "[system PRD]\n[message-server PRD]\n[message-server prd]\n", 3,
                "the message server of PRD is configured twice"},
        BadCase{"UnknownMessageServerSetting", "[system PRD]\n[message-server PRD]\ncolour = red\n", 3,
                "unknown setting \"colour\" of a message server"},
        BadCase{"PortOfASystemAndAMessageServer", "[system PRD]\nport = 3600\n[message-server PRD]\nport = 3600\n", 0,
                "port 3600 is given twice"},
        BadCase{"ReturnCodeNotANumber", "[system PRD]\n[transaction PRD T]\noutcome = return-code x\n", 3,
                "return-code needs a whole number, not \"x\""},
        BadCase{"SubrcWithoutSuccess", "[system PRD]\n[transaction PRD T]\noutcome = drop\nsubrc = 4\n", 2,
                "subrc and message go with the outcome success only"},
        BadCase{"UnknownMessageType", "[system PRD]\n[transaction PRD T]\nmessage = Q 00 001\n", 3,
                "a message begins with its type S, I, W, E, A or X"},
        BadCase{"MessageNumberOfFourDigits", "[system PRD]\n[transaction PRD T]\nmessage = S 00 1234\n", 3,
                "a message number has 1 to 3 digits"},
        BadCase{"FiveMessageVariables", "[system PRD]\n[transaction PRD T]\nmessage = S 00 1 a|b|c|d|e\n", 3,
                "a message has at most 4 variables"},
        BadCase{"PortOfTwoSystems", "[system PRD]\nport = 3300\n[system QAS]\nport = 3300\n", 0,
                "port 3300 is given twice"},
        // The start of a file that Notepad saved as "Unicode" (its mark tells).
        BadCase{"SavedAsUtf16", "\xFF\xFE[", 0, "saved as UTF-16; save it as ANSI"}),
    case_name<BadCase>);

}  // namespace
