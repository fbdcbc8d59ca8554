// The dock in this process answering the pointer: the cursor is put where a
// user's would be and the mouse messages are posted to the real input window;
// what reaches the configuration file is read back from disk.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigFile.h"
#include "config/PathText.h"
#include "dock/DockWindow.h"
#include "support/TestSupport.h"
#include "support/WindowProgram.h"

using namespace testing_support;

namespace {

// The label text shown while an icon is held far enough above the dock that releasing it unpins
// it.
constexpr wchar_t kUnpinHint[] = L"松开即可取消固定";

// Dispatches everything queued for this thread and returns without waiting for new messages.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps at least once, even for 0 ms, then keeps pumping in 10 ms sleeps until the time has
// passed.
void PumpFor(DWORD ms) {
    ULONGLONG end = GetTickCount64() + ms;
    do {
        Pump();
        Sleep(10);
    } while (GetTickCount64() < end);
}

// The full path of a file in the Windows folder. It is used both for the pinned programs and for
// the launch paths the tests expect.
std::wstring WindowsFile(const wchar_t* name) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\" + name;
}

// Steps run one per thread-timer tick while the dock's menu is open (its own
// message loop runs meanwhile); a step returns false to be tried again.
class WhileMenuOpen {
public:
    using Step = std::function<bool()>;
    // The timer has a null window and no context, so the callback finds this object through the
    // static current_. Only one instance may be alive at a time. The thread timer fires from
    // whatever message loop runs on this thread, including the menu's.
    WhileMenuOpen(const MacMenuWindow& menu, std::vector<Step> steps) : menu_(menu), steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 30, &WhileMenuOpen::Tick);
    }
    // The timer is killed before current_ is cleared, so no tick sees a destroyed object.
    ~WhileMenuOpen() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Finished() const { return next_ >= steps_.size(); }

private:
    // Nothing happens while the menu is closed. A step that returns false stays current and is
    // tried again on the next tick, 30 ms later.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        WhileMenuOpen* self = current_;
        if (!self || !self->menu_.IsOpen() || self->Finished()) return;
        if (self->steps_[self->next_]()) ++self->next_;
    }

    static inline WhileMenuOpen* current_ = nullptr;
    // A reference, so the menu must outlive this object.
    const MacMenuWindow& menu_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
};

class DockPointer : public ::testing::Test {
protected:
    // The dock reads a temporary config with three programs from the Windows folder pinned.
    // launchApp only records paths, so no click starts a process. After a startup pump and settle,
    // the file bytes are saved so FileUntouched can detect any later write.
    void SetUp() override {
        oleReady_ = SUCCEEDED(OleInitialize(nullptr));
        configPath_ = dir_.File(L"vantreel.json");
        DockConfig config;
        config.hideTaskbar = false;
        for (auto [name, file] : {std::pair{L"Notepad", L"notepad.exe"}, std::pair{L"Regedit", L"regedit.exe"},
                                  std::pair{L"Help", L"hh.exe"}}) {
            std::wstring path = WindowsFile(file);
            config.pinned.push_back({name, path, L"", NormalizePathKey(path)});
        }
        ASSERT_TRUE(SaveConfig(configPath_, config));
        dock_.configPathSource = [this] { return configPath_; };
        // Returning true reports a successful launch; the click test later swaps in a version that
        // returns false.
        dock_.shellActions.launchApp = [this](const std::wstring& path, const std::wstring&) {
            launched_.push_back(path);
            return true;
        };
        ASSERT_TRUE(dock_.Initialize(GetModuleHandleW(nullptr), false));
        // Pixels per dip: at 144 DPI this is 1.5, so Offset turns 10 dip into 15 pixels.
        scale_ = static_cast<float>(GetDpiForSystem()) / 96.0f;
        PumpFor(200);
        Settle();
        savedAtStart_ = ReadFileBytes(configPath_);
    }

