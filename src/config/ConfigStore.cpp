#include "config/ConfigStore.h"

#include "platform/Log.h"
#include "config/ConfigFile.h"
#include "config/ConfigMerge.h"

#include <algorithm>
#include <utility>

namespace {

constexpr UINT kFirstRetryMs = 1000;
constexpr UINT kLongestRetryMs = 60000;

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return path.substr(slash == std::wstring::npos ? 0 : slash + 1);
}

}  // namespace

DockConfig ConfigStore::Load(const std::wstring& path) {
    path_ = path;
    ConfigLoad load = LoadConfigFile(path);
    unread_ = !load.fromFile;
    stamp_ = load.stamp;
    // Until it is kept, a file the run could not use must not be replaced.
    keepFirst_ = unread_ || !load.copy.kept;
    if (load.broken) {
        Tell(L"设置无法读取，已用默认值；", load.copy.path, load.copy.kept);
    } else if (load.cut) {
        Tell(L"列表过长，已截短以便保存；", load.copy.path, load.copy.kept);
    }
    known_ = load.config;
    return std::move(load.config);
}

bool ConfigStore::WrittenByAnother() const {
    const std::optional<platform::FileStamp> now = platform::ReadFileStamp(path_);
    // A file gone or out of reach holds nothing to put the run's changes on.
    return now && now != stamp_;
}

std::optional<DockConfig> ConfigStore::TakeFileChanges(const DockConfig& live) {
    if (!unread_ && !WrittenByAnother()) return std::nullopt;
    const std::optional<platform::FileStamp> stamp = platform::ReadFileStamp(path_);
    std::string text;
    DWORD error = 0;
    switch (ReadConfigText(path_, text, error)) {
        case ConfigRead::Unreadable:
            // Someone else's file, which this save would lose.
            keepFirst_ = true;
            return std::nullopt;
        case ConfigRead::Missing:
            unread_ = false;
            keepFirst_ = false;
            return std::nullopt;
        case ConfigRead::Read:
            break;
    }
    const bool another = !unread_;
    unread_ = false;
    stamp_ = stamp;
    DockConfig file;
    ConfigCopy copy;
    if (!ParseConfigFile(path_, text, file, copy)) {
        // A broken file is replaced by this save with the run's settings, as
        // at a start that read it, once it is kept.
        keepFirst_ = !copy.kept;
        if (another) Tell(L"设置被其他程序写坏，已覆盖；", copy.path, copy.kept);
        return std::nullopt;
    }
    // The file's own entries give way to a cut, not the run's: those are
    // what the user has just done.
    const bool cut = CutToWritableSize(path_, file, copy);
    if (another) KeepConfigCopy(path_, copy);
    keepFirst_ = !copy.kept;
    DockConfig merged = MergeConfigChanges(known_, live, file);
    known_ = std::move(file);
    if (another) {
        LogMessage(L"Config written by another program since this run's last save; this run's changes go on top of it");
        Tell(cut ? L"设置已被其他程序修改并合并，列表已截短；" : L"设置已被其他程序修改并合并；", copy.path, copy.kept);
    } else {
        LogMessage(L"Config read before the first save; this run's changes go on top of it");
        if (cut) Tell(L"列表过长，已截短以便保存；", copy.path, copy.kept);
    }
    return merged;
}

bool ConfigStore::Save(const DockConfig& config) {
    if (keepFirst_) {
        std::wstring copy;
        if (!KeepConfigBackup(path_, copy)) {
            LogMessage(L"Config save refused: %s could not be kept before it is replaced", path_.c_str());
            ++refusals_;
            refusal_ = L"原设置文件未能另存，暂不覆盖；更改仅在本次运行中有效";
            return false;
        }
        keepFirst_ = false;
    }
    if (!SaveConfig(path_, config)) {
        ++refusals_;
        refusal_.clear();
        return false;
    }
    if (refusals_ > 0) LogMessage(L"Config saved after %u refused saves", refusals_);
    refusals_ = 0;
    refusal_.clear();
    unread_ = false;
    known_ = config;
    stamp_ = platform::ReadFileStamp(path_);
    return true;
}

UINT ConfigStore::RetryDelayMs() const {
    if (refusals_ == 0) return 0;
    return refusals_ > 7 ? kLongestRetryMs : std::min(kLongestRetryMs, kFirstRetryMs << (refusals_ - 1));
}

void ConfigStore::Tell(std::wstring_view what, const std::wstring& copy, bool kept) {
    notice_ = what;
    if (!copy.empty()) {
        notice_ += L"原文件保留为 " + FileNameOf(copy);
    } else if (!kept) {
        notice_ += L"原文件未能另存，暂不覆盖";
    } else {
        notice_.pop_back();  // nothing was there to keep
    }
}
