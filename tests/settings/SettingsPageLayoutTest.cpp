// The row cursor that lays out a settings page: groups stack their rows in a
// card under a heading, and a row added to a group moves every group below.
#include <gtest/gtest.h>

#include <vector>

#include "settings/SettingsPageLayout.h"

TEST(SettingsRowCursor, GroupsStackTheirRowsInACardAndARowAddedMovesTheGroupsBelow) {
    SettingsRowCursor page(80, 18);
    const SettingsGroupPlace sizes = page.Group({62, 44, 62}, {2, 4});
    EXPECT_EQ(sizes.headingTop, 80);
    EXPECT_EQ(sizes.cardTop, 102) << "under the heading's line";
    EXPECT_EQ(sizes.rowTops, (std::vector<float>{104, 166, 210}));
    EXPECT_EQ(sizes.cardBottom, 276);
    const SettingsGroupPlace behaviour = page.Group({44, 44});
    EXPECT_EQ(behaviour.headingTop, 294) << "the group's gap below the card";
    EXPECT_EQ(behaviour.cardBottom, 316 + 88);

    SettingsRowCursor longer(80, 18);
    longer.Group({62, 44, 44, 62}, {2, 4});
    EXPECT_EQ(longer.Group({44, 44}).headingTop, 294 + 44);
    EXPECT_EQ(longer.Top(), 404 + 44 + 18);
}
