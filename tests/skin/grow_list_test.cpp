/*
 * Checks when GrowList takes more room and that its items survive the growth.
 */
#include "skin/grow_list.h"

#include <gtest/gtest.h>

#include <string>

TEST(GrowList, StartsWithRoomFor32AndGrowsBy16) {
    GrowList<std::string> list;
    EXPECT_EQ(list.room(), 32u);
    for (int i = 0; i < 32; ++i) list.append(std::to_string(i));
    EXPECT_EQ(list.room(), 32u);
    list.append("32");
    EXPECT_EQ(list.room(), 48u);
    // Items 33 to 47 fill the 48 places, and the 49th item forces the step to 64.
    for (int i = 33; i < 49; ++i) list.append(std::to_string(i));
    EXPECT_EQ(list.room(), 64u);
    ASSERT_EQ(list.count(), 49u);
    for (int i = 0; i < 49; ++i) EXPECT_EQ(list[i], std::to_string(i));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.room(), 64u);
}
