/*
 * Pins down a cyclic cursor over a polling list of radio IDs and types. The tests step it with
 * advance(), read the entry it stands on, change types through it and compare the whole list
 * afterwards. With an empty list it answers -1 for ID and type and stays at index 0.
 */
#include <gtest/gtest.h>

#include "link/RadioNumber.h"

namespace z70 {
namespace {

TEST(TradioNumber, WalksACopyAndWrapsAfterTheLastEntry) {
  TpollArray array = {{3, 1}, {9, 0}, {12, 2}};
  TradioNumber cursor(array);
  array[0].radioId = 99;  // the cursor keeps its own copy

  std::vector<int> ids, types;
  for (int i = 0; i < 7; ++i) {
    ids.push_back(cursor.currentId());
    types.push_back(cursor.currentType());
    cursor.advance();
  }
  EXPECT_EQ(ids, (std::vector<int>{3, 9, 12, 3, 9, 12, 3}));
  EXPECT_EQ(types, (std::vector<int>{1, 0, 2, 1, 0, 2, 1}));
}

TEST(TradioNumber, EmptyListNamesNoRadio) {
  TradioNumber cursor(TpollArray{});
  EXPECT_EQ(cursor.currentId(), -1);
  EXPECT_EQ(cursor.currentType(), -1);
  cursor.advance();
  EXPECT_EQ(cursor.index(), 0);
  EXPECT_EQ(cursor.currentId(), -1);
  cursor.setCurrentType(1);
  EXPECT_EQ(cursor.currentType(), -1);
}

TEST(TradioNumber, SetCurrentTypeChangesOnlyTheCurrentEntry) {
  TradioNumber cursor(TpollArray{{3, 1}, {9, 1}});
  cursor.advance();
  // advance() has moved to index 1, so radio 9 goes from type 1 to 0 while radio 3 keeps 1.
  cursor.setCurrentType(0);
  EXPECT_EQ(cursor.list(), (TpollArray{{3, 1}, {9, 0}}));
  cursor.setTypeAt(0, 2);
  cursor.setTypeAt(5, 2);  // outside: nothing
  EXPECT_EQ(cursor.list(), (TpollArray{{3, 2}, {9, 0}}));
}

}  // namespace
}  // namespace z70