    // Capture is released first in case a test ended during a drag. The helper process exists only
    // if StartRunningHelper created it, and it is killed and waited on before its handles are
    // closed.
    void TearDown() override {
        ReleaseCapture();
        dock_.Shutdown();
        if (helper_.hProcess) {
            TerminateProcess(helper_.hProcess, 0);
            WaitForSingleObject(helper_.hProcess, 5000);
            CloseHandle(helper_.hThread);
            CloseHandle(helper_.hProcess);
        }
        if (oleReady_) OleUninitialize();
    }

    // Handles what is queued and draws until the dock is at rest.
    void Settle() {
        Pump();
        for (int i = 0; i < 600 && dock_.IsAnimating(); ++i) {
            dock_.Tick(1.0f / 60.0f);
            Pump();
        }
    }

    // Returns the first item with that label, or -1 when none has it.
    int IndexOf(const std::wstring& label) const {
        const auto& items = dock_.Model().items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].label == label) return static_cast<int>(i);
        }
        return -1;
    }

    // Labels of the half-open range [from, to) of the model's items.
    std::vector<std::wstring> Labels(int from, int to) const {
        std::vector<std::wstring> labels;
        for (int i = from; i < to; ++i) labels.push_back(dock_.Model().items[i].label);
        return labels;
    }

    std::vector<std::wstring> SavedPins() const {
        std::vector<std::wstring> names;
        // Reads the file back from disk, so this checks what was saved and not just the model.
        for (const auto& pin : LoadConfig(configPath_).pinned) names.push_back(pin.name);
        return names;
    }

    // Byte comparison against the snapshot taken at the end of SetUp.
    bool FileUntouched() const { return ReadFileBytes(configPath_) == savedAtStart_; }

    // Screen centre of an item's icon as it is drawn now.
    POINT IconCentre(int index) const {
        RECT band = {};
        GetWindowRect(dock_.VisualWindow(), &band);
        // The container's offset is relative to the visual window, so the window's screen corner
        // is added. Adding half the size gives the centre, which the casts truncate to whole
        // pixels.
        const DockItemVisual& visual = dock_.ItemVisuals().at(index);
        comp::Vector3 offset = visual.container.Offset();
        comp::Vector2 size = visual.container.Size();
        return POINT{band.left + static_cast<LONG>(offset.x + size.x / 2),
                     band.top + static_cast<LONG>(offset.y + size.y / 2)};
    }

    // The cursor goes to the screen point and the message arrives at the input window.
    void Pointer(UINT message, POINT screen) {
        // The cursor is moved as well, so dock code that reads the cursor position agrees with the
        // coordinates in the message.
        SetCursorPos(screen.x, screen.y);
        RECT input = {};
        GetWindowRect(dock_.InputWindow(), &input);
        // MK_LBUTTON goes with the press and with every move while pressed_ is set, just as a real
        // button held during a drag would report.
        WPARAM keys = message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && pressed_) ? MK_LBUTTON : 0;
        PostMessageW(dock_.InputWindow(), message, keys,
                     MAKELPARAM(static_cast<WORD>(screen.x - input.left), static_cast<WORD>(screen.y - input.top)));
        if (message == WM_LBUTTONDOWN) pressed_ = true;
        if (message == WM_LBUTTONUP) pressed_ = false;
        Pump();
        // Three frames of 1/60 s let the dock react to the message before the test looks at it.
        for (int i = 0; i < 3; ++i) dock_.Tick(1.0f / 60.0f);
    }

    // A right-click on the icon, with the cursor parked away so that it hovers no menu row.
    void RightClick(int index) {
        POINT at = IconCentre(index);
        // The cursor is parked at the screen corner. SendMessageW returns only when the handler
        // does, so the WhileMenuOpen steps must already exist.
        SetCursorPos(0, 0);
        RECT input = {};
        GetWindowRect(dock_.InputWindow(), &input);
        SendMessageW(dock_.InputWindow(), WM_RBUTTONUP, 0,
                     MAKELPARAM(static_cast<WORD>(at.x - input.left), static_cast<WORD>(at.y - input.top)));
        Settle();
    }

    // Keys for the open menu: down to the row'th selectable row, then return.
    void PickRow(int selectableRow) {
        HWND menu = dock_.Menu().Window();
        // The posts are handled by the menu's loop after the current step returns. One more down
        // than the index is posted, so PickRow(1) sends two downs and then return.
        for (int i = 0; i <= selectableRow; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    }

    POINT Offset(POINT p, float dxDip, float dyDip) const {
        // Converts dip to pixels and truncates, so small offsets can lose a pixel.
        return POINT{p.x + static_cast<LONG>(dxDip * scale_), p.y + static_cast<LONG>(dyDip * scale_)};
    }

    // Presses an icon and moves the pointer in steps to (toX, start.y + dyDip).
    POINT PressAndDrag(int index, LONG toX, float dyDip, int steps = 8) {
        POINT start = IconCentre(index);
        Pointer(WM_LBUTTONDOWN, start);
        POINT at = start;
        for (int i = 1; i <= steps; ++i) {
            // Both coordinates are interpolated linearly: with 8 steps from x 100 to 180, each
            // move goes 10 pixels. The last point is returned with the button still held.
            at.x = start.x + (toX - start.x) * i / steps;
            at.y = start.y + static_cast<LONG>(dyDip * scale_ * i / steps);
            Pointer(WM_MOUSEMOVE, at);
        }
        return at;
    }

    // An application of another process that runs without being pinned.
    bool StartRunningHelper() {
        std::wstring exe = BinDir() + L"\\tracked_window_gui.exe";
        // CreateProcessW needs a writable command line, hence data() on a local string. The quoted
        // executable is the only argument.
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &helper_)) {
            return false;
        }
        return WaitForIndex(L"tracked_window_gui", true);
    }

    // Asks the dock to read the window list again until the label is there (or gone).
    bool WaitForIndex(const std::wstring& label, bool present) {
        // Asks for a window-list refresh every 100 ms for up to 10 seconds. It returns true after
        // a settle once the label's presence matches present.
        ULONGLONG end = GetTickCount64() + 10000;
        while (GetTickCount64() < end) {
            PostMessageW(dock_.InputWindow(), WM_DOCK_WINDOWS_CHANGED, 0, 0);
            PumpFor(100);
            if ((IndexOf(label) >= 0) != present) continue;
            Settle();
            return true;
        }
        return false;
    }

    bool oleReady_ = false;
    // Tracks the left button between calls to Pointer, so moves carry MK_LBUTTON only during a
    // press.
    bool pressed_ = false;
    float scale_ = 1.0f;
    TempDir dir_;
    std::wstring configPath_;
    std::vector<uint8_t> savedAtStart_;
    std::vector<std::wstring> launched_;
    // Stays zeroed unless StartRunningHelper started a process; TearDown relies on that.
    PROCESS_INFORMATION helper_ = {};
    // Declared last, so the dock is destroyed before the temporary folder that holds its config
    // file.
    DockWindow dock_;
};

}  // namespace

