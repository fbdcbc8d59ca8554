#include "dock/RunningWindowSync.h"

#include <string>
#include <vector>

#include "config/PathText.h"
#include "dock/RunningApps.h"
#include "platform/Log.h"

namespace {

// What the dock now shows, so a reader of the log can tell which application
// joined or left it and when.
void LogDockItems(const DockModel& model) {
    if (!IsLogEnabled()) return;
    size_t apps = 0;
    std::wstring running;
    for (const DockItem& item : model.items) {
        if (item.kind != DockItemKind::App) continue;
        ++apps;
        if (!item.running) continue;
        running += (running.empty() ? L"" : L"; ") + FileNameOf(item.path.empty() ? item.key : item.path);
    }
    LogMessage(L"Dock items: %llu applications, running: %s", static_cast<unsigned long long>(apps), running.c_str());
}

}  // namespace

bool RunningWindowSync::SyncInto(DockModel& model) {
    std::vector<RunningApp> apps = EnumerateRunningApps(tracker);
    tracker.NoteMerged(apps);
    if (!model.SyncRunningApps(apps)) return false;
    LogDockItems(model);
    return true;
}
