// The per-frame step: the page slide, the hover field over the grid, the
// magnified index letters, and paging by wheel.
#include <algorithm>
#include <cmath>

#include "allapps/AllAppsGeometry.h"
#include "allapps/AllAppsWindow.h"

namespace {

// The page-slide distance in DIP. ApplyPageOffset multiplies it by scale to get pixels.
constexpr float kSlideDistance = 58.0f;
constexpr float kSlideStartOpacity = 0.62f;
constexpr float kSlideRate = 24.0f;
constexpr float kTileRate = 20.0f;
constexpr int kWheelNotch = 120;
constexpr uint64_t kWheelGapMs = 220;
constexpr uint64_t kFinePageGapMs = 150;

bool Settled(const Spring& spring) { return spring.Settled(); }

}  // namespace

bool AllAppsWindow::IsAnimating() const {
    if (!visible) return false;
    // While the window is visible, this stays true until both springs have settled and the tile,
    // index and slide flags are all clear.
    return !(Settled(gridSpring) && Settled(indexSpring) && !tilesAnimating && !indexAnimating && !sliding);
}

void AllAppsWindow::ApplyPageOffset() {
    if (!tileContainer) return;
    tileContainer.Offset({slideOffset * scale, 0.0f, 0.0f});
    tileContainer.Opacity(std::clamp(slideOpacity, 0.0f, 1.0f));
}

void AllAppsWindow::GoToPage(int targetPage, int direction) {
    // With zero or one page the target clamps to 0. Asking for the current page does nothing, so a
    // running slide is not restarted.
    const int target = std::clamp(targetPage, 0, std::max(pageCount - 1, 0));
    if (target == page) return;
    page = target;
    // The slot under the pointer now holds a different entry, so the hover is cleared before the
    // page is rebuilt and the hover redrawn.
    hoveredSlot = -1;
    RedrawPageDots();
    RebuildPageVisuals(LabelPace::SpreadOverFrames);
    RedrawHover();
    slideOpacity = kSlideStartOpacity;
    sliding = true;
    // A forward move starts the new page 58 DIP to the right and a backward move 58 DIP to the
    // left. Tick then eases the offset to 0 and the opacity from 0.62 to 1.
    slideOffset = direction >= 0 ? kSlideDistance : -kSlideDistance;
    ApplyPageOffset();
    FireRequestFrame();
}

void AllAppsWindow::HandleWheel(int delta, bool horizontal) {
    if (pageCount <= 1 || delta == 0) return;
    // Vertical delta is negated so that a wheel turned toward the user (negative delta) pages
    // forward, the same as a positive horizontal delta.
    const int d = horizontal ? delta : -delta;
    const uint64_t now = tickCount();
    // The accumulated scroll is dropped after 220 ms without wheel input, or when the direction
    // reverses.
    if (now - lastWheelAt > kWheelGapMs || (wheelAccum != 0 && (d > 0) != (wheelAccum > 0))) wheelAccum = 0;
    wheelAccum += d;
    lastWheelAt = now;
    // Less than one notch per message is treated as fine scrolling, as from a touchpad.
    const bool fine = std::abs(delta) < kWheelNotch;
    // Coarse input turns one page per full notch: a delta of -240 turns two pages in this loop.
    // Fine input turns at most one page per 150 ms; inside that gap it keeps up to 119 of
    // progress, and after a turn it starts again from zero.
    while (std::abs(wheelAccum) >= kWheelNotch) {
        if (fine && now - lastWheelPageAt < kFinePageGapMs) {
            wheelAccum = std::clamp(wheelAccum, -kWheelNotch + 1, kWheelNotch - 1);
            break;
        }
        const int dir = wheelAccum > 0 ? 1 : -1;
        wheelAccum -= dir * kWheelNotch;
        if (fine) wheelAccum = 0;
        lastWheelPageAt = now;
        // At the first or last page the notch is still used up, but no page turns.
        if (page + dir >= 0 && page + dir <= pageCount - 1) GoToPage(page + dir, dir);
    }
}

