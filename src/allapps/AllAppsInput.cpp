// The launcher's hit tests and its pointer and keyboard input: what a click,
// a drag, a wheel notch or a key does to the panel's state.
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "allapps/AllAppsGeometry.h"
#include "allapps/AllAppsSearchText.h"
#include "allapps/AllAppsWindow.h"
#include "platform/Log.h"

namespace {

// Timer id for the caret blink; WM_TIMER returns false for any other id, so other timers go on to
// default handling.
constexpr UINT_PTR kCaretTimer = 1;
// An armed press becomes a page drag only after more than 14 DIP of horizontal travel that clearly
// outweighs the vertical (see OnPointerMove).
constexpr float kDragStartDip = 14.0f;
// On release, a drag farther than 54 DIP either way turns the page when there is one to turn to; a
// shorter drag slides back.
constexpr float kPageTurnDip = 54.0f;
// A paste stops once the search holds 128 UTF-16 units; typed characters in OnChar are not held to
// this cap.
constexpr size_t kPasteLimit = 128;

// The grid is four rows sharing the panel height minus 208 DIP, with a floor of 100 so each row
// stays at least 25 tall: height 520 gives 312 / 4 = 78; height 250 gives max(42, 100) / 4 = 25.
float CellHeight(float h) { return std::max(h - 208.0f, 100.0f) / 4.0f; }

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// Appends the printable units of text, stopping at `units`, at the first NUL or once search
// reaches `limit`, and keeping surrogate pairs whole; returns whether anything was added, so
// callers refresh only on a real change.
bool AppendPastedText(std::wstring& search, const wchar_t* text, size_t units, size_t limit) {
    bool appended = false;
    for (size_t i = 0; i < units && text[i] != 0 && search.size() < limit; ++i) {
        const wchar_t unit = text[i];
        if (!IsPrintableUnit(unit)) continue;
        if (IsLowSurrogate(unit)) continue;  // half of a pair: nothing a search can match
        if (IsHighSurrogate(unit)) {
            // The pair counts only when its low half lies inside the bound as well; a high half at
            // the end of the block, or one followed by anything else, is dropped.
            const bool whole = i + 1 < units && IsLowSurrogate(text[i + 1]);
            if (!whole) continue;
            // Stops the paste rather than split a pair at the cap: with limit 128 and 127 units
            // already held, a pair would make 129, so nothing more is added, not even a later
            // single unit.
            if (search.size() + 2 > limit) break;
            search.push_back(unit);
            // Pre-increment consumes the low half here, so the loop does not visit it again as a
            // stray low half.
            search.push_back(text[++i]);
        } else {
            search.push_back(unit);
        }
        appended = true;
    }
    return appended;
}

// Backspace removes one character: the last two units go together when they form a surrogate pair,
// otherwise one unit goes; an empty string is left as it is.
void RemoveLastCharacter(std::wstring& search) {
    const size_t size = search.size();
    if (size == 0) return;
    const bool pair = size >= 2 && IsLowSurrogate(search[size - 1]) && IsHighSurrogate(search[size - 2]);
    search.resize(size - (pair ? 2 : 1));
}

// `slot` is relative to the current page: the list index is page * kSlotsPerPage + slot, and slots
// past the end of the list are ignored. A folder opens in place, with the page remembered so
// CloseFolder can return to it; anything else starts.
void AllAppsWindow::ActivateEntry(int slot) {
    if (slot < 0) return;
    const size_t index = static_cast<size_t>(page) * kSlotsPerPage + static_cast<size_t>(slot);
    if (index >= visibleEntries.size()) return;
    const InstalledApp* entry = visibleEntries[index];
    if (entry->isFolder) {
        pageBeforeFolder = page;
        openFolder = entry;
        page = 0;
        hoveredSlot = -1;
        backHovered = false;
        RefreshAll();
        return;
    }
    // Copied: the entry lives in a catalog that may be replaced while it starts.
    StartEntry(InstalledApp(*entry));
}

// Needs both hooks, and a non-empty plan from planLaunch. The panel hides before the launch
// starts; on false it stays as it was, and callers such as the menus take the foreground back
// themselves.
bool AllAppsWindow::StartEntry(const InstalledApp& entry) {
    if (!planLaunch || !startLaunch) return false;
    const EntryLaunch launch = planLaunch(entry);
    if (!launch) return false;
    Hide();
    startLaunch(launch);
    return true;
}

// Grants foreground permission, asks for the foreground, falls back to SwitchToThisWindow when
// that is refused, and then takes keyboard focus. Each step is timed, and a log line is written
// only when the whole took more than 7 ms.
void AllAppsWindow::ActivateForeground() {
    if (!Window() || !IsWindow(Window())) return;
    const uint64_t start = GetTickCount64();
    AllowSetForegroundWindow(ASFW_ANY);
    const bool foregroundOk = SetForegroundWindow(Window()) != FALSE;
    const uint64_t afterSet = GetTickCount64();
    if (!foregroundOk) SwitchToThisWindow(Window(), TRUE);
    const uint64_t afterSwitch = GetTickCount64();
    SetFocus(Window());
    const uint64_t end = GetTickCount64();
    if (end - start > 7) {
        LogMessage(L"AllApps perf: activate fgOk=%d setfg=%llu switch=%llu focus=%llu", foregroundOk ? 1 : 0,
                   static_cast<unsigned long long>(afterSet - start),
                   static_cast<unsigned long long>(afterSwitch - afterSet),
                   static_cast<unsigned long long>(end - afterSwitch));
    }
}

// Any change to the search filters the list anew, so the index letter and the page go back to the
// start; the IME window is then moved to follow the new end of the text.
void AllAppsWindow::SearchEdited() {
    indexLetter = 0;
    page = 0;
    RestartCaretBlink();
    RefreshAll(LabelPace::SpreadOverFrames);
    UpdateImeWindow();
}

// The composition is dropped together with the text, so Escape and Delete leave nothing pending in
// the box.
void AllAppsWindow::ClearSearch() {
    searchText.clear();
    imeComposition.clear();
    SearchEdited();
}

// Returns to the page saved by ActivateEntry when the folder was opened.
void AllAppsWindow::CloseFolder() {
    openFolder = nullptr;
    page = pageBeforeFolder;
    hoveredSlot = -1;
    backHovered = false;
    RefreshAll(LabelPace::SpreadOverFrames);
}

// Callers set the new filter fields first; this only resets the page and the hover and refreshes.
void AllAppsWindow::FilterChanged() {
    page = 0;
    hoveredSlot = -1;
    RefreshAll(LabelPace::SpreadOverFrames);
}

// The blink restarts from the current tick even without a window; the timer runs at the blink's
// interval while it is blinking and is killed once it stops.
void AllAppsWindow::RestartCaretBlink() {
    const bool blinking = caretBlink.Restart(tickCount());
    if (!Window()) return;
    if (blinking) {
        SetTimer(Window(), kCaretTimer, caretBlink.IntervalMs(), nullptr);
    } else {
        KillTimer(Window(), kCaretTimer);
    }
}

void AllAppsWindow::FocusSearch(bool placeIme) {
    RestartCaretBlink();
    if (placeIme) UpdateImeWindow();
    RedrawChrome();
}

// A press first brings the panel to the foreground when it lacks either the foreground or the
// focus. A press on the search box only focuses it. A press in the grid arms a drag only when
// there is more than one page; nothing is captured until OnPointerMove sees enough travel.
void AllAppsWindow::OnPointerDown(float x, float y) {
    if (Window() && (GetForegroundWindow() != Window() || GetFocus() != Window())) ActivateForeground();
    if (HitAreas().HitTestSearchBox(x, y)) {
        FocusSearch(true);
        return;
    }
    const float ch = CellHeight(panelHeight);
    // The grid runs from kGridLeft to panelWidth - kGridLeft across, and four CellHeight rows down
    // from kGridTop; OnPointerMove uses the same test.
    if (pageCount > 1 && x >= kGridLeft && x < panelWidth - kGridLeft && y >= kGridTop && y < kGridTop + 4.0f * ch) {
        dragArmed = true;
        dragging = false;
        dragStartX = x;
        dragStartY = y;
    }
}

void AllAppsWindow::OnPointerMove(float x, float y) {
    if (Window()) {
        // TME_LEAVE ends once a leave has been sent, so each move asks for it again; WM_MOUSELEAVE
        // below then clears every hover.
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, Window(), 0};
        TrackMouseEvent(&track);
    }
    if (dragArmed) {
        float dx = x - dragStartX;
        const float dy = y - dragStartY;
        // Example: dx = 20 with dy = 15 starts the drag (18.75 < 20); with dy = 17 it does not
        // (21.25 > 20), so a mostly vertical gesture stays a press.
        if (!dragging && std::fabs(dx) > kDragStartDip && 1.25f * std::fabs(dy) < std::fabs(dx)) {
            dragging = true;
            // Capture keeps moves and the release arriving if the pointer leaves the window
            // mid-drag.
            if (Window()) SetCapture(Window());
            hoveredSlot = -1;
            RedrawHover();
        }
        if (dragging) {
            // Rubber band at either end: pulling past the first or the last page moves only 30% as
            // far, so dx = 100 on page 0 shows as 30.
            if ((dx > 0.0f && page == 0) || (dx < 0.0f && page >= pageCount - 1)) dx *= 0.3f;
            slideOffset = dx;
            // The page fades as it moves, bottoming out at 0.72: an offset of 100 gives about
            // 0.72, and any offset of 100.8 or more gives exactly 0.72.
            slideOpacity = 1.0f - std::min(std::fabs(dx) / 360.0f, 0.28f);
            ApplyPageOffset();
            // While dragging, no hover states change.
            return;
        }
    }

