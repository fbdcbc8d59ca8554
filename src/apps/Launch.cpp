/*
 * Sorts launch targets, shell identifiers and launcher entries into ways of starting them, and
 * hands each to the shell through a LaunchOps set; DefaultLaunchOps binds ShellExecuteW,
 * ShellExecuteExW and a select-in-folder call. Every entry point expands its input and compares a
 * normalised key. Shell namespace paths go to explorer.exe without the file checks. Files must
 * first pass PassesChecksExpanded, which refuses internet shortcuts on network paths, unsafe
 * shortcut chains and unsound link files. PlanEntryLaunch asks the file system before
 * StartEntryLaunch acts on its plan.
 */
#include "apps/Launch.h"

#include <shellapi.h>
#include <shlobj.h>

#include "platform/Log.h"
#include "platform/UniqueHandle.h"
#include "apps/LaunchTarget.h"
#include "apps/LinkFileCheck.h"
#include "apps/PathNames.h"
#include "apps/ShortcutChain.h"
#include "config/PathText.h"

namespace {

// Empty text becomes null, so the shell is given no parameters or directory at all rather than an
// empty string.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The key is normalised first, so "shell:" paths and "::{clsid}" paths match here whatever their
// case in the target.
bool IsShellNamespacePath(const std::wstring& key) { return StartsWith(key, L"shell:") || StartsWith(key, L"::{"); }

// ShellExecuteW reports through its HINSTANCE value, and only values above 32 mean success; the
// callers test for exactly that.
INT_PTR RealShellOpen(const std::wstring& file, const std::wstring& parameters) {
    return reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), OrNull(parameters), nullptr, SW_SHOWNORMAL));
}

bool RealShellOpenEx(const std::wstring& file, const std::wstring& parameters, const std::wstring& directory,
                     DWORD& error) {
    // The link check runs before any shell call; the comma expression sets error and then returns
    // false.
    if (!IsLinkFileSound(file)) return error = ERROR_BAD_FORMAT, false;  // the callers log the refusal
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = OrNull(parameters);
    info.lpDirectory = OrNull(directory);
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return true;
    error = GetLastError();
    return false;
}

// Only these four extensions get a working directory in LaunchShellApp; other files open with
// none.
bool IsProgramFile(const std::wstring& key) {
    const std::wstring extension = ExtensionOf(key);
    return extension == L".exe" || extension == L".com" || extension == L".bat" || extension == L".cmd";
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "\\server\share\...", also as "\\?\UNC\..."; not "\\?\C:\...".
bool IsNetworkPath(const std::wstring& path) {
    // Both leading characters must be slashes. Example: "\\?\C:\x" has '?' at 2, 'C' at 4 and ':'
    // at 5, so it is local; "\\?\UNC\srv" has 'U' at 4, so it counts as network, as does
    // "//srv/share".
    if (path.size() < 2 || !(path[0] == L'\\' || path[0] == L'/') || !(path[1] == L'\\' || path[1] == L'/'))
        return false;
    const bool localPrefix =
        path.size() >= 6 && (path[2] == L'?' || path[2] == L'.') && IsDriveLetter(path[4]) && path[5] == L':';
    return !localPrefix;
}

// The checks on a target already expanded. An internet shortcut on another
// machine is no program of this one: what it opens and the icon it names are
// that machine's (or any other it names) to say.
bool PassesChecksExpanded(const std::wstring& expanded) {
    // The order matters: the network shortcut check comes first, so such a file is refused before
    // its chain or bytes are read.
    if (IsNetworkPath(expanded) && NormalizePathKey(ExtensionOf(FileNameAsOpened(expanded))) == L".url") {
        LogMessage(L"Launch refused: %s is an internet shortcut on another machine", expanded.c_str());
        return false;
    }
    if (!ShortcutChainIsSafe(expanded)) return false;
    if (!IsLinkFileSound(expanded)) {
        LogMessage(L"Shortcut refused: %s is not a sound shortcut file", expanded.c_str());
        return false;
    }
    return true;
}

bool RealSelectInFolder(const std::wstring& path) {
    platform::UniqueCoTaskMem<PIDLIST_ABSOLUTE> list;
    // False only when the path cannot be parsed, so OpenFileLocation falls back to opening the
    // parent folder; the select call's own result is not checked.
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, list.put(), 0, nullptr)) || !list) return false;
    SHOpenFolderAndSelectItems(list.get(), 0, nullptr, 0);
    return true;
}

}  // namespace

