/*
 * Builds the catalog's Start-menu entries from the shortcuts under a folder tree. Each scan first
 * walks the tree and collects shortcut paths with their display names. It then resolves them all
 * in one batch, through a ShortcutReadings when one is passed and through ResolveShortcuts
 * otherwise, and only then turns each into an InstalledApp. The grouped scan puts each top-level
 * subfolder's shortcuts into a StartMenuGroup found by folder-name key, while the fallback scan
 * fills one flat list. Both drop repeated name keys and repeated .exe target-plus-arguments keys,
 * using sets that outlive a single call.
 */
#include "apps/StartMenuScan.h"

#include <shobjidl.h>
#include <wrl/client.h>

#include <filesystem>
#include <system_error>

#include "apps/GroupInitial.h"
#include "apps/NameClassification.h"
#include "apps/Shortcut.h"
#include "config/PathText.h"
#include "platform/UniqueHandle.h"

using Microsoft::WRL::ComPtr;
namespace fs = std::filesystem;

namespace {

// A shortcut is a regular file whose extension's key is ".lnk"; an entry whose type cannot be read
// counts as none.
bool IsShortcutFile(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec) || ec) return false;
    return NormalizePathKey(entry.path().extension().wstring()) == L".lnk";
}

// A folder the walk goes into; links to folders are not followed.
bool IsFolderToEnter(const fs::directory_entry& entry) {
    std::error_code ec;
    const fs::file_status status = entry.symlink_status(ec);
    return !ec && fs::is_directory(status);
}

// Calls visit(path) for every shortcut below root, any depth, each folder's
// entries before the next sibling of that folder. A folder that cannot be
// opened or read to its end (no rights, a path too long) loses what lies
// inside it, never the rest of the tree.
template <typename Visit>
void WalkShortcuts(const fs::path& root, Visit visit) {
    std::error_code ec;
    // An explicit stack of open folder iterators stands in for recursion: the back one is the
    // folder being read, and an exhausted one is popped so that its parent resumes.
    std::vector<fs::directory_iterator> open;
    open.emplace_back(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    while (!open.empty()) {
        if (open.back() == fs::directory_iterator()) {
            open.pop_back();
            continue;
        }
        // The entry is copied before the increment, since advancing the iterator changes what it
        // refers to.
        const fs::directory_entry entry = *open.back();
        open.back().increment(ec);
        // A failed step ends this folder: the end iterator put in its place makes the next round
        // pop it, so its unread entries are lost while its parent carries on.
        if (ec) open.back() = fs::directory_iterator();
        ec.clear();
        if (IsShortcutFile(entry)) {
            visit(entry.path().wstring());
        } else if (IsFolderToEnter(entry)) {
            // A pushed subfolder is read to its end before the loop returns to the folder holding
            // it; one that fails to open is skipped.
            fs::directory_iterator inner(entry.path(), fs::directory_options::skip_permission_denied, ec);
            if (!ec) open.push_back(std::move(inner));
            ec.clear();
        }
    }
}

// Each classifier receives the app as filled in so far, with classifyId standing for it: the group
// walk passes the link path and the fallback walk the launch id.
void Classify(InstalledApp& app, const std::wstring& target, const std::wstring& arguments,
              const std::wstring& classifyId) {
    const std::wstring classified = ClassifiedTargetOf(target, arguments);
    app.isPrimary = IsPrimaryAppEntry(app, classified, classifyId);
    app.category = AppCategoryFor(app, classified, classifyId);
    app.initial = GroupInitialOf(app);
}

// The order of checks matters: a documentation shortcut is dropped before its name key is
// recorded, so a later shortcut of that name can still take it, while a shortcut dropped as a
// repeated .exe target has already claimed its name. Only .exe targets are matched by target.
void AddGroupMember(const std::wstring& linkPath, const std::wstring& name, const std::optional<ShortcutInfo>& info,
                    StartMenuGroup& group) {
    {
        const std::wstring nameKey = NormalizePathKey(name);
        if (nameKey.empty()) return;

        // An unresolved shortcut stands for itself: its own path is the target and it has no
        // arguments.
        const std::wstring target = info ? info->targetPath : linkPath;
        const std::wstring arguments = info ? info->arguments : std::wstring();
        if (IsDocumentationShortcut(name, target)) return;
        if (!group.seenNameKeys.insert(nameKey).second) return;

        const std::wstring targetKey = NormalizePathKey(target);
        if (ExtensionOf(targetKey) == L".exe" &&
            !group.seenTargetKeys.insert(ExeTargetKey(targetKey, arguments)).second) {
            return;
        }

        InstalledApp app;
        app.name = name;
        app.launchId = linkPath;
        app.targetPath = target;
        app.nameKey = nameKey;
        app.shortcutPath = linkPath;
        app.arguments = arguments;
        if (info) app.workingFolder = info->workingDirectory;
        // The classifiers blank the user's profile folder out of the paths, so a
        // user's own name never turns into a keyword.
        Classify(app, target, arguments, linkPath);
        group.apps.push_back(std::move(app));
    }
}

// A link without an id of its own is known by its target's key (the hidden
// list keeps such keys); with arguments that key is every shortcut's to the
// program, so such a link is known, and started, by the link itself.
std::wstring FallbackLaunchId(const std::wstring& linkPath, const std::optional<ShortcutInfo>& info,
                              const std::wstring& targetKey) {
    // Example: with an id equal to the target key c:\tools\app.exe and arguments --safe, the link
    // path is returned; without arguments, or with an id unlike the target key, the id is
    // returned.
    if (!info || info->appUserModelId.empty()) return linkPath;
    const bool ownId = info->appUserModelId != targetKey;
    return ownId || info->arguments.empty() ? info->appUserModelId : linkPath;
}

bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The shell's normal display name when it gives a non-empty one; otherwise the path's stem, or the
// whole file name when the stem is empty.
std::wstring AskShell(const std::wstring& path) {
    ComPtr<IShellItem> item;
    if (SUCCEEDED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(&item)))) {
        platform::UniqueCoTaskMem<PWSTR> name;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_NORMALDISPLAY, name.put())) && name && *name.get()) {
            return name.get();
        }
    }
    const fs::path p(path);
    std::wstring stem = p.stem().wstring();
    if (!stem.empty()) return stem;
    return p.filename().wstring();
}

}  // namespace