    // Every hover test below reads this one snapshot of the hit areas.
    const AllAppsHitAreas areas = HitAreas();
    const int slot = areas.HitTestTile(x, y);
    const int tab = areas.HitTestCategoryTab(x, y);
    const bool back = areas.HitTestBackButton(x, y);
    const bool close = areas.HitTestCloseButton(x, y);
    const int footer = areas.HitTestFooterButton(x, y);
    const int letter = areas.HitTestIndexLetter(x, y);
    const bool search = areas.HitTestSearchBox(x, y);
    const bool clear = areas.HitTestSearchClear(x, y);
    const bool restore = areas.HitTestRestoreAll(x, y);
    const bool power = areas.HitTestPowerButton(x, y);

    const float ch = CellHeight(panelHeight);
    const bool inGrid = x >= kGridLeft && x < panelWidth - kGridLeft && y >= kGridTop && y < kGridTop + 4.0f * ch;
    // The grid spring is driven toward 1 while the pointer is over the grid and toward 0 once on
    // leaving; pointerInGrid keeps the leave from firing again on each move outside.
    if (inGrid) {
        pointerInGrid = true;
        pointerX = x;
        pointerY = y;
        gridSpring.target = 1.0f;
        tilesAnimating = true;
        FireRequestFrame();
    } else if (pointerInGrid) {
        pointerInGrid = false;
        gridSpring.target = 0.0f;
        tilesAnimating = true;
        FireRequestFrame();
    }
    // The index bar's spring follows the same pattern, keyed on a letter being under the pointer.
    if (letter >= 0) {
        pointerOnIndexBar = true;
        indexPointerX = x;
        indexSpring.target = 1.0f;
        indexAnimating = true;
        FireRequestFrame();
    } else if (pointerOnIndexBar) {
        pointerOnIndexBar = false;
        indexSpring.target = 0.0f;
        indexAnimating = true;
        FireRequestFrame();
    }

