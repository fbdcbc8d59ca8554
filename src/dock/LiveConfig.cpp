#include "dock/LiveConfig.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "config/PathText.h"
#include "notify/NotificationStore.h"
#include "platform/Log.h"

void LiveConfig::Load(const std::wstring& path, bool keepTaskbar, uint64_t now) {
    config_ = store_.Load(path);
    // A watermark saved before the clock was set back would hide every
    // notification until the clock caught up with it.
    config_.clearedNotifWatermark = SaneClearedWatermark(config_.clearedNotifWatermark, now);
    // --keep-taskbar is for this run only; it reaches the file with the next
    // save that the user makes.
    if (keepTaskbar) keepTaskbarRun_.Begin(config_);
}

void LiveConfig::ApplyConfig(const DockConfig& newConfig) {
    const DockConfigChanges changes = CompareDockConfigs(config_, newConfig);
    config_ = newConfig;
    DockConfig::Clamp(config_);
    if (changes.taskbar) keepTaskbarRun_.End();
    if (callbacks.onApplied) callbacks.onApplied(changes);
    if (callbacks.pinnedApps) config_.pinned = callbacks.pinnedApps();
    SaveToFile();
}

void LiveConfig::ChangeConfig(const std::function<void(DockConfig&)>& edit) {
    DockConfig next = config_;
    edit(next);
    ApplyConfig(next);
}

bool LiveConfig::SaveToFile() {
    if (std::optional<DockConfig> file = store_.TakeFileChanges(keepTaskbarRun_.ForFile(config_))) {
        // The file is not the one this run last read or wrote (the start could
        // not read it, or another program wrote it since): the user's settings
        // in it come back, with this run's changes on top, before anything is
        // saved.
        if (keepTaskbarRun_.active) {
            keepTaskbarRun_.fileValue = file->hideTaskbar;
            file->hideTaskbar = false;
        }
        if (callbacks.onFileTaken) callbacks.onFileTaken(*file);
        ApplyConfig(*file);  // saves
        if (callbacks.onFileApplied) callbacks.onFileApplied();
        return store_.RetryDelayMs() == 0;
    }
    const bool saved = store_.Save(keepTaskbarRun_.ForFile(config_));
    // Every change of the live configuration ends here.
    if (callbacks.onSaved) callbacks.onSaved(saved);
    return saved;
}

void LiveConfig::SaveRefusedChangesOnClose() {
    if (store_.RetryDelayMs() == 0) return;
    LogMessage(L"Config save tried once more at the close");
    DockConfig forFile = keepTaskbarRun_.ForFile(config_);
    if (std::optional<DockConfig> file = store_.TakeFileChanges(forFile)) forFile = std::move(*file);
    store_.Save(forFile);
}

void LiveConfig::RestoreDefaults() {
    // The cleared-notification watermark is state, like the pinned list: resetting
    // it would bring back every notification the user cleared.
    DockConfig defaults = DockConfig::MakeDefault();
    defaults.clearedNotifWatermark = config_.clearedNotifWatermark;
    ApplyConfig(defaults);
}

void LiveConfig::SetHideTaskbar(bool hide) {
    config_.hideTaskbar = hide;
    keepTaskbarRun_.End();
    SaveToFile();
}

void LiveConfig::KeepTaskbarForThisRun() {
    if (!keepTaskbarRun_.active) keepTaskbarRun_.Begin(config_);
}

void LiveConfig::SetTheme(GlassTheme theme) {
    ChangeConfig([theme](DockConfig& c) { c.theme = theme; });
}

void LiveConfig::SetTrayCollapsed(bool collapsed) {
    ChangeConfig([collapsed](DockConfig& c) { c.topBarTrayCollapsed = collapsed; });
}

void LiveConfig::SetHiddenTrayApps(const std::vector<std::wstring>& keys) {
    ChangeConfig([&keys](DockConfig& c) { c.hiddenTrayApps = keys; });
}

void LiveConfig::SetDoNotDisturb(bool on) {
    ChangeConfig([on](DockConfig& c) { c.doNotDisturb = on; });
}

void LiveConfig::SetNotificationsCleared(uint64_t watermark) {
    ChangeConfig([watermark](DockConfig& c) { c.clearedNotifWatermark = watermark; });
}

void LiveConfig::HideApp(const InstalledApp& app) {
    std::wstring key = NormalizePathKey(app.launchId);
    auto& hidden = config_.hiddenApps;
    if (key.empty() || std::find(hidden.begin(), hidden.end(), key) != hidden.end()) return;
    hidden.push_back(key);
    SaveToFile();
}

void LiveConfig::UnhideApp(const InstalledApp& app) {
    std::vector<std::wstring> keys = {NormalizePathKey(app.launchId)};
    if (app.isFolder) keys.push_back(L"folder:" + app.nameKey);
    auto& hidden = config_.hiddenApps;
    size_t before = hidden.size();
    for (const auto& key : keys) {
        if (key.empty()) continue;
        hidden.erase(std::remove(hidden.begin(), hidden.end(), key), hidden.end());
    }
    if (hidden.size() != before) SaveToFile();
}

void LiveConfig::UnhideAllApps() {
    if (config_.hiddenApps.empty()) return;
    config_.hiddenApps.clear();
    SaveToFile();
}

void LiveConfig::SavePinned() {
    if (callbacks.pinnedApps) config_.pinned = callbacks.pinnedApps();
    SaveToFile();
}