TEST_F(DockPointer, APointerRestingOnTheBottomRowKeepsTheRevealedDockStill) {
    DockConfig config = dock_.Config();
    config.hideDockOnFullscreen = true;
    dock_.Configuration().ApplyConfig(config);
    // A maximised window in front, together with hideDockOnFullscreen, makes the dock shrink to a
    // thin strip at the bottom.
    WindowProgram program(BinDir() + L"\\foreground_window_gui.exe", L"VantreelMaximisedProbe Probe");
    ShowWindow(program.Window(), SW_MAXIMIZE);
    RECT input = {};
    // Each check first settles, then refreshes input, so the loops below compare against the
    // current rect.
    auto inputRect = [&]() -> const RECT& {
        Settle();
        GetWindowRect(dock_.InputWindow(), &input);
        return input;
    };
    // Counted as hidden once the input window is at most 6 dip tall, which is 9 pixels at 1.5
    // scale.
    ASSERT_TRUE(WaitFor([&] { return inputRect().bottom - input.top <= std::lround(6 * scale_); })) << "hidden";
    // The bottom pixel row at the strip's centre, where a user would rest the pointer to reveal
    // the dock.
    const POINT rest = {(input.left + input.right) / 2, input.bottom - 1};
    Pointer(WM_MOUSEMOVE, rest);
    const RECT revealed = inputRect();
    EXPECT_TRUE(PtInRect(&revealed, rest)) << "the revealed dock lost the pointer that brought it";
    // Waits for up to five seconds, stopping early as soon as the rect changes.
    for (auto end = GetTickCount64() + 5000; GetTickCount64() < end && EqualRect(&revealed, &inputRect());) PumpFor(50);
    EXPECT_TRUE(EqualRect(&revealed, &input)) << "hid again under the resting pointer";
}