    // Each group redraws only its own part, and only when one of its values changed.
    if (slot != hoveredSlot) {
        hoveredSlot = slot;
        RedrawHover();
    }
    if (letter != hoveredLetter) {
        hoveredLetter = letter;
        RedrawIndexBar();
    }
    if (tab != hoveredTab || back != backHovered || close != closeHovered || footer != hoveredFooter ||
        search != searchHovered || clear != searchClearHovered || restore != restoreAllHovered ||
        power != powerHovered) {
        hoveredTab = tab;
        backHovered = back;
        closeHovered = close;
        hoveredFooter = footer;
        searchHovered = search;
        searchClearHovered = clear;
        restoreAllHovered = restore;
        powerHovered = power;
        RedrawChrome();
    }
}

// A release with no drag under way, including an armed press that never passed the threshold, is a
// click.
void AllAppsWindow::OnRelease(float x, float y) {
    const bool wasDragging = dragging;
    // Cleared before ReleaseCapture below, so the WM_CAPTURECHANGED it sends finds no drag and
    // does not start a second slide.
    dragArmed = dragging = false;
    if (!wasDragging) {
        OnClick(x, y);
        return;
    }
    if (Window() && GetCapture() == Window()) ReleaseCapture();
    const float dx = x - dragStartX;
    if (dx < -kPageTurnDip && page + 1 < pageCount) {
        GoToPage(page + 1, +1);
    } else if (dx > kPageTurnDip && page > 0) {
        GoToPage(page - 1, -1);
    } else {
        // Too short, or no page that way: the page slides back to rest over the coming frames.
        sliding = true;
        FireRequestFrame();
    }
}

