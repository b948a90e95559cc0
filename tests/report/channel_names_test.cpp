/*
 * Checks that unique() hands out a label as given while it is free, and otherwise adds the lowest
 * number from 2 upwards that makes it distinct. clear() forgets the names given so far.
 */
#include "report/channel_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvameno {
namespace {

TEST(ChannelNames, ARepeatedNameGetsTheFirstNumberNotTaken) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    std::vector<std::string> names;
  };
  // In NumberedLabelLater the second "PRD" has already become "PRD (2)", so the label "PRD (2)" is
  // itself a repeat and gets a suffix of its own: "PRD (2) (2)".
  const Case cases[] = {
      {"Distinct", {"PRD", "QAS"}, {"PRD", "QAS"}},
      {"Repeated", {"PRD", "PRD", "PRD"}, {"PRD", "PRD (2)", "PRD (3)"}},
      // A label may itself look numbered: the numbers go round it.
      {"NumberedLabelFirst", {"PRD (2)", "PRD", "PRD"}, {"PRD (2)", "PRD", "PRD (3)"}},
      {"NumberedLabelLater", {"PRD", "PRD", "PRD (2)"}, {"PRD", "PRD (2)", "PRD (2) (2)"}},
      {"Empty", {"", ""}, {"", " (2)"}},
  };
  for (const Case& c : cases) {
    ChannelNames names;
    std::vector<std::string> given;
    for (const std::string& label : c.labels) given.push_back(names.unique(label));
    EXPECT_EQ(given, c.names) << c.name;
    EXPECT_EQ(names.count(), c.labels.size()) << c.name;
  }
}

TEST(ChannelNames, ANewDocumentStartsAfresh) {
  ChannelNames names;
  names.unique("PRD");
  names.unique("PRD");
  names.clear();
  EXPECT_EQ(names.count(), 0u);
  EXPECT_EQ(names.unique("PRD"), "PRD");
  EXPECT_EQ(names.unique("PRD"), "PRD (2)");
}

}  // namespace
}  // namespace kolvameno
