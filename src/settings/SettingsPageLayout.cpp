/*
 * Stacks a group: heading line, card top inset, each row under the last, bottom inset, then the
 * gap before the next heading.
 */
#include "settings/SettingsPageLayout.h"

SettingsGroupPlace SettingsRowCursor::Group(const std::vector<float>& rowHeights, SettingsCardInsets insets) {
    SettingsGroupPlace place;
    place.headingTop = y;
    place.cardTop = y + kHeadingHeight;
    float row = place.cardTop + insets.top;
    for (float height : rowHeights) {
        place.rowTops.push_back(row);
        row += height;
    }
    place.cardBottom = row + insets.bottom;
    y = place.cardBottom + gap;
    return place;
}