// The same program started with different arguments yields different keys, because the arguments'
// key follows the bar.
std::wstring ExeTargetKey(const std::wstring& targetKey, const std::wstring& arguments) {
    return targetKey + L"|" + NormalizePathKey(arguments);
}

std::wstring KnownFolderPathOf(const KNOWNFOLDERID& folder) {
    platform::UniqueCoTaskMem<PWSTR> path;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(folder, 0, nullptr, path.put())) && path) result = path.get();
    return result;
}

// Each folder's desktop.ini is parsed once and its names kept in folders_; a folder without one is
// cached as an empty set, so it is not looked for again.
bool DesktopIniNames::Names(const std::wstring& folder, const std::wstring& fileName) {
    auto found = folders_.find(folder);
    if (found == folders_.end()) {
        std::unordered_set<std::wstring> named;
        const std::wstring ini = folder + L"\\desktop.ini";
        if (GetFileAttributesW(ini.c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::wstring section(32768, L'\0');
            const DWORD length = GetPrivateProfileSectionW(L"LocalizedFileNames", section.data(),
                                                           static_cast<DWORD>(section.size()), ini.c_str());
            // The returned length leaves out only the final null, so each entry is followed by a
            // null.
            section.resize(length);
            // "name=value" entries, each ended by a null.
            for (size_t start = 0; start < section.size();) {
                size_t end = section.find(L'\0', start);
                if (end == std::wstring::npos) end = section.size();
                const std::wstring entry = section.substr(start, end - start);
                const size_t equals = entry.find(L'=');
                // Only the part left of '=' names a file; entries without '=' are ignored.
                if (equals != std::wstring::npos) named.insert(NormalizePathKey(entry.substr(0, equals)));
                start = end + 1;
            }
        }
        found = folders_.emplace(folder, std::move(named)).first;
    }
    return found->second.count(NormalizePathKey(fileName)) > 0;
}

std::wstring ShellDisplayName(const std::wstring& path) { return AskShell(path); }

std::wstring ShortcutDisplayName(const std::wstring& path) {
    // A fresh DesktopIniNames per call caches nothing between calls; the scans below pass one of
    // their own so each folder is parsed once.
    DesktopIniNames names;
    return ShortcutDisplayName(path, names);
}

std::wstring ShortcutDisplayName(const std::wstring& path, const ShellDisplayNameFn& shellName) {
    DesktopIniNames names;
    return ShortcutDisplayName(path, names, shellName);
}

// The shell is asked when the path has no file name or parent, or the folder's desktop.ini renames
// the file. Otherwise c:\menu\Tool.lnk gives Tool, and a folder without its own desktop.ini gives
// its file name.
std::wstring ShortcutDisplayName(const std::wstring& path, DesktopIniNames& names,
                                 const ShellDisplayNameFn& shellName) {
    const fs::path p(path);
    const std::wstring fileName = p.filename().wstring();
    const std::wstring folder = p.parent_path().wstring();
    if (fileName.empty() || folder.empty() || names.Names(folder, fileName)) return shellName(path);
    const std::wstring stem = p.stem().wstring();
    if (NormalizePathKey(p.extension().wstring()) == L".lnk" && !stem.empty() && stem != fileName) return stem;
    // A folder takes its name from its own desktop.ini when it has one.
    if (IsDirectory(path) && GetFileAttributesW((path + L"\\desktop.ini").c_str()) == INVALID_FILE_ATTRIBUTES) {
        return fileName;
    }
    return shellName(path);
}

void CollectStartMenuShortcuts(const KNOWNFOLDERID& folder, std::vector<StartMenuGroup>& groups,
                               StartMenuGroupIndex& index) {
    const std::wstring root = KnownFolderPathOf(folder);
    if (!root.empty()) CollectStartMenuShortcutsIn(root, groups, index);
}

// Only top-level subfolders of root become groups; files lying directly in root are not read.
// index maps a folder-name key to a position in groups, so a same-named folder under a second root
// adds to the first one's group, and both must stay in step between calls.
void CollectStartMenuShortcutsIn(const std::wstring& root, std::vector<StartMenuGroup>& groups,
                                 StartMenuGroupIndex& index, ShortcutReadings* readings) {
    if (root.empty()) return;
    // First every folder and shortcut in walk order, then the shortcuts read
    // all at once (on several threads, unchanged ones not at all), then the
    // groups filled in the same order as a one-by-one walk would.
    struct Folder {
        size_t group;
        size_t firstLink;
    };
    std::vector<Folder> folders;
    std::vector<std::wstring> links, names;
    DesktopIniNames iniNames;
    std::error_code ec;
    fs::directory_iterator it(fs::path(root), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_directory(typeEc) || typeEc) continue;
        const std::wstring fileKey = NormalizePathKey(it->path().filename().wstring());
        // Folders with either of these two keys are skipped, along with everything below them.
        if (fileKey == L"startup" || fileKey == L"启动") continue;

        const std::wstring folderName = ShortcutDisplayName(it->path().wstring(), iniNames);
        const std::wstring folderKey = NormalizePathKey(folderName);
        if (folderKey.empty()) continue;

        auto found = index.find(folderKey);
        if (found == index.end()) {
            StartMenuGroup group;
            group.folderName = folderName;
            groups.push_back(std::move(group));
            found = index.emplace(folderKey, groups.size() - 1).first;
        }
        // Each folder notes its group and where its links begin; they end where the next folder's
        // begin.
        folders.push_back({found->second, links.size()});
        WalkShortcuts(it->path(), [&](const std::wstring& linkPath) {
            std::wstring name = ShortcutDisplayName(linkPath, iniNames);
            // A shortcut without a name is skipped unread, as before.
            if (NormalizePathKey(name).empty()) return;
            links.push_back(linkPath);
            names.push_back(std::move(name));
        });
    }
    // A ShortcutReadings, when given, skips the shortcuts that are unchanged since it last read
    // them.
    const std::vector<std::optional<ShortcutInfo>> infos =
        readings ? readings->Resolve(links) : ResolveShortcuts(links);
    for (size_t f = 0; f < folders.size(); ++f) {
        // Example: with folders starting at links 0 and 3 and 5 links in all, the first folder
        // takes links 0 to 2 and the second takes 3 to 4.
        const size_t end = f + 1 < folders.size() ? folders[f + 1].firstLink : links.size();
        for (size_t i = folders[f].firstLink; i < end; ++i) {
            AddGroupMember(links[i], names[i], infos[i], groups[folders[f].group]);
        }
    }
}