// Targets are tried in a fixed order and the first match wins. Points outside the panel's own
// rectangle, which are in the window's inset margin, hide the panel like the close button does.
void AllAppsWindow::OnClick(float x, float y) {
    if (x < 0.0f || x > panelWidth || y < 0.0f || y > panelHeight) {
        Hide();
        return;
    }
    if (HitAreas().HitTestCloseButton(x, y)) {
        Hide();
        return;
    }
    // The clear test comes before the search box test, so a point in both counts as the clear
    // button, as WM_SETCURSOR also treats it.
    if (HitAreas().HitTestSearchClear(x, y)) {
        searchClearHovered = false;
        ClearSearch();
        return;
    }
    if (HitAreas().HitTestSearchBox(x, y)) {
        ActivateForeground();
        FocusSearch(true);
        return;
    }
    if (HitAreas().HitTestRestoreAll(x, y)) {
        // The local set is cleared at once so the refresh shows every entry; the callback tells
        // the owner.
        hiddenKeys.clear();
        if (callbacks.onUnhideAll) callbacks.onUnhideAll();
        hoveredSlot = -1;
        restoreAllHovered = false;
        RefreshAll();
        return;
    }
    if (HitAreas().HitTestBackButton(x, y)) {
        CloseFolder();
        return;
    }
    const int tab = HitAreas().HitTestCategoryTab(x, y);
    // Entering the hidden view happens only once; clicking its tab again does nothing.
    if (tab == kAllAppsTabHidden) {
        if (!hiddenView) {
            hiddenView = true;
            indexLetter = 0;
            FilterChanged();
        }
        return;
    }
    if (tab >= 0) {
        // A category tab also counts as a change when the hidden view is showing, even if it is
        // the same tab, so clicking it leaves the hidden view.
        if (hiddenView || tab != categoryTab) {
            hiddenView = false;
            categoryTab = tab;
            indexLetter = 0;
            FilterChanged();
        }
        return;
    }
    const int letter = HitAreas().HitTestIndexLetter(x, y);
    if (letter >= 0) {
        const uint16_t value = indexLetters[static_cast<size_t>(letter)];
        // Clicking the letter already chosen turns the letter filter off (0); any other letter
        // replaces it.
        const uint16_t next = value == indexLetter ? 0 : value;
        if (next != indexLetter) {
            indexLetter = next;
            FilterChanged();
        }
        return;
    }
    const int dot = HitAreas().HitTestPageDot(x, y);
    if (dot >= 0) {
        // The slide direction follows which side of the current page the dot is on.
        if (dot != page) GoToPage(dot, dot > page ? +1 : -1);
        return;
    }
    if (HitAreas().HitTestPowerButton(x, y)) {
        menus.ShowPowerMenu(panelWidth, panelHeight);
        return;
    }
    const int footer = HitAreas().HitTestFooterButton(x, y);
    // Footer button 0 opens settings and 1 starts the task manager, each after hiding; any other
    // footer value falls through to the tile test.
    if (footer == 0) {
        Hide();
        if (openSettings) openSettings();
        return;
    }
    if (footer == 1) {
        Hide();
        if (launchApp) launchApp(L"taskmgr.exe", L"");
        return;
    }
    const int slot = HitAreas().HitTestTile(x, y);
    if (slot >= 0) ActivateEntry(slot);
}

// Returns true when the key was handled, false to leave it to default processing and the WM_CHAR
// that follows.
bool AllAppsWindow::OnKeyDown(WPARAM key) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
        case VK_ESCAPE:
            // Escape works in layers: first it clears the search or composition, then it closes an
            // open folder, and only then it hides the panel.
            if (searchText.empty() && imeComposition.empty()) {
                if (openFolder) {
                    CloseFolder();
                } else {
                    Hide();
                }
            } else {
                ClearSearch();
            }
            return true;
        case 'V':
            // Plain V is not handled here, so its WM_CHAR types the letter.
            if (!control) return false;
            PasteFromClipboard();
            return true;
        case VK_BACK:
            // Ctrl+Backspace acts like Delete and clears the whole search; plain Backspace is left
            // to OnChar, which removes one character.
            if (!control) return false;
            [[fallthrough]];
        case VK_DELETE:
            if (searchText.empty()) return false;
            ClearSearch();
            return true;
        case VK_LEFT:
            if (page <= 0) return false;
            GoToPage(page - 1, -1);
            return true;
        case VK_RIGHT:
            if (page + 1 >= pageCount) return false;
            GoToPage(page + 1, +1);
            return true;
        default:
            return false;
    }
}