void AllAppsWindow::Tick(float dt) {
    // With no window or no slots there is nothing to animate. Clearing the flags lets IsAnimating
    // report false.
    if (!visible || !TileSlotsBuilt()) {
        tilesAnimating = indexAnimating = sliding = false;
        return;
    }
    // The slide is paused while dragging, so the offset stays where the drag left it.
    if (sliding && !dragging) {
        slideOffset = ExpApproach(slideOffset, 0.0f, kSlideRate, dt);
        slideOpacity = ExpApproach(slideOpacity, 1.0f, kSlideRate, dt);
        // The slide snaps to rest once it is within 0.25 DIP and 0.01 opacity of its target.
        if (std::fabs(slideOffset) < 0.25f && std::fabs(slideOpacity - 1.0f) < 0.01f) {
            slideOffset = 0.0f;
            slideOpacity = 1.0f;
            sliding = false;
        }
        ApplyPageOffset();
    }

    // Read before stepping, so a spring that settles during this frame still triggers a final
    // redraw below.
    const bool indexWasMoving = !indexSpring.Settled();
    gridSpring.Step(dt);
    indexSpring.Step(dt);

    // With magnify off, or with the grid spring at 0, every tile's target is the rest pose and the
    // tiles ease back to it.
    const float a = magnifyEnabled ? std::clamp(gridSpring.value, 0.0f, 1.0f) : 0.0f;
    bool moving = false;
    for (AllAppsTileSlot& slot : tileSlots) {
        if (!slot.visible) continue;
        HoverTarget want;
        if (a > 0.001f && pointerInGrid) want = GridHoverTarget(slot.centerX - pointerX, slot.centerY - pointerY, a);
        slot.scale = ExpApproach(slot.scale, want.scale, kTileRate, dt);
        slot.offsetX = ExpApproach(slot.offsetX, want.x, kTileRate, dt);
        slot.offsetY = ExpApproach(slot.offsetY, want.y, kTileRate, dt);
        // A tile close enough to its target snaps onto it exactly, so small leftovers never keep
        // the animation running.
        if (std::fabs(slot.scale - want.scale) > 0.002f || std::fabs(slot.offsetX - want.x) > 0.02f ||
            std::fabs(slot.offsetY - want.y) > 0.02f) {
            moving = true;
        } else {
            slot.scale = want.scale;
            slot.offsetX = want.x;
            slot.offsetY = want.y;
        }
    }
    tilesAnimating = moving;
    UpdateTileTransforms();

    if (indexLetters.size() < 2) {
        // No bar is drawn for fewer than two letters: nothing of it is moving
        // (a search can empty it while its letters were still growing).
        indexAnimating = false;
        return;
    }
    // Resizing keeps existing values and starts new letters at rest (scale 1, lift 0).
    if (letterScales.size() != indexLetters.size()) letterScales.resize(indexLetters.size(), 1.0f);
    if (letterLifts.size() != indexLetters.size()) letterLifts.resize(indexLetters.size(), 0.0f);
    const float ia = magnifyEnabled ? std::clamp(indexSpring.value, 0.0f, 1.0f) : 0.0f;
    // A frame-rate independent easing factor. At dt = 1/60 s, k = 1 - e^-0.367 ≈ 0.31. dt is
    // clamped so a long stall moves at most k ≈ 0.67 per frame.
    const float k = 1.0f - std::exp(-22.0f * std::clamp(dt, 0.001f, 0.05f));
    const IndexBarLayout bar = IndexBarFor(panelWidth, indexLetters.size());
    bool lettersMoving = false;
    for (size_t i = 0; i < indexLetters.size(); ++i) {
        LetterTarget want;
        if (ia > 0.001f && pointerOnIndexBar) want = IndexLetterTarget(LetterCenterX(bar, i) - indexPointerX, ia);
        float& s = letterScales[i];
        float& lift = letterLifts[i];
        s += (want.scale - s) * k;
        if (std::fabs(want.scale - s) < 0.001f) s = want.scale;
        lift += (want.lift - lift) * k;
        if (std::fabs(want.lift - lift) < 0.001f) lift = want.lift;
        if (std::fabs(s - want.scale) > 0.002f || std::fabs(lift - want.lift) > 0.02f) {
            lettersMoving = true;
        } else {
            s = want.scale;
            lift = want.lift;
        }
    }
    if (lettersMoving) {
        indexAnimating = true;
        RedrawIndexBar();
        return;
    }
    // After the letters stop, the bar is redrawn once more to show the settled pose. This also
    // happens if the index spring moved this frame or the bar was animating before.
    const bool redrawSettled = indexWasMoving || !indexSpring.Settled() || indexAnimating;
    indexAnimating = false;
    if (redrawSettled) RedrawIndexBar();
}

void AllAppsWindow::UpdateTileTransforms() {
    const float s = scale;
    for (AllAppsTileSlot& slot : tileSlots) {
        if (!slot.visible || !slot.iconVisual || !slot.labelVisual) continue;
        // The icon grows around the centre of its cell, rises by 0.55 of its growth, and the label
        // drops by 0.32 of it. For example, a 50 DIP icon at scale 1.42 is 71 DIP: 21 DIP of
        // growth lifts the icon 11.55 DIP and lowers the label 6.72 DIP.
        const float size = slot.iconSize * slot.scale;
        slot.iconVisual.Size({size * s, size * s});
        slot.iconVisual.Offset({s * ((slot.cellWidth - size) * 0.5f + slot.offsetX),
                                s * (6.0f - (size - slot.iconSize) * 0.55f + slot.offsetY), 0.0f});
        slot.labelVisual.Offset({s * (slot.offsetX * 0.35f + 4.0f),
                                 s * (slot.iconSize + 11.0f + (size - slot.iconSize) * 0.32f + slot.offsetY * 0.4f),
                                 0.0f});
    }
}
