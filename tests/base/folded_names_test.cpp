#include "base/platform/folded_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvameno::platform {
namespace {

// Names that differ only in letter case give the least of them, in whatever order they came,
// also across the growth of the table.
TEST(FoldedNames, LeastOfTheNamesOfOneFormWhateverTheOrder) {
  const std::vector<std::vector<std::string>> orders = {
      {"abc", "ABC", "aBc"}, {"aBc", "abc", "ABC"}, {"ABC", "aBc", "abc"}};
  for (const std::vector<std::string>& order : orders) {
    FoldedNames names;
    for (int i = 0; i < 100; ++i) names.add("filler" + std::to_string(i));
    for (const std::string& name : order) {
      names.add(name);
      EXPECT_TRUE(names.find("abC"));  // a search between the additions
    }
    for (int i = 100; i < 1000; ++i) names.add("filler" + std::to_string(i));
    EXPECT_EQ(names.find("Abc"), "ABC") << order[0];
  }
}

TEST(FoldedNames, EveryNameOfAManyIsFoundAndNoOther) {
  FoldedNames names;
  EXPECT_EQ(names.find("x"), std::nullopt);
  for (int i = 0; i < 10000; ++i) names.add("Report-" + std::to_string(i) + ".Log");
  for (int i = 0; i < 10000; i += 7) {
    EXPECT_EQ(names.find("REPORT-" + std::to_string(i) + ".LOG"),
              "Report-" + std::to_string(i) + ".Log");
  }
  EXPECT_EQ(names.find("Report-10000.Log"), std::nullopt);
  EXPECT_EQ(names.find("Report-1.Lo"), std::nullopt);
  EXPECT_EQ(names.find(""), std::nullopt);
}

}  // namespace
}  // namespace kolvameno::platform