// Labels are painted while the dock rests, so hovering only shows them.
TEST_F(DockPointer, HoverLabelsArePaintedAtRestAndOnlyShownOnHover) {
    size_t labelled = 0;
    for (const DockItem& item : dock_.Model().items) {
        // Counts the items that should each get one painted label surface; separators and items
        // without a label are left out.
        if (item.kind != DockItemKind::Separator && !item.label.empty()) ++labelled;
    }
    dock_.ArmIdleTrimTimer();
    // A frame drawn meanwhile (a window-list refresh) only puts the painting off.
    for (int i = 0; i < 400 && dock_.WarmingLabels(); ++i) {
        Settle();
        PumpFor(50);
    }
    EXPECT_EQ(dock_.LabelSurfaces().Size(), labelled);
    for (const wchar_t* label : {L"Notepad", L"Help"}) {
        Pointer(WM_MOUSEMOVE, IconCentre(IndexOf(label)));
        Settle();
        EXPECT_EQ(dock_.LabelText(), label);
    }
    // Hovering two icons must reuse the labels painted at rest and add no surface.
    EXPECT_EQ(dock_.LabelSurfaces().Size(), labelled) << "a hover painted a label of its own";
    // A jump just inside the magnified icon's left edge: the row, centring on the pointer, brings Regedit under it.
    const int help = IndexOf(L"Help");
    // The left edge of Help's magnified icon.
    const LONG edge = IconCentre(help).x - static_cast<LONG>(dock_.ItemVisuals()[help].container.Size().x / 2);
    Pointer(WM_MOUSEMOVE, {edge + 2, IconCentre(help).y});
    Settle();
    EXPECT_EQ(dock_.LabelText(), L"Regedit");
    // Help is the last item before a separator, so the next pointer position lands on the
    // separator.
    ASSERT_EQ(dock_.Model().items[help + 1].kind, DockItemKind::Separator);
    // The pointer is placed three times, settling each time, because the row keeps shifting under
    // it as the magnification changes.
    for (int i = 0; i < 3; ++i, Settle()) Pointer(WM_MOUSEMOVE, IconCentre(help + 1));  // until it rests there
    EXPECT_LT(dock_.LabelFade(), 0.01f) << "no label, yet " << testing::PrintToString(dock_.LabelText());
}