// Escape is ignored here because OnKeyDown has already acted on the key. Enter calls
// ActivateEntry(0), which adds the page offset, so it opens the first tile of the current page.
void AllAppsWindow::OnChar(wchar_t unit) {
    if (unit == 0x1B) return;
    if (unit == 0x0D) {
        if (!visibleEntries.empty()) ActivateEntry(0);
        return;
    }
    // Backspace on an empty search steps out of an open folder.
    if (unit == 0x08) {
        if (!searchText.empty()) {
            RemoveLastCharacter(searchText);
            SearchEdited();
        } else if (openFolder) {
            CloseFolder();
        }
        return;
    }
    if (!IsPrintableUnit(unit)) return;
    searchText.push_back(unit);
    SearchEdited();
}

// Opening the clipboard fails while another window holds it; the paste is then dropped without
// retrying.
void AllAppsWindow::PasteFromClipboard() {
    if (!OpenClipboard(Window())) return;
    bool appended = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Clipboard text need not be terminated: the block's size bounds the scan.
            appended = AppendPastedText(searchText, text, GlobalSize(data) / sizeof(wchar_t), kPasteLimit);
            GlobalUnlock(data);
        }
    }
    if (appended) SearchEdited();
    CloseClipboard();
}

// Mouse coordinates arrive in physical pixels: dividing by scale gives DIP, and removing the inset
// makes them relative to the panel. For example, scale 1.5 and x = 300 give 200 minus the inset.
// These values are computed for every message, but only the pointer cases read them.
bool AllAppsWindow::HandleInput(UINT message, WPARAM wParam, LPARAM lParam) {
    const float x = static_cast<float>(GET_X_LPARAM(lParam)) / scale - kAllAppsInsetDip;
    const float y = static_cast<float>(GET_Y_LPARAM(lParam)) / scale - kAllAppsInsetDip;
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                // Losing activation hides the panel unless a menu or box holds menuOpen, or unless
                // the panel has been showing for less than kReopenGuardMs.
                if (visible && !menus.menuOpen && tickCount() - shownAt >= kReopenGuardMs) Hide();
            } else if (GetFocus() != Window()) {
                SetFocus(Window());
            }
            return true;
        case WM_SETFOCUS:
            searchFocused = true;
            RestartCaretBlink();
            UpdateImeWindow();
            RedrawChrome();
            return true;
        case WM_KILLFOCUS:
            searchFocused = false;
            // Losing focus stops the blink and drops any unfinished composition.
            caretBlink.Stop();
            KillTimer(Window(), kCaretTimer);
            imeComposition.clear();
            RedrawChrome();
            return true;
        case WM_SETCURSOR: {
            // Only the client area gets a custom cursor; other hit codes return false for default
            // handling.
            if (LOWORD(lParam) != HTCLIENT) return false;
            POINT point;
            GetCursorPos(&point);
            ScreenToClient(Window(), &point);
            const float px = static_cast<float>(point.x) / scale - kAllAppsInsetDip;
            const float py = static_cast<float>(point.y) / scale - kAllAppsInsetDip;
            const bool text = HitAreas().HitTestSearchBox(px, py) && !HitAreas().HitTestSearchClear(px, py);
            SetCursor(LoadCursorW(nullptr, text ? IDC_IBEAM : IDC_ARROW));
            return true;
        }
        case WM_KEYDOWN:
            // Any key shows the caret solid and restarts its blink, so the caret does not vanish
            // while typing.
            if (searchFocused) {
                RestartCaretBlink();
                ShowCaret();
            }
            return OnKeyDown(wParam);
        case WM_CHAR:
            OnChar(static_cast<wchar_t>(wParam));
            return true;
        case WM_IME_SETCONTEXT:
            // The search box draws the composition itself.
            DefWindowProcW(Window(), message, wParam, lParam & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW));
            return true;
        case WM_IME_STARTCOMPOSITION:
            // Not passed on: the input method shows no composition window of its own.
            UpdateImeWindow();
            // Clears after placing the window, so each composition starts from empty.
            imeComposition.clear();
            return true;
        case WM_IME_COMPOSITION:
            OnImeComposition(lParam);
            return true;
        case WM_IME_ENDCOMPOSITION:
            if (!imeComposition.empty()) {
                imeComposition.clear();
                RedrawChrome();
            }
            return true;
        case WM_TIMER:
            if (wParam != kCaretTimer) return false;
            // Past the timeout the caret stays shown and the timer stops until
            // the next key, click or focus change.
            if (!visible || !searchFocused || !caretBlink.Tick(tickCount())) KillTimer(Window(), kCaretTimer);
            // The caret is shown again on every tick, including the last one, so it is left
            // visible when the timer stops.
            ShowCaret();
            return true;
        case WM_MOUSEMOVE:
            OnPointerMove(x, y);
            return true;
        case WM_LBUTTONDOWN:
            if (searchFocused) {
                RestartCaretBlink();
                ShowCaret();
            }
            OnPointerDown(x, y);
            return true;
        case WM_LBUTTONUP:
            OnRelease(x, y);
            return true;
        case WM_RBUTTONUP: {
            const int slot = HitAreas().HitTestTile(x, y);
            if (slot >= 0) {
                // The menu is placed at the click's raw client pixels turned into screen
                // coordinates, not at the DIP values.
                POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ClientToScreen(Window(), &point);
                const size_t index = static_cast<size_t>(page) * kSlotsPerPage + static_cast<size_t>(slot);
                if (index < visibleEntries.size()) {
                    // A copy, so the menu does not depend on the list staying in place while it
                    // runs.
                    const InstalledApp entry = *visibleEntries[index];
                    // The hidden view offers unhiding; inside a folder, it does so only for an
                    // entry that is itself hidden.
                    const bool unhide = hiddenView && (!openFolder || AllAppsFilter::IsEntryHidden(entry, hiddenKeys));
                    menus.ShowTileMenu(entry, unhide, point, hiddenKeys);
                }
            }
            return true;
        }
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // Both wheels share one handler; the flag tells the horizontal wheel apart.
            HandleWheel(GET_WHEEL_DELTA_WPARAM(wParam), message == WM_MOUSEHWHEEL);
            return true;
        case WM_CAPTURECHANGED:
            // If capture is lost mid-drag, the drag is cancelled and the page slides back to rest.
            if (dragArmed || dragging) {
                dragArmed = dragging = false;
                sliding = true;
                FireRequestFrame();
            }
            return true;
        case WM_MOUSELEAVE: {
            // Leaving the window undoes each hover state, and redraws only the parts that had one.
            if (pointerInGrid) {
                pointerInGrid = false;
                gridSpring.target = 0.0f;
                tilesAnimating = true;
                FireRequestFrame();
            }
            if (pointerOnIndexBar) {
                pointerOnIndexBar = false;
                indexSpring.target = 0.0f;
                indexAnimating = true;
                FireRequestFrame();
            }
            if (hoveredSlot != -1) {
                hoveredSlot = -1;
                RedrawHover();
            }
            if (hoveredLetter != -1) {
                hoveredLetter = -1;
                RedrawIndexBar();
            }
            if (hoveredTab != -1 || hoveredFooter != -1 || backHovered || closeHovered || searchHovered ||
                searchClearHovered || restoreAllHovered || powerHovered) {
                hoveredTab = hoveredFooter = -1;
                backHovered = closeHovered = searchHovered = searchClearHovered = restoreAllHovered = powerHovered =
                    false;
                RedrawChrome();
            }
            return true;
        }
        case WM_ALLAPPS_ACTIVATE:
            // Logs a slow open along with the target's last compose and present times, or 0 when
            // there is no target. If the panel is visible, it then takes the foreground, and
            // focuses the search without moving the IME window when focus landed here.
            opening.LogIfSlow(tickCount(), Target() ? Target().LastComposeMs() : 0.0,
                              Target() ? Target().LastPresentMs() : 0.0);
            if (visible) {
                ActivateForeground();
                if (GetFocus() == Window()) {
                    searchFocused = true;
                    FocusSearch(false);
                }
            }
            return true;
        default:
            return false;
    }
}
