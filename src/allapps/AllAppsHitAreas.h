#pragma once
// Where on the panel a point is: the panel's click and hover targets for its
// size and what it shows. Content DIP; no Windows calls.

#include <cstddef>
#include <cstdint>

struct AllAppsHitAreas {
    float panelWidth = 760.0f;
    float panelHeight = 520.0f;
    int32_t page = 0;
    int32_t pageCount = 1;
    size_t entryCount = 0;   // the entries the pages show
    size_t letterCount = 0;  // the index bar's letters
    bool folderOpen = false;
    bool hiddenView = false;
    bool anyHidden = false;
    bool searchEmpty = true;

    // The slot under the point when an entry shows there, else -1.
    int HitTestTile(float x, float y) const;
    bool HitTestSearchBox(float x, float y) const;
    bool HitTestSearchClear(float x, float y) const;
    int HitTestCategoryTab(float x, float y) const;
    bool HitTestRestoreAll(float x, float y) const;
    bool HitTestPowerButton(float x, float y) const;
    bool HitTestCloseButton(float x, float y) const;
    int HitTestFooterButton(float x, float y) const;
    int HitTestIndexLetter(float x, float y) const;
    bool HitTestBackButton(float x, float y) const;
    int HitTestPageDot(float x, float y) const;
};