TEST_F(DockPointer, ADragAcrossTwoIconsReordersAndSavesOnceOnRelease) {
    const int notepad = IndexOf(L"Notepad");
    ASSERT_EQ(Labels(notepad, notepad + 3), (std::vector<std::wstring>{L"Notepad", L"Regedit", L"Help"}));
    // Ten dip past Help's centre, so the dragged Notepad crosses both Regedit and Help.
    LONG pastHelp = IconCentre(notepad + 2).x + static_cast<LONG>(10 * scale_);
    RECT atRest = {}, placed = {};
    GetWindowRect(dock_.InputWindow(), &atRest);
    POINT at = PressAndDrag(notepad, pastHelp, -10.0f);
    EXPECT_TRUE(dock_.IsDragging());
    GetWindowRect(dock_.InputWindow(), &placed);
    // During the drag the input window keeps its rest position, since the pointer is captured.
    EXPECT_TRUE(EqualRect(&placed, &atRest)) << "the captured pointer needs no input window that follows the row";
    EXPECT_EQ(Labels(notepad, notepad + 3), (std::vector<std::wstring>{L"Regedit", L"Help", L"Notepad"}));
    EXPECT_TRUE(FileUntouched()) << "nothing is saved while the drag goes on";

    Pointer(WM_LBUTTONUP, at);
    EXPECT_FALSE(dock_.IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing writes the new order to the file.
    EXPECT_EQ(SavedPins(), (std::vector<std::wstring>{L"Regedit", L"Help", L"Notepad"}));
    EXPECT_TRUE(launched_.empty()) << "a drag is no click";
    Settle();
    EXPECT_EQ(Labels(notepad, notepad + 3), (std::vector<std::wstring>{L"Regedit", L"Help", L"Notepad"}));
    GetWindowRect(dock_.InputWindow(), &placed);
    // After the release, the input window matches the rect the dock computes for it.
    EXPECT_TRUE(EqualRect(&placed, &dock_.InputRect())) << "after the press the input window follows again";
}

TEST_F(DockPointer, LiftedAwayAnIconShowsTheHintAndUnpinsOnReleaseUnlessBroughtBack) {
    const int help = IndexOf(L"Help");
    POINT start = IconCentre(help);
    // Straight up by 90 dip in six steps, which goes past the 85 dip where unpinning takes effect.
    POINT at = PressAndDrag(help, start.x, -90.0f, 6);
    // The input window's height while it still reaches up to the held icon, kept for the check
    // after the release.
    const LONG reachingHeight = dock_.InputRect().bottom - dock_.InputRect().top;
    EXPECT_TRUE(dock_.HasUnpinIntent());
    EXPECT_EQ(dock_.LabelText(), kUnpinHint);
    // Back below 85 dip the intent is gone, and back up it returns.
    Pointer(WM_MOUSEMOVE, Offset(start, 0, -80));
    EXPECT_FALSE(dock_.HasUnpinIntent());
    Pointer(WM_MOUSEMOVE, at);
    EXPECT_TRUE(dock_.HasUnpinIntent());
    Pointer(WM_LBUTTONUP, at);
    // Released above the limit, Help is removed from the row and from the file.
    EXPECT_EQ(IndexOf(L"Help"), -1);
    EXPECT_EQ(SavedPins(), (std::vector<std::wstring>{L"Notepad", L"Regedit"}));
    Settle();
    EXPECT_LT(dock_.InputRect().bottom - dock_.InputRect().top, reachingHeight)
        << "released away from the dock, the hover ends with the drag";

    // The second drag goes up just as high but is released at 80 dip, so the pin and the file both
    // stay as they were.
    const int regedit = IndexOf(L"Regedit");
    start = IconCentre(regedit);
    PressAndDrag(regedit, start.x, -90.0f, 6);
    EXPECT_TRUE(dock_.HasUnpinIntent());
    Pointer(WM_MOUSEMOVE, Offset(start, 0, -80));
    Pointer(WM_LBUTTONUP, Offset(start, 0, -80));
    EXPECT_FALSE(dock_.HasUnpinIntent());
    EXPECT_GE(IndexOf(L"Regedit"), 0);
    EXPECT_EQ(SavedPins(), (std::vector<std::wstring>{L"Notepad", L"Regedit"}));
    EXPECT_TRUE(launched_.empty());
}

TEST_F(DockPointer, AClickLaunchesAStoppedApplicationWithABounceAndAMiddleClickAnotherInstance) {
    const int regedit = IndexOf(L"Regedit");
    POINT centre = IconCentre(regedit);
    Pointer(WM_LBUTTONDOWN, centre);
    // A move of 3 by 2 dip while pressed still counts as a click.
    Pointer(WM_MOUSEMOVE, Offset(centre, 3, 2));  // within the drag threshold
    Settle();  // the magnification comes to rest, so only a bounce can move now
    Pointer(WM_LBUTTONUP, Offset(centre, 3, 2));
    ASSERT_EQ(launched_.size(), 1u);
    // The launch receives the pinned full path.
    EXPECT_EQ(launched_[0], WindowsFile(L"regedit.exe"));
    EXPECT_TRUE(dock_.IsAnimating()) << "the icon hops";
    Settle();
    Pointer(WM_MBUTTONUP, IconCentre(IndexOf(L"Notepad")));
    ASSERT_EQ(launched_.size(), 2u);
    EXPECT_TRUE(dock_.IsAnimating()) << "another instance hops too";
    EXPECT_EQ(launched_[1], WindowsFile(L"notepad.exe"));
    // Item 0 is the launchpad; a middle click on it launches nothing.
    Pointer(WM_MBUTTONUP, IconCentre(0));
    EXPECT_EQ(launched_.size(), 2u) << "the launchpad starts nothing";
    Settle();
    // A launcher that reports failure: the call is still recorded, but the dock must not bounce.
    dock_.shellActions.launchApp = [this](const std::wstring& path, const std::wstring&) {
        launched_.push_back(path);
        return false;
    };
    Pointer(WM_MBUTTONUP, IconCentre(IndexOf(L"Notepad")));
    EXPECT_EQ(launched_.size(), 3u);
    EXPECT_FALSE(dock_.IsAnimating()) << "a launch that did not happen does not hop";
    // Launches never rewrite the config file.
    EXPECT_TRUE(FileUntouched());
}

TEST_F(DockPointer, TheApplicationMenuUnpinsAndSaves) {
    WhileMenuOpen menu(dock_.Menu(), {[&] {
                           PickRow(1);  // "从程序坞取消固定"
                           return true;
                       }});
    // The menu step picks the second selectable row while the menu runs inside this call.
    RightClick(IndexOf(L"Regedit"));
    EXPECT_TRUE(menu.Finished());
    EXPECT_FALSE(dock_.Menu().IsOpen());
    EXPECT_EQ(IndexOf(L"Regedit"), -1);
    // The file now lists the two remaining pins in order.
    EXPECT_EQ(SavedPins(), (std::vector<std::wstring>{L"Notepad", L"Help"}));
}

TEST_F(DockPointer, TheMenusActivateRowRaisesTheWindowItHandsBackTheForegroundTo) {
    // A program that is running but not pinned shows up in the row with its own item.
    ASSERT_TRUE(StartRunningHelper());
    HWND window = FindWindowW(L"VantreelTrackedWindow", nullptr);
    ASSERT_NE(window, nullptr);
    // The closing menu gives the foreground back to the application's window.
    dock_.shellActions.foregroundWindow = [window] { return window; };
    std::vector<std::pair<HWND, int>> calls;  // command -1 is an activation
    dock_.shellActions.activateWindow = [&](HWND w) { calls.push_back({w, -1}); };
    dock_.shellActions.showWindowAsync = [&](HWND w, int command) { calls.push_back({w, command}); };
    WhileMenuOpen menu(dock_.Menu(), {[&] {
                           PickRow(0);  // "激活 / 切换窗口"
                           return true;
                       }});
    RightClick(IndexOf(L"tracked_window_gui"));
    ASSERT_TRUE(menu.Finished());
    // Exactly one activation of the helper's window, with no show command at all.
    EXPECT_EQ(calls, (std::vector<std::pair<HWND, int>>{{window, -1}})) << "never minimised from the menu";
}

TEST_F(DockPointer, AMenuCommandFindsItsItemAgainAfterTheWindowListChanged) {
    ASSERT_TRUE(StartRunningHelper());
    std::wstring dropped = dir_.File(L"dropped.txt");
    WriteFileBytes(dropped, "x");
    int separator = 0;
    while (dock_.Model().items[separator].kind != DockItemKind::Separator) ++separator;
    // A drop on the separator's centre pins the file at the end of the running items, right after
    // the helper.
    dock_.PinDroppedFiles({dropped}, IconCentre(separator));
    Settle();
    ASSERT_EQ(IndexOf(L"dropped"), IndexOf(L"tracked_window_gui") + 1);

    // While the menu of the dropped file shows, the helper left of it closes
    // and the window list is read again: every index right of it shifts.
    WhileMenuOpen menu(dock_.Menu(), {[&] {
                                          // Each step runs on its own tick: close the helper,
                                          // request a refresh once its process has exited, wait
                                          // until its item is gone, then pick unpin.
                                          PostMessageW(FindWindowW(L"VantreelTrackedWindow", nullptr), WM_CLOSE, 0, 0);
                                          return true;
                                      },
                                      [&] {
                                          // A zero timeout only polls, and returning false retries
                                          // this step on the next tick.
                                          if (WaitForSingleObject(helper_.hProcess, 0) != WAIT_OBJECT_0) return false;
                                          PostMessageW(dock_.InputWindow(), WM_DOCK_WINDOWS_CHANGED, 0, 0);
                                          return true;
                                      },
                                      [&] { return IndexOf(L"tracked_window_gui") < 0; },
                                      [&] {
                                          PickRow(1);  // "从程序坞取消固定"
                                          return true;
                                      }});
    // The menu is opened on the dropped file while the helper is still to its left, so its index
    // is one less by the time unpin is picked.
    RightClick(IndexOf(L"dropped"));
    ASSERT_TRUE(menu.Finished());
    EXPECT_EQ(IndexOf(L"dropped"), -1) << "the command went to the item it was opened for";
    EXPECT_EQ(SavedPins(), (std::vector<std::wstring>{L"Notepad", L"Regedit", L"Help"}));
    int separatorNow = 0;
    while (dock_.Model().items[separatorNow].kind != DockItemKind::Separator) ++separatorNow;
    // Only the separator and the one item after it remain past the last running item.
    EXPECT_EQ(dock_.Model().items.size(), static_cast<size_t>(separatorNow + 2)) << "the separator and bin stay";
}

TEST_F(DockPointer, ARefreshDuringTheDragThatErasesAnItemToTheLeftStillMovesTheDraggedOne) {
    ASSERT_TRUE(StartRunningHelper()) << "the running helper did not join the dock";
    // A file dropped at the end of the run lands right of the running helper.
    std::wstring dropped = dir_.File(L"dropped.txt");
    WriteFileBytes(dropped, "x");
    int separator = 0;
    while (dock_.Model().items[separator].kind != DockItemKind::Separator) ++separator;
    dock_.PinDroppedFiles({dropped}, IconCentre(separator));
    Settle();
    const int first = IndexOf(L"Notepad");
    ASSERT_EQ(Labels(first, first + 5),
              (std::vector<std::wstring>{L"Notepad", L"Regedit", L"Help", L"tracked_window_gui", L"dropped"}));

    const int droppedIndex = IndexOf(L"dropped");
    POINT start = IconCentre(droppedIndex);
    // Regedit's centre is taken before the refresh that shifts the row.
    LONG regeditX = IconCentre(first + 1).x;
    PressAndDrag(droppedIndex, start.x, -20.0f, 3);
    ASSERT_TRUE(dock_.IsDragging());

    // The helper's window closes while the icon is held.
    PostMessageW(FindWindowW(L"VantreelTrackedWindow", nullptr), WM_CLOSE, 0, 0);
    WaitForSingleObject(helper_.hProcess, 10000);
    ASSERT_TRUE(WaitForIndex(L"tracked_window_gui", false));
    EXPECT_TRUE(dock_.IsDragging()) << "the refresh does not end the drag";

    // Ten dip left of Regedit's earlier centre, at the drag height, which is the slot between
    // Notepad and Regedit.
    POINT at = Offset(POINT{regeditX, start.y}, -10, -20);
    for (int i = 1; i <= 8; ++i) Pointer(WM_MOUSEMOVE, POINT{start.x + (at.x - start.x) * i / 8, at.y});
    Pointer(WM_LBUTTONUP, at);
    // The dragged file lands at the slot even though the item to its left disappeared during the
    // drag.
    EXPECT_EQ(SavedPins(), (std::vector<std::wstring>{L"Notepad", L"dropped", L"Regedit", L"Help"}));
    EXPECT_EQ(Labels(first, first + 4), (std::vector<std::wstring>{L"Notepad", L"dropped", L"Regedit", L"Help"}));
}

TEST_F(DockPointer, LosingCaptureKeepsAReorderInTheFileAndSavesNothingElse) {
    const int notepad = IndexOf(L"Notepad");
    POINT start = IconCentre(notepad);
    PressAndDrag(notepad, start.x, -20.0f, 3);
    ASSERT_TRUE(dock_.IsDragging());
    // Losing capture ends the drag without a button release.
    ReleaseCapture();
    Settle();
    EXPECT_FALSE(dock_.IsDragging());
    // A drag that moved nothing writes nothing.
    EXPECT_TRUE(FileUntouched()) << "no reorder, nothing to save";

    LONG pastRegedit = IconCentre(notepad + 1).x + static_cast<LONG>(10 * scale_);
    PressAndDrag(notepad, pastRegedit, -30.0f);
    ASSERT_EQ(Labels(notepad, notepad + 2), (std::vector<std::wstring>{L"Regedit", L"Notepad"}));
    ReleaseCapture();
    Settle();
    EXPECT_FALSE(dock_.IsDragging());
    // A reorder made before capture was lost is still saved.
    EXPECT_EQ(SavedPins(), (std::vector<std::wstring>{L"Regedit", L"Notepad", L"Help"}))
        << "the order on screen is the order in the file";
    EXPECT_TRUE(launched_.empty());
}

TEST_F(DockPointer, AHugeDropPinsWhatTheScreenHoldsOfTheFilesThatExist) {
    // The first path never exists; 500 real files follow it.
    std::vector<std::wstring> paths = {dir_.File(L"gone.txt")};
    for (int i = 0; i < 500; ++i) {
        paths.push_back(dir_.File(L"many" + std::to_wstring(i) + L".txt"));
        WriteFileBytes(paths.back(), "x");
    }
    const int before = dock_.Model().PinnedCount();
    dock_.PinDroppedFiles(paths, IconCentre(IndexOf(L"Help")));
    Settle();
    const int pinned = dock_.Model().PinnedCount() - before;
    // Only a part of the files fits, as the input window must stay inside the screen width.
    EXPECT_GT(pinned, 50);
    EXPECT_LT(pinned, 500);
    EXPECT_EQ(IndexOf(L"gone"), -1) << "a file that is not there";
    RECT input = {};
    GetWindowRect(dock_.InputWindow(), &input);
    EXPECT_GE(input.left, 0);
    EXPECT_LE(input.right, GetSystemMetrics(SM_CXSCREEN));
    // The dock is full: a further drop pins nothing.
    std::wstring one = dir_.File(L"one more.txt");
    WriteFileBytes(one, "x");
    dock_.PinDroppedFiles({one}, IconCentre(IndexOf(L"Help")));
    // Once the row is full, another drop changes nothing.
    EXPECT_EQ(dock_.Model().PinnedCount(), before + pinned);
}

TEST_F(DockPointer, DroppedFilesArePinnedSideBySideAtTheDropSlot) {
    const int notepad = IndexOf(L"Notepad");
    POINT a = IconCentre(notepad), b = IconCentre(notepad + 1);
    POINT between = {(a.x + b.x) / 2, a.y};
    // A hover between Notepad and Regedit picks the slot just after Notepad.
    dock_.DragFilesOver(between);
    EXPECT_EQ(dock_.DropIndex(), notepad + 1);
    Settle();

    std::wstring first = dir_.File(L"first.txt"), second = dir_.File(L"second.txt");
    WriteFileBytes(first, "1");
    WriteFileBytes(second, "2");
    // notepad.exe is already pinned, so only the two text files are added, in the order given and
    // side by side.
    dock_.PinDroppedFiles({first, WindowsFile(L"notepad.exe"), second}, between);
    // Pinning the drop clears the drop slot.
    EXPECT_EQ(dock_.DropIndex(), -1);
    EXPECT_EQ(Labels(notepad, notepad + 5),
              (std::vector<std::wstring>{L"Notepad", L"first", L"second", L"Regedit", L"Help"}));
    EXPECT_EQ(SavedPins(), (std::vector<std::wstring>{L"Notepad", L"first", L"second", L"Regedit", L"Help"}));

    dock_.DragFilesOver(between);
    // Leaving without a drop also clears the slot.
    dock_.DragFilesLeave();
    EXPECT_EQ(dock_.DropIndex(), -1);
}