LaunchOps DefaultLaunchOps() { return LaunchOps{RealShellOpen, RealShellOpenEx, RealSelectInFolder}; }

bool PassesLaunchChecks(const std::wstring& target) {
    const std::wstring expanded = ExpandLaunchTarget(target);
    // A namespace path has no file behind it to check, so it passes on its key alone.
    return IsShellNamespacePath(NormalizePathKey(expanded)) || PassesChecksExpanded(expanded);
}

std::wstring LaunchWorkingDirectory(const std::wstring& expanded) {
    const std::wstring key = NormalizePathKey(expanded);
    // Example: "c:\tools\a.exe" gets "c:\tools" if that folder exists; "shell:appsfolder" holds a
    // ':' with no ":\" after it, so it gets none.
    if (key.find(L"\\windowsapps\\") != std::wstring::npos) return {};
    if (key.find(L':') != std::wstring::npos && key.find(L":\\") == std::wstring::npos) return {};
    std::wstring parent = ParentFolderOf(expanded);
    return IsExistingDirectory(parent) ? parent : std::wstring();
}

bool LaunchApp(const std::wstring& target, const std::wstring& arguments) {
    return LaunchApp(target, arguments, DefaultLaunchOps());
}

namespace {

bool StartWithShell(const std::wstring& expanded, const std::wstring& arguments, const std::wstring& directory,
                    const LaunchOps& ops) {
    DWORD error = 0;
    if (!ops.shellOpenEx(expanded, arguments, directory, error)) {
        LogMessage(L"LaunchApp failed (%lu) for %s", error, expanded.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool LaunchApp(const std::wstring& target, const std::wstring& arguments, const LaunchOps& ops) {
    if (target.empty()) return false;
    const std::wstring expanded = ExpandLaunchTarget(target);
    const std::wstring key = NormalizePathKey(expanded);

    // The whole expanded path becomes explorer.exe's parameter, so explorer itself resolves the
    // namespace item.
    if (IsShellNamespacePath(key)) {
        return ops.shellOpen(L"explorer.exe", expanded) > 32;
    }
    // Plain explorer with no arguments is started by name; if that fails, it falls through to the
    // checked path below.
    if ((key == L"explorer.exe" || EndsWith(key, L"\\explorer.exe")) && arguments.empty()) {
        if (ops.shellOpen(L"explorer.exe", L"") > 32) return true;
    }

    if (!PassesChecksExpanded(expanded)) return false;
    // A shortcut brings its own working folder.
    const std::wstring directory = IsShortcutPath(expanded) ? std::wstring() : LaunchWorkingDirectory(expanded);
    return StartWithShell(expanded, arguments, directory, ops);
}

bool LaunchShellApp(const std::wstring& id) { return LaunchShellApp(id, DefaultLaunchOps()); }

bool LaunchShellApp(const std::wstring& id, const LaunchOps& ops) {
    if (id.empty()) return false;
    const std::wstring expanded = ExpandLaunchTarget(id);
    const std::wstring key = NormalizePathKey(expanded);

    enum class Kind { ShellPath, File, AppId, Neither };
    Kind kind;
    // The checks run in order. Example: an id "Vendor.App_x!App" that names no file holds no
    // backslash but holds a '!', so it is AppId; "C:\a!b\x.exe" that is missing is Neither;
    // "foo/bar" is Neither; a bare "notepad" with no such file ends as AppId.
    if (IsShellNamespacePath(key)) {
        kind = Kind::ShellPath;
    } else if (GetFileAttributesW(expanded.c_str()) != INVALID_FILE_ATTRIBUTES) {
        kind = Kind::File;
    } else if (expanded.find(L'\\') != std::wstring::npos || (expanded.size() > 1 && expanded[1] == L':')) {
        // An application id never holds a backslash or starts with a drive:
        // this is a path, with or without a '!' in a folder's name.
        kind = Kind::Neither;
    } else if (expanded.find(L'!') != std::wstring::npos) {
        kind = Kind::AppId;
    } else if (expanded.find(L'/') != std::wstring::npos) {
        kind = Kind::Neither;
    } else {
        kind = Kind::AppId;
    }

    switch (kind) {
        case Kind::File: {
            if (!PassesChecksExpanded(expanded)) return false;
            // A document or shortcut opens with no directory of its own; only programs get their
            // parent folder.
            const std::wstring directory = IsProgramFile(key) ? LaunchWorkingDirectory(expanded) : std::wstring();
            DWORD error = 0;
            if (!ops.shellOpenEx(expanded, L"", directory, error)) {
                LogMessage(L"LaunchShellApp: cannot run '%s' (err=%lu)", expanded.c_str(), error);
                return false;
            }
            return true;
        }
        case Kind::ShellPath:
        case Kind::AppId: {
            // Application ids are opened through the AppsFolder namespace; shell paths are passed
            // to explorer unchanged.
            const std::wstring parameters = kind == Kind::AppId ? L"shell:AppsFolder\\" + expanded : expanded;
            if (ops.shellOpen(L"explorer.exe", parameters) <= 32) {
                LogMessage(L"LaunchShellApp: explorer could not open '%s'", parameters.c_str());
                return false;
            }
            return true;
        }
        case Kind::Neither:
            break;
    }
    // The unexpanded id is logged, as the caller passed it.
    LogMessage(L"LaunchShellApp: '%s' is neither a file nor an AppsFolder id", id.c_str());
    return false;
}

void OpenFileLocation(const std::wstring& path) { OpenFileLocation(path, DefaultLaunchOps()); }

void OpenFileLocation(const std::wstring& path, const LaunchOps& ops) {
    if (path.empty()) return;
    const std::wstring expanded = ExpandKnownFolderPath(path);
    if (ops.selectInFolder(expanded)) return;
    const std::wstring parent = ParentFolderOf(expanded);
    // The open's result is ignored; when the parent folder is missing nothing is opened and
    // nothing is reported.
    if (IsExistingDirectory(parent)) ops.shellOpen(parent, L"");
}

namespace {

// The shortcut is gone: what it held still starts, in the folder it named.
EntryLaunch PlanHeldTarget(const InstalledApp& app, const std::wstring& shortcut) {
    const std::wstring target = ExpandLaunchTarget(app.targetPath);
    // The held target must exist and its chain must be safe; otherwise the plan is Nothing, which
    // StartEntryLaunch turns into false.
    const bool exists = !target.empty() && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!exists || !ShortcutChainIsSafe(target)) {
        LogMessage(L"Launch refused: %s is gone, and its target %s cannot start", shortcut.c_str(), target.c_str());
        return {};
    }
    // The entry's own working folder is used when it exists, else the target's parent by
    // LaunchWorkingDirectory's rules.
    std::wstring directory = ExpandLaunchTarget(app.workingFolder);
    if (!IsExistingDirectory(directory)) directory = LaunchWorkingDirectory(target);
    LogMessage(L"Launch: %s is gone; starting its target %s", shortcut.c_str(), target.c_str());
    return {EntryLaunch::Way::Target, target, app.arguments, directory};
}

}  // namespace

EntryLaunch PlanEntryLaunch(const InstalledApp& app) {
    const std::wstring& start = StartPathOf(app);
    const std::wstring expanded = ExpandLaunchTarget(start);
    // This fallback applies only when the entry has a shortcut path and its expanded start is a
    // shortcut on a missing path; other cases follow the chain below.
    if (!app.shortcutPath.empty() && IsShortcutPath(expanded) && IsMissingDrivePath(expanded)) {
        return PlanHeldTarget(app, expanded);
    }
    std::wstring end = expanded;
    if (IsShortcutPath(expanded)) {
        const ShortcutChain chain = FollowShortcutChain(expanded);
        // A refused chain yields Nothing; an accepted one is judged by its last link, which must
        // not be on a missing path either.
        if (!AcceptShortcutChain(expanded, chain)) return {};
        end = chain.last;
    }
    if (IsMissingDrivePath(end)) {
        LogMessage(L"Launch refused: %s leads to %s, which is gone", start.c_str(), end.c_str());
        return {};
    }
    // The plan keeps the unexpanded start, since LaunchShellApp expands and classifies it again
    // when it runs.
    return {EntryLaunch::Way::ShellApp, start, {}, {}};
}

bool StartEntryLaunch(const EntryLaunch& launch) { return StartEntryLaunch(launch, DefaultLaunchOps()); }

// ShellApp runs the whole LaunchShellApp classification; Target starts the planned file with the
// planned arguments and directory; Nothing gives false.
bool StartEntryLaunch(const EntryLaunch& launch, const LaunchOps& ops) {
    switch (launch.way) {
        case EntryLaunch::Way::ShellApp:
            return LaunchShellApp(launch.file, ops);
        case EntryLaunch::Way::Target:
            return StartWithShell(launch.file, launch.arguments, launch.directory, ops);
        case EntryLaunch::Way::Nothing:
            break;
    }
    return false;
}
