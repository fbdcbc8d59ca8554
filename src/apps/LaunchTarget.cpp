/*
 * Expands a stored target's known-folder id, then its %variables% by a sizing call and a filling
 * call; any failure keeps the folder-expanded path.
 */
#include "apps/LaunchTarget.h"

#include <windows.h>

#include "config/PathText.h"

std::wstring ExpandLaunchTarget(const std::wstring& target) {
    const std::wstring path = ExpandKnownFolderPath(target);
    if (path.find(L'%') == std::wstring::npos) return path;
    const DWORD needed = ExpandEnvironmentStringsW(path.c_str(), nullptr, 0);
    if (needed == 0) return path;
    std::wstring expanded(needed, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(path.c_str(), expanded.data(), needed);
    if (written == 0 || written > needed) return path;
    // The count written includes the terminating null.
    expanded.resize(written - 1);
    return expanded;
}
