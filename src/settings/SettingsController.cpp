// What the settings window's controls ask of the owner, which applies each
// change to its live configuration and saves the file; the auto-start row,
// which shows what the system does rather than the stored flag.
#include "settings/SettingsWindow.h"

#include <atomic>

#include "app/StartupTask.h"
#include "config/DockConfigFields.h"
#include "settings/SettingsControls.h"
#include "render/GlassTheme.h"

void SettingsWindow::AskAutoStart() {
    // Asks are numbered across windows, so an answer for a window gone since
    // is never taken by another.
    static std::atomic<LPARAM> lastAsk{0};
    autoStartAsk = ++lastAsk;
    ReadAutoStartOnWorker([window = hwnd, ask = autoStartAsk](bool enabled) {
        PostMessageW(window, kAutoStartAnswer, enabled ? 1 : 0, ask);
    });
}

void SettingsWindow::TakeAutoStart(bool enabled) {
    autoStartAsk = 0;  // an answer still on its way is older than this one
    autoStartKnown = true;
    lastAutoStart = enabled;
    shownAutoStart = enabled;
}

DockConfig SettingsWindow::Config() const {
    DockConfig shown = SettingsWithoutLists(*config);
    shown.autoStart = shownAutoStart;
    return shown;
}

void SettingsWindow::OwnerConfigChanged() {
    if (!hwnd || !IsWindow(hwnd)) return;
    // Most often this is the save of a change made here, as asked: the change
    // has said what to paint again.
    if (proposed && SettingsWithoutLists(*config) == *proposed && TrayAppsHidden() == proposedTrayAppsHidden) return;
    if (dwmTheme != config->theme) ApplyDwmLook();
    Invalidate();
}

void SettingsWindow::ShowSaveNotice(std::wstring notice) {
    saveNotice = std::move(notice);
    Invalidate();
}

void SettingsWindow::FollowSystemTheme() {
    if (!hwnd || !IsWindow(hwnd) || config->theme != kGlassThemeSystem) return;
    ApplyDwmLook();
    Invalidate();
}

void SettingsWindow::ShowSaveResult(bool saved, const std::wstring& refusal) {
    const std::wstring& why = saved ? std::wstring() : refusal;
    if (saveFailed == !saved && saveRefusal == why) return;
    saveFailed = !saved;
    saveRefusal = why;
    Invalidate();
}

void SettingsWindow::SetSliderAt(int slider, float x) {
    const D2D1_RECT_F& track = shownRecord.sliderTracks[static_cast<size_t>(slider)];
    const float t = SliderFraction(x, track.left, track.right);
    auto step = [slider, t](DockConfig& c) { SetSliderValue(slider, t, c); };
    // A step that lands on the same value changes nothing to show or to save.
    const DockConfig before = SettingsWithoutLists(*config);
    DockConfig after = before;
    step(after);
    if (after == before) return;
    InvalidateArea(shownRecord.sliderRows[static_cast<size_t>(slider)]);
    Commit(step);
}

void SettingsWindow::DragSlider(float x) {
    if (!IsSlider(dragSlider)) return;
    SetSliderAt(dragSlider, x);
}

void SettingsWindow::CommitChange(const Callbacks::Edit& edit) {
    Invalidate();
    Commit(edit);
}

void SettingsWindow::Commit(const Callbacks::Edit& edit) {
    // The auto-start state goes with every change, as the row shows it.
    auto change = [&](DockConfig& c) {
        edit(c);
        c.autoStart = shownAutoStart;
        DockConfig::Clamp(c);
    };
    DockConfig asked = Config();
    change(asked);
    {
        // The pointer goes with the change it points to, also when the owner throws.
        struct ProposalEnd {
            const DockConfig*& pointer;
            ~ProposalEnd() { pointer = nullptr; }
        } const proposalEnd{proposed};
        proposed = &asked;
        proposedTrayAppsHidden = TrayAppsHidden();
        if (callbacks.onChangeConfig) callbacks.onChangeConfig(change);
    }
    // The frame's colours follow the theme; setting them again costs a round trip.
    if (dwmTheme != config->theme) ApplyDwmLook();
}

void SettingsWindow::RestoreDefaults() {
    if (callbacks.onRestoreDefaults) callbacks.onRestoreDefaults();
    TakeAutoStart(IsAutoStartEnabled());
    ApplyDwmLook();
    Invalidate();
}

void SettingsWindow::ToggleNativeTaskbar() {
    // The owner decides from the taskbar's real state, which the row then shows.
    if (callbacks.onToggleNativeTaskbar) callbacks.onToggleNativeTaskbar();
    Invalidate();
}

void SettingsWindow::OnItemClicked(HitItem item, float x) {
    if (const SettingToggle* toggle = FindSettingToggle(item.id)) {
        DockConfig flipped = SettingsWithoutLists(*config);
        if (FlipSetting(*toggle, flipped)) CommitChange([toggle](DockConfig& c) { FlipSetting(*toggle, c); });
        return;
    }
    if (IsSlider(item.id)) {
        if (SliderTakesInput(item.id, *config)) SetSliderAt(item.id, x);
        return;
    }
    switch (item.id) {
        case kHitSection:
            if (item.index >= 0 && item.index <= 4 && item.index != section) {
                section = item.index;
                Invalidate();
            }
            break;
        case kHitTheme:
            if (item.index < 0 || item.index > 2) break;
            CommitChange([theme = item.index](DockConfig& c) { c.theme = theme; });
            break;
        case kHitAutoStart:
            SetAutoStart(!shownAutoStart);
            // The switch shows what the system now does: a failed change stays off.
            TakeAutoStart(IsAutoStartEnabled());
            CommitChange([](DockConfig&) {});
            break;
        case kHitToggleTaskbar:
            ToggleNativeTaskbar();
            break;
        case kHitRestoreTray:
            CommitChange([](DockConfig& c) { c.hiddenTrayApps.clear(); });
            break;
        case kHitRestoreDefaults:
            RestoreDefaults();
            break;
        case kHitDone:
            Close();
            break;
        case kHitTile:
            if (item.index < 0 || item.index >= kControlCenterTileCount) break;
            CommitChange([index = item.index](DockConfig& c) { ToggleControlCenterTile(c, index); });
            break;
        default:
            break;
    }
}
