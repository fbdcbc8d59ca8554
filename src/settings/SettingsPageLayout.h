#pragma once
// Where the groups of a settings page go: each a heading over a card of rows,
// laid from the top down by a cursor, so a row added to a card makes the card
// taller and moves every group below it.

#include <vector>

// A group's place on the page, in DIP from the page's top.
struct SettingsGroupPlace {
    float headingTop = 0.0f;
    float cardTop = 0.0f;
    float cardBottom = 0.0f;
    std::vector<float> rowTops;
};

// The card's room above its first row and below its last.
struct SettingsCardInsets {
    float top = 0.0f;
    float bottom = 0.0f;
};

class SettingsRowCursor {
public:
    // The heading's line above its card.
    static constexpr float kHeadingHeight = 22.0f;

    // `top`: the first group's heading; `groupGap`: the room between a card
    // and the next group's heading.
    SettingsRowCursor(float top, float groupGap) : y(top), gap(groupGap) {}

    // The next group: its heading at the cursor, then its card holding rows of
    // these heights one under the other.
    SettingsGroupPlace Group(const std::vector<float>& rowHeights, SettingsCardInsets insets = {});
    float Top() const { return y; }

private:
    float y;
    float gap;
};
