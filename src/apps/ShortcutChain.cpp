/*
 * Follows a shortcut's targets link by link, expanding each and stopping at a non-shortcut, a
 * refused link, a repeated path or the length limit, then turns that ending into a verdict and
 * logs refusals.
 */
#include "apps/ShortcutChain.h"

#include <windows.h>

#include <unordered_set>

#include "platform/Log.h"
#include "apps/LaunchTarget.h"
#include "apps/LinkFileCheck.h"
#include "apps/Shortcut.h"
#include "config/PathText.h"

ShortcutChain FollowShortcutChain(const std::wstring& path) {
    // The starting path counts as met, so a link pointing back to it is a loop.
    std::unordered_set<std::wstring> met = {NormalizePathKey(path)};
    std::wstring current = path;
    for (int links = 1; IsShortcutPath(current); ++links) {
        const StoredLinkTarget stored = ReadStoredLinkTarget(current);
        if (stored.kind == StoredLinkKind::Malformed) return {ShortcutChainEnd::Malformed, current};
        if (stored.kind == StoredLinkKind::NoTarget) return {ShortcutChainEnd::Program, current};
        const std::wstring next = ExpandLaunchTarget(stored.target);
        // A target that is a link under another name is still read by the shell as one.
        if (!IsShortcutPath(next))
            return {IsLinkFileSound(next) ? ShortcutChainEnd::Program : ShortcutChainEnd::Malformed, next};
        // Paths are compared by their normalized keys, so two spellings of one key count as the
        // same path.
        if (!met.insert(NormalizePathKey(next)).second) return {ShortcutChainEnd::Loop, next};
        // Example: with a limit of 8, the eighth link whose target is still a shortcut ends as
        // TooLong.
        if (links >= kMaxShortcutChainLinks) return {ShortcutChainEnd::TooLong, next};
        current = next;
    }
    // Reached only when path itself is no shortcut.
    return {ShortcutChainEnd::Program, current};
}

bool ShortcutChainIsSafe(const std::wstring& path) {
    return !IsShortcutPath(path) || AcceptShortcutChain(path, FollowShortcutChain(path));
}

bool AcceptShortcutChain(const std::wstring& path, const ShortcutChain& chain) {
    switch (chain.end) {
        case ShortcutChainEnd::Program:
            return true;
        case ShortcutChainEnd::Loop:
            LogMessage(L"Shortcut refused: %s leads back to %s", path.c_str(), chain.last.c_str());
            return false;
        case ShortcutChainEnd::TooLong:
            LogMessage(L"Shortcut refused: %s still leads to a shortcut after %d of them", path.c_str(),
                       kMaxShortcutChainLinks);
            return false;
        case ShortcutChainEnd::Malformed:
            LogMessage(L"Shortcut refused: %s is not a sound shortcut file", chain.last.c_str());
            return false;
    }
    // Any value outside the enumerators is refused.
    return false;
}
