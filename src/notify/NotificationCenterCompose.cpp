// How the center's frame is made: from the kept pixels of its chrome and
// cards where their look is unchanged, painting only what is new, and, while
// the thread is idle, the cards next to those shown ahead of a scroll.

#include <cmath>
#include <cstdio>

#include "notify/CenterLayout.h"
#include "notify/NotificationCenterPanel.h"
#include "notify/NotificationHits.h"
#include "notify/NotificationPlacement.h"
#include "notify/NotificationSource.h"

// With reusePaintedRows set, Compose builds the frame from cached pieces; otherwise the whole
// center is painted straight onto the surface. Both paths use one wall-clock reading, so every age
// in a frame agrees.
void NotificationCenterPanel::RedrawCenter() {
    RedrawContent(L"NotificationCenterPanel::RedrawCenter", [&](CompositionHost& host) {
        if (!shared.device->dwriteFactory || !shared.device->d2dFactory) return;
        FILETIME now = shared.system.systemTime();
        if (reusePaintedRows) {
            Compose(now);
        } else {
            host.Paint(Content().surface, [&](ID2D1DeviceContext* dc) { PaintCenter(dc, now); });
        }
    });
}

// Builds the frame from three caches: the chrome, one pixel block per card keyed by item id, and
// the assembled frame. Each piece carries a look string, and a piece whose stored look and size
// match the current ones is reused as pixels. Afterwards, cards far from the view are forgotten
// and a paint-ahead message is posted.
void NotificationCenterPanel::Compose(FILETIME now) {
    CompositionHost& host = *shared.host;
    const int w = Content().width, h = Content().height;
    const float s = shared.scale;
    const bool dark = Glass().dark;
    const int32_t count = static_cast<int32_t>(items.size());
    // A new frame may change which rows border the view, so painting ahead starts over.
    paintAheadDone = false;
    const CenterHitRects rects = BuildCenterHits(panelWidth, panelHeight, count, scrollRow, visibleRows);
    hits = FlattenCenterHits(rects);

    // What each piece looks like now: the chrome (header, empty state and
    // footer, which leave the cards' places clear) and every card shown.
    wchar_t chrome[160] = {};
    // Sizes, scale, item count, hover, do-not-disturb and theme all enter the chrome's look, so a
    // change in any of them repaints the chrome.
    _snwprintf(chrome, 159, L"%d|%d|%.3f|%.3f|%.3f|%d|%d|%d|%d|%d", w, h, static_cast<double>(s),
               static_cast<double>(panelWidth), static_cast<double>(panelHeight), count, hoverId,
               hoverIndex == -1 ? hoverId : 0, doNotDisturb ? 1 : 0, dark ? 1 : 0);
    const bool chromeKept = cards.chromeLook == chrome && cards.chrome.Width() == w && cards.chrome.Height() == h;
    struct Card {
        int32_t index;
        float y;
        RECT box;  // pixels of the surface
        std::wstring look;
        bool kept;
    };
    std::vector<Card> shown;
    int missing = 0;
    // Rows come in pairs: the close button, whose index names the item, then the card, whose top
    // places it. A trailing odd entry is skipped.
    for (size_t k = 0; k + 1 < rects.rows.size(); k += 2) {
        Card card;
        card.index = rects.rows[k].index;
        card.y = rects.rows[k + 1].top;
        card.box = CardBox(card.y);
        const bool hovered = hoverIndex == card.index && (hoverId == kHitCard || hoverId == kHitCardClose);
        card.look = CardLook(card.index, card.y, hovered, now);
        card.kept = CardKept(card.index, card.look, card.box);
        missing += card.kept ? 0 : 1;
        shown.push_back(std::move(card));
    }

    // For example, opening the center with five uncached cards gives missing 5, so there is one
    // full paint. A single new card gives missing 1 and is painted alone on a scratch surface.
    if (missing >= 2) {
        // Much is new (the first frame, a new list): one paint of everything,
        // from which the pieces are kept.
        if (!host.Paint(Content().surface, [&](ID2D1DeviceContext* dc) { PaintCenter(dc, now); })) return;
        const raster::Image& whole = Content().surface.Pixels();
        cards.chrome = whole;
        for (const Card& card : shown) {
            NotificationCardCache::Card& row = cards.rows[items[card.index].id];
            row.pixels.Reset(card.box.right - card.box.left, card.box.bottom - card.box.top);
            CutBlock(whole, card.box, row.pixels);
            row.look = card.look;
            // Clearing each card's block from the chrome copy leaves the chrome as the bare
            // background that card blocks are later laid on.
            ClearBlock(cards.chrome, card.box);
        }
        cards.chromeLook = chrome;
    } else {
        if (!chromeKept) {
            // The look is cleared before the scratch paint, so a failed paint leaves no key that
            // still matches half-written pixels.
            cards.chromeLook.clear();
            if (!cards.PaintScratch(
                    host, w, h, 0, 0, [&](ID2D1DeviceContext* dc) { PaintCenterChrome(dc); }, cards.chrome)) {
                return;
            }
            cards.chromeLook = chrome;
        }
        // The frame restarts from the chrome every time, so blocks from an earlier frame never
        // linger.
        cards.frame = cards.chrome;
        raster::Image& frame = cards.frame;
        for (const Card& card : shown) {
            NotificationCardCache::Card& row = cards.rows[items[card.index].id];
            if (!card.kept) {
                // The look is cleared first for the same reason as the chrome's: a failed paint
                // must not leave a matching key.
                row.look.clear();
                if (!cards.PaintScratch(
                        host, card.box.right - card.box.left, card.box.bottom - card.box.top, card.box.left,
                        card.box.top, [&](ID2D1DeviceContext* dc) { PaintCenterRow(dc, card.index, card.y, now); },
                        row.pixels)) {
                    return;
                }
                row.look = card.look;
            }
            PlaceBlock(row.pixels, frame, card.box.left, card.box.top);
        }
        host.PaintPixels(Content().surface, frame);
    }

    ForgetFarCards();
    if (Window() && !paintAheadPosted) {
        // At most one paint-ahead message is outstanding. If posting fails the flag stays clear,
        // so the next compose tries again.
        paintAheadPosted = PostMessageW(Window(), kPaintAheadMessage, 0, 0) != FALSE;
    }
}

