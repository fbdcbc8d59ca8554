#pragma once
// The one live configuration of the program and its file. Every change of a
// setting comes here, is clamped, compared with what was live and saved; the
// windows hear of it only through the callbacks, which the dock wires, so
// this knows none of them.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/InstalledApp.h"
#include "config/ConfigStore.h"
#include "config/DockConfig.h"
#include "dock/DockConfigChanges.h"
#include "dock/RunOnlyTaskbarSetting.h"
#include "render/GlassTheme.h"

class LiveConfig {
public:
    struct Callbacks {
        // The dock's pinned row as it stands: the file keeps the order the
        // user left it in.
        std::function<std::vector<PinnedApp>()> pinnedApps;
        // A new configuration is live: each window re-applies what changed.
        std::function<void(const DockConfigChanges&)> onApplied;
        // The file was written by another program since: its settings, with
        // this run's changes on top, are about to become live, and then are.
        std::function<void(const DockConfig& file)> onFileTaken;
        std::function<void()> onFileApplied;
        // Every save tried, and whether the file took it.
        std::function<void(bool saved)> onSaved;
    };
    Callbacks callbacks;

    // The file at the start. keepTaskbar: --keep-taskbar, for this run only.
    // now: the clock, as a FILETIME.
    void Load(const std::wstring& path, bool keepTaskbar, uint64_t now);

    const DockConfig& Config() const { return config_; }
    ConfigStore& Store() { return store_; }
    bool KeepsTaskbarForThisRun() const { return keepTaskbarRun_.active; }

    void ApplyConfig(const DockConfig& newConfig);
    // A change of the live configuration, applied as ApplyConfig applies one.
    void ChangeConfig(const std::function<void(DockConfig&)>& edit);
    // Saves the live configuration, keeping run-only choices out of the file.
    bool SaveToFile();
    // The last try of a save that was refused and not yet tried again.
    void SaveRefusedChangesOnClose();
    // The defaults, but for what is state rather than a setting.
    void RestoreDefaults();

    // The taskbar's toggle: the user's own choice, saved as it is.
    void SetHideTaskbar(bool hide);
    // The taskbar is left to the user until the program ends; the file keeps
    // the setting.
    void KeepTaskbarForThisRun();

    // The bar's setters.
    void SetTheme(GlassTheme theme);
    void SetTrayCollapsed(bool collapsed);
    void SetHiddenTrayApps(const std::vector<std::wstring>& keys);
    void SetDoNotDisturb(bool on);
    void SetNotificationsCleared(uint64_t watermark);

    // The launcher's: applications kept out of it, and the pinned row.
    void HideApp(const InstalledApp& app);
    void UnhideApp(const InstalledApp& app);
    void UnhideAllApps();
    void SavePinned();

private:
    ConfigStore store_;
    DockConfig config_;
    RunOnlyTaskbarSetting keepTaskbarRun_;
};
