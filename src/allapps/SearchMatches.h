#pragma once
// The entries that matched the last search, before duplicates were dropped,
// with what they were looked for in. Whatever matches a text matches every
// part of it, so a text that holds the last one (a key typed after it) needs
// to look only at these, not at the whole catalog.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "apps/InstalledApp.h"

struct SearchMatch {
    const InstalledApp* entry = nullptr;
    // The folder the entry is a member of: a member matches with its folder.
    const InstalledApp* folder = nullptr;
    std::wstring key;  // the key duplicates are dropped by
};

// What a search looked at: the catalog (its storage and length), the tab and
// the hidden entries. Another scope needs the whole catalog again.
struct SearchScope {
    const InstalledApp* catalog = nullptr;
    size_t size = 0;
    int32_t tab = 0;
    std::unordered_set<std::wstring> hiddenKeys;
    friend bool operator==(const SearchScope&, const SearchScope&) = default;
};

struct SearchMatches {
    std::wstring text;  // folded as NormalizePathKey folds; empty when nothing is kept
    SearchScope scope;
    std::vector<SearchMatch> matches;

    // Whether `search` (folded) can be answered from the kept matches.
    bool Narrows(const std::wstring& search, const InstalledApp* catalog, size_t size, int32_t tab,
                 const std::unordered_set<std::wstring>& hiddenKeys) const {
        return !text.empty() && search.find(text) != std::wstring::npos && scope.catalog == catalog &&
               scope.size == size && scope.tab == tab && scope.hiddenKeys == hiddenKeys;
    }
    void Forget() {
        text.clear();
        matches.clear();
        scope = SearchScope();
    }
};