// The box is the card's rectangle, inset 14 DIP and 84 DIP tall, converted to pixels, rounded
// outwards and then grown by one more pixel on each side. Example: at scale 1.5 with y 60 and
// panelWidth 360, the box is left floor(21)-1=20, top 90-1=89, right ceil(519)+1=520 and bottom
// ceil(216)+1=217.
RECT NotificationCenterPanel::CardBox(float y) const {
    const float s = shared.scale;
    return {static_cast<LONG>(std::floor(14.0f * s)) - 1, static_cast<LONG>(std::floor(y * s)) - 1,
            static_cast<LONG>(std::ceil((panelWidth - 14.0f) * s)) + 1,
            static_cast<LONG>(std::ceil((y + 84.0f) * s)) + 1};
}

// A hovered card shows the close button instead of its age, so the hovered id stands in the key in
// place of the time. The icon counts only when it has the 32×32×4 byte size that DrawAppIcon
// draws.
std::wstring NotificationCenterPanel::CardLook(int32_t index, float y, bool hovered, FILETIME now) {
    const NotificationItem& item = items[index];
    const float scale = shared.scale;
    const uint64_t nowValue = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const std::wstring corner = hovered ? std::to_wstring(hoverId) : FormatRelativeTime(item.arrivalTime, nowValue);
    const std::vector<uint8_t>* icon = shared.LoadedIcon(item);
    // Kept cards move by whole pixels only: the part of a pixel where the
    // card starts belongs to its look.
    return CardLookKey(item, corner, hovered, Glass().dark, scale, y * scale - std::floor(y * scale),
                       icon && icon->size() == 32u * 32u * 4u);
}

bool NotificationCenterPanel::CardKept(int32_t index, const std::wstring& look, const RECT& box) const {
    return cards.Kept(items[index].id, look, box);
}

void NotificationCenterPanel::ForgetFarCards() { cards.ForgetFar(items, scrollRow, visibleRows, kRowsPaintedAhead); }

// Paints at most one missing card per call. It tries the row just below the view, then the row
// just above, then rows two away, and so on up to kRowsPaintedAhead. It returns true when it
// painted a card. When every candidate is cached or out of range, paintAheadDone stops further
// work until the next Compose.
bool NotificationCenterPanel::PaintNextRowAhead() {
    const GraphicsDevice* device = shared.device;
    if (!visible || !reusePaintedRows || paintAheadDone || !shared.host || !device || !device->dwriteFactory) {
        return false;
    }
    const int32_t count = static_cast<int32_t>(items.size());
    const CenterHitRects rects = BuildCenterHits(panelWidth, panelHeight, count, scrollRow, visibleRows);
    // Fewer than one pair of rects means no row is shown, so no neighbour can be placed.
    if (rects.rows.size() < 2) return false;
    // A row above those shown comes in at the top card's place, one below at the bottom card's.
    const int32_t first = rects.rows.front().index;
    const int32_t last = rects.rows[rects.rows.size() - 2].index;
    const float topY = rects.rows[1].top;
    const float bottomY = rects.rows.back().top;
    const FILETIME now = shared.system.systemTime();
    for (int32_t step = 1; step <= kRowsPaintedAhead; ++step) {
        for (const int32_t index : {last + step, first - step}) {
            if (index < 0 || index >= count) continue;
            // Example: with rows 3 to 6 shown, step 1 tries row 7 at the bottom card's y and row 2
            // at the top card's y, then step 2 tries rows 8 and 1.
            const float y = index > last ? bottomY : topY;
            const RECT box = CardBox(y);
            // The hover outlives a scroll: a hovered row painted ahead is kept hovered.
            const bool hovered = hoverIndex == index && (hoverId == kHitCard || hoverId == kHitCardClose);
            const std::wstring look = CardLook(index, y, hovered, now);
            if (CardKept(index, look, box)) continue;
            NotificationCardCache::Card& row = cards.rows[items[index].id];
            row.look.clear();
            if (!cards.PaintScratch(
                    *shared.host, box.right - box.left, box.bottom - box.top, box.left, box.top,
                    [&](ID2D1DeviceContext* dc) { PaintCenterRow(dc, index, y, now); }, row.pixels)) {
                return false;
            }
            row.look = look;
            ForgetFarCards();
            return true;
        }
    }
    paintAheadDone = true;
    return false;
}