void ScanStartMenuFallback(const KNOWNFOLDERID& folder, std::unordered_set<std::wstring>& takenNameKeys,
                           std::unordered_set<std::wstring>& takenExeTargets, std::vector<InstalledApp>& out) {
    const std::wstring root = KnownFolderPathOf(folder);
    if (!root.empty()) ScanStartMenuFallbackIn(root, takenNameKeys, takenExeTargets, out);
}

// Shortcuts at any depth, named by file stem. A name key already taken during the walk leaves the
// shortcut unread. After the read, uninstallers are dropped before their name key is claimed, and
// a repeated .exe target plus arguments is dropped afterwards.
void ScanStartMenuFallbackIn(const std::wstring& root, std::unordered_set<std::wstring>& takenNameKeys,
                             std::unordered_set<std::wstring>& takenExeTargets, std::vector<InstalledApp>& out,
                             ShortcutReadings* readings) {
    if (root.empty()) return;
    // The shortcuts first, those whose name is taken already left unread, then
    // read all at once as the main walk reads its own.
    std::vector<std::wstring> links, names;
    WalkShortcuts(fs::path(root), [&](const std::wstring& linkPath) {
        std::wstring name = fs::path(linkPath).stem().wstring();
        const std::wstring nameKey = NormalizePathKey(name);
        if (nameKey.empty() || takenNameKeys.count(nameKey) != 0) return;
        links.push_back(linkPath);
        names.push_back(std::move(name));
    });
    const std::vector<std::optional<ShortcutInfo>> infos =
        readings ? readings->Resolve(links) : ResolveShortcuts(links);
    for (size_t i = 0; i < links.size(); ++i) {
        const std::wstring& linkPath = links[i];
        const std::optional<ShortcutInfo>& info = infos[i];
        const std::wstring nameKey = NormalizePathKey(names[i]);
        const std::wstring target = info ? info->targetPath : linkPath;
        const std::wstring arguments = info ? info->arguments : std::wstring();
        const std::wstring targetKey = NormalizePathKey(target);
        const std::wstring launchId = FallbackLaunchId(linkPath, info, targetKey);
        if (IsUninstallerName(nameKey, FileNameOf(targetKey))) continue;
        // Checked again because two shortcuts in this walk can share a stem.
        if (!takenNameKeys.insert(nameKey).second) continue;
        if (ExtensionOf(targetKey) == L".exe" && !takenExeTargets.insert(ExeTargetKey(targetKey, arguments)).second) {
            continue;
        }

        InstalledApp app;
        app.name = names[i];
        app.launchId = launchId;
        app.targetPath = target;
        app.nameKey = nameKey;
        app.shortcutPath = linkPath;
        app.arguments = arguments;
        if (info) app.workingFolder = info->workingDirectory;
        Classify(app, target, arguments, launchId);
        out.push_back(std::move(app));
    }
}
