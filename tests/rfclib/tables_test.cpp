// Structure descriptions and internal tables.
#include <gtest/gtest.h>

#include "rfc32.h"
#include "rfclib/core/internal_tables.h"
#include "rfclib/core/structures.h"

namespace {

TEST(Structures, HandlesCountFromOneAndOffsetsZeroMeanConsecutive) {
  // The third value is the length and the last the offset. With all offsets 0 the elements are
  // laid end to end: A at 0, B at 3, C at 7, and the structure ends at 7 + 4 = 11.
  const RfcTypeElement elements[] = {{"A", 0, 3, 0, 0}, {"B", 6, 4, 0, 0}, {"C", 8, 4, 0, 0}};
  RfcTypeHandle first = 0;
  RfcTypeHandle second = 0;
  ASSERT_EQ(RfcInstallStructure("FIRST", elements, 3, &first), 0);
  ASSERT_EQ(RfcInstallStructure("SECOND", elements, 2, &second), 0);
  // Not exactly 1, since other tests in the same process may have installed structures before.
  EXPECT_GE(first, 1u);
  EXPECT_EQ(second, first + 1);
  const rfc32::Structure* structure = rfc32::find_structure(first);
  ASSERT_NE(structure, nullptr);
  EXPECT_EQ(structure->name, "FIRST");
  EXPECT_EQ(structure->length, 11u);
  EXPECT_EQ(structure->elements[1].offset, 3u);
  EXPECT_EQ(structure->elements[2].offset, 7u);
  EXPECT_EQ(rfc32::find_structure(0), nullptr);
  EXPECT_EQ(rfc32::find_structure(second + 1), nullptr);
}

TEST(Structures, GivenOffsetsAreKept) {
  // One offset other than 0 is enough for all to be taken as given, so B's 0 means the start. A
  // ends at 4 + 3 = 7, behind B's end at 4, which makes the length 7.
  const RfcTypeElement elements[] = {{"A", 0, 3, 0, 4}, {"B", 0, 4, 0, 0}};
  RfcTypeHandle handle = 0;
  ASSERT_EQ(RfcInstallStructure("GAPPED", elements, 2, &handle), 0);
  const rfc32::Structure* structure = rfc32::find_structure(handle);
  EXPECT_EQ(structure->elements[0].offset, 4u);
  EXPECT_EQ(structure->elements[1].offset, 0u);
  EXPECT_EQ(structure->length, 7u);
}

TEST(Structures, BadDescriptionsAreRefused) {
  const RfcTypeElement nameless[] = {{nullptr, 0, 3, 0, 0}};
  const RfcTypeElement empty[] = {{"A", 0, 0, 0, 0}};
  RfcTypeHandle handle = 0;
  EXPECT_NE(RfcInstallStructure(nullptr, nameless, 1, &handle), 0);
  EXPECT_NE(RfcInstallStructure("X", nameless, 1, &handle), 0);
  EXPECT_NE(RfcInstallStructure("X", empty, 1, &handle), 0);
  EXPECT_NE(RfcInstallStructure("X", empty, 0, &handle), 0);
  EXPECT_NE(RfcInstallStructure("X", nullptr, 1, &handle), 0);
  // A refused description leaves the caller's handle as it was.
  EXPECT_EQ(handle, 0u);
}

TEST(InternalTables, LinesAreNumberedFromOneAndEndWithNull) {
  ItHandle table = ItCreate("T", 4, 0, 0);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(ItFill(table), 0u);
  EXPECT_EQ(ItGetLine(table, 1), nullptr);
  ASSERT_TRUE(rfc32::append_line(table, "abcd"));
  ASSERT_TRUE(rfc32::append_line(table, "efgh"));
  // Seven characters do not fit a line of 4: the line is refused whole, not cut, and the count
  // stays at 2.
  EXPECT_FALSE(rfc32::append_line(table, "toolong"));
  EXPECT_EQ(ItFill(table), 2u);
  // The length is given because a line is 4 bytes with no terminating null to rely on.
  EXPECT_EQ(std::string(static_cast<const char*>(ItGetLine(table, 2)), 4), "efgh");
  EXPECT_EQ(ItGetLine(table, 0), nullptr);
  EXPECT_EQ(ItGetLine(table, 3), nullptr);
  EXPECT_EQ(ItDelete(table), 0);
}

TEST(InternalTables, UnknownHandlesAreRefused) {
  EXPECT_EQ(ItCreate("T", 0, 0, 0), nullptr);
  EXPECT_EQ(ItCreate(nullptr, 4, 0, 0), nullptr);
  ItHandle table = ItCreate("T", 4, 0, 0);
  ASSERT_EQ(ItDelete(table), 0);
  EXPECT_NE(ItDelete(table), 0);  // deleted twice
  int stray = 0;
  // The address of a local variable: not null, but never handed out by ItCreate.
  EXPECT_NE(ItDelete(reinterpret_cast<ItHandle>(&stray)), 0);
  EXPECT_NE(ItDelete(nullptr), 0);
  EXPECT_EQ(ItFill(nullptr), 0u);
  EXPECT_EQ(ItGetLine(nullptr, 1), nullptr);
  RfcErrorInfo info{};
  RfcLastError(&info);
  // ItFill and ItGetLine were called on a null handle after the refused deletes, yet the last
  // error still names ItDelete. Those two tell of a bad handle by their result alone, 0 or null.
  EXPECT_STREQ(info.internal_status, "ItDelete");
}

}  // namespace
