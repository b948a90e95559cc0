// How a simulated message server picks the server of a logon group.
#include "sapsim/message_server.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace protocol = kolvameno::protocol;

// Asks a message server for PRD which server of a logon group a client should use, and checks the
// port chosen or the refusal given. Each case supplies the system, the group and the session
// counts; the test turns those counts into a load lookup and passes it to answer_group_query. The
// expected text holds either outcome, so the type of the answer decides whether it is compared as
// a port or as a message.
struct GroupCase {
  const char* name;
  const char* system_id;
  const char* group;
  std::map<std::string, std::size_t> sessions;  // of the systems played
  const char* answer;  // the port chosen, or the refusal's message
};

class GroupQuery : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupQuery, TheLeastBusyServerOfTheGroupOrWhyNone) {
  const GroupCase& c = GetParam();
  sapsim::MessageServerConfig server{"PRD", 0, {{"SPACE", {"PR1", "PR2", "PR3"}},
                                                {"PUBLIC", {"PR2"}},
                                                {"GONE", {"OLD"}}}};
  const std::map<std::string, std::uint16_t> ports = {{"PR1", 3301}, {"PR2", 3302}, {"PR3", 3303}};
  const sapsim::LoadOf load_of = [&](const std::string& id) -> std::optional<sapsim::ServerLoad> {
    const auto port = ports.find(id);
    // A listed server without a port has no load to report. OLD is the only member of GONE, so
    // that group is refused in the same words as an unknown one.
    if (port == ports.end()) return std::nullopt;
    const auto busy = c.sessions.find(id);
    // A server the case leaves out counts as idle. With 2, 1 and 1 sessions, PR2 and PR3 tie and
    // the earlier listed PR2 wins, hence 3302.
    return sapsim::ServerLoad{port->second, busy != c.sessions.end() ? busy->second : 0};
  };
  const auto answer = sapsim::answer_group_query(server, {c.system_id, c.group}, load_of);
  if (const auto* found = std::get_if<protocol::GroupServer>(&answer)) {
    EXPECT_EQ(found->host, "127.0.0.1");
    EXPECT_EQ(std::to_string(found->port), c.answer);
  } else {
    const auto& refused = std::get<protocol::LogonRefused>(answer);
    EXPECT_EQ(refused.message, c.answer);
    EXPECT_EQ(refused.key, "RFC_ERROR_COMMUNICATION");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupQuery,
    ::testing::Values(
        GroupCase{"AllIdleTakesTheFirst", "PRD", "SPACE", {}, "3301"},
        GroupCase{"FewestSessions", "prd", "space", {{"PR1", 2}, {"PR2", 1}, {"PR3", 1}}, "3302"},
        GroupCase{"NoGroupIsPublic", "PRD", "", {{"PR2", 5}}, "3302"},
        GroupCase{"UnknownGroup", "PRD", "NIGHT", {}, "logon group NIGHT of system PRD not found"},
        GroupCase{"GroupWithoutAServerPlayed", "PRD", "GONE", {},
                  "logon group GONE of system PRD not found"},
        GroupCase{"OtherSystem", "QAS", "SPACE", {}, "the message server of PRD knows no system QAS"},
        GroupCase{"NoSystem", "", "SPACE", {},
                  "the message server of PRD knows no system (none named)"}),
    [](const ::testing::TestParamInfo<GroupCase>& param) { return param.param.name; });

}  // namespace
