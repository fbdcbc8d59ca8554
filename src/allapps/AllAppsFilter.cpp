/*
 * Works out which catalog entries the all-apps pages show, in what order, and which letters the
 * index bar offers. Order picks one of four modes: an open folder, the hidden-entries view, a
 * search, or plain browsing of all letters or one. Hidden state is looked up in a key set, with
 * folders keyed by "folder:" plus nameKey and apps by their normalized launchId. Search matches
 * are kept in searchMatches, so text that Narrows the last search only re-filters them. Order also
 * edits the query it is given: a search clears openFolder, and an index letter that no entry has
 * any more is reset to 0.
 */
#include "allapps/AllAppsFilter.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "config/PathText.h"

namespace {

// Slot 0 stands for "every letter", slots 1 to 26 for A to Z, and slot 27 for any other initial,
// shown as '#'.
constexpr size_t kLetterSlots = 28;
const std::wstring kFolderKeyPrefix = L"folder:";

size_t LetterSlotOf(wchar_t initial) {
    // Character arithmetic: 'A' (65) minus 64 gives slot 1 and 'Z' gives slot 26. Lower-case
    // letters, digits and symbols all land in slot 27.
    if (initial >= L'A' && initial <= L'Z') return static_cast<size_t>(initial - 64);
    return 27;
}

// Tab 0 accepts every category. Any other tab accepts only the category whose numeric value equals
// the tab number.
bool FitsTab(int32_t tab, AppCategory category) { return tab == 0 || static_cast<int32_t>(category) == tab; }

// Folds only ASCII A to Z to lower case and turns '/' into '\\', so a forward-slash path can match
// a backslash key.
wchar_t FoldUnit(wchar_t c) {
    if (c == L'/') return L'\\';
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whether text, folded, holds key (already folded).
bool ContainsFolded(std::wstring_view text, std::wstring_view key) {
    // An empty key counts as found in any non-empty text.
    if (key.empty()) return !text.empty();
    if (key.size() > text.size()) return false;
    // A plain sliding comparison that stops at the first full match. Its cost is text length times
    // key length, with no allocation.
    for (size_t at = 0; at + key.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < key.size() && FoldUnit(text[at + i]) == key[i]) ++i;
        if (i == key.size()) return true;
    }
    return false;
}

// Compares case-insensitively through CompareStringEx. Equal names, and a failed call (which
// returns 0), both count as "not less", so std::sort sees them as equivalent.
bool NameLess(const InstalledApp* a, const InstalledApp* b) {
    return CompareStringEx(nullptr, NORM_IGNORECASE, a->name.c_str(), -1, b->name.c_str(), -1, nullptr, nullptr, 0) ==
           CSTR_LESS_THAN;
}

// Collects entries once per key and marks their letters.
struct Collector {
    std::vector<const InstalledApp*> entries;
    std::unordered_set<std::wstring> keys;
    std::array<bool, kLetterSlots> present{};

    // The first entry seen for a key wins. A later duplicate returns false and marks no letter, so
    // a letter shows in the bar only for entries that were actually kept.
    bool Add(const InstalledApp& entry, const std::wstring& key) {
        if (!keys.insert(key).second) return false;
        entries.push_back(&entry);
        present[LetterSlotOf(entry.initial)] = true;
        return true;
    }
};

}  // namespace

bool AllAppsFilter::IsEntryHidden(const InstalledApp& entry, const std::unordered_set<std::wstring>& hiddenKeys) {
    // A folder can be hidden by its folder key or by its launchId. An app is only checked against
    // its launchId.
    if (entry.isFolder && hiddenKeys.count(kFolderKeyPrefix + entry.nameKey) != 0) return true;
    return hiddenKeys.count(NormalizePathKey(entry.launchId)) != 0;
}

bool AllAppsFilter::MatchesSearch(const InstalledApp& entry, const std::wstring& s) {
    // The search text arrives already normalized by the caller. The name key is tried first
    // because it is the cheapest test.
    if (entry.nameKey.find(s) != std::wstring::npos) return true;
    // An entry with no target path can match only by name.
    if (entry.targetPath.empty()) return false;
    // Every entry is asked at each keystroke: the stem is looked at in place,
    // folded as NormalizePathKey folds, with nothing allocated.
    return ContainsFolded(PathStem(entry.targetPath), s);
}

void AllAppsFilter::SortByName(std::vector<const InstalledApp*>& entries) {
    std::sort(entries.begin(), entries.end(), NameLess);
}

void AllAppsFilter::CollectSearchMatches(const std::vector<InstalledApp>& catalog,
                                         const std::unordered_set<std::wstring>& hiddenKeys, int32_t categoryTab,
                                         const std::wstring& s) {
    // Narrows is asked before text is replaced, so it compares the new text against the previous
    // one and the recorded scope.
    const bool narrows = searchMatches.Narrows(s, catalog.data(), catalog.size(), categoryTab, hiddenKeys);
    searchMatches.text = s;
    if (narrows) {
        // Duplicates are dropped only after this: a twin the last text left
        // out may now stand for one that no longer matches.
        std::erase_if(searchMatches.matches, [&](const SearchMatch& match) {
            // A child stays if it still matches, or if its folder does. This mirrors how the full
            // scan below admits children.
            return !MatchesSearch(*match.entry, s) && !(match.folder && MatchesSearch(*match.folder, s));
        });
        return;
    }
    // Records the catalog, tab and hidden set this full scan used, so a later Narrows call can
    // tell whether the kept matches are still valid.
    searchMatches.scope = {catalog.data(), catalog.size(), categoryTab, hiddenKeys};
    std::vector<SearchMatch>& matches = searchMatches.matches;
    matches.clear();
    for (const InstalledApp& e : catalog) {
        if (IsEntryHidden(e, hiddenKeys)) continue;
        // A search never lists folders themselves, only apps and folder children. Top-level apps
        // are not limited to primary ones here.
        if (!e.isFolder) {
            if (FitsTab(categoryTab, e.category) && MatchesSearch(e, s))
                matches.push_back({&e, nullptr, NormalizePathKey(e.launchId)});
            continue;
        }
        // When the folder's own name or path matches, every visible child that fits the tab is
        // listed.
        const bool folderMatches = MatchesSearch(e, s);
        for (const InstalledApp& child : e.children) {
            if (IsEntryHidden(child, hiddenKeys)) continue;
            // A child fits if either its own category or its folder's category fits the tab.
            const bool fits = FitsTab(categoryTab, child.category) || FitsTab(categoryTab, e.category);
            if (fits && (folderMatches || MatchesSearch(child, s)))
                matches.push_back({&child, &e, NormalizePathKey(child.launchId)});
        }
    }
}

void AllAppsFilter::Order(const std::vector<InstalledApp>& catalog, const std::unordered_set<std::wstring>& hiddenKeys,
                          AllAppsQuery& query, std::vector<const InstalledApp*>& visibleEntries,
                          std::vector<uint16_t>& indexLetters) {
    const int32_t categoryTab = query.categoryTab;
    const bool hiddenView = query.hiddenView;
    const InstalledApp*& openFolder = query.openFolder;
    uint16_t& indexLetter = query.indexLetter;
    visibleEntries.clear();
    std::array<bool, kLetterSlots> present{};
    // Slot 0 is always marked, so the bar always begins with the "every letter" entry (value 0).
    present[0] = true;
    const std::wstring s = NormalizePathKey(query.searchText);
    // Entering a search closes any open folder. Clearing the search drops the kept matches, so the
    // next search starts with a full scan.
    if (!s.empty()) openFolder = nullptr;
    if (s.empty()) searchMatches.Forget();

    auto buildLetters = [&](const std::array<bool, kLetterSlots>& marks) {
        indexLetters.clear();
        for (size_t slot = 0; slot < kLetterSlots; ++slot) {
            if (!marks[slot] && slot != 0) continue;
            // For example, marked slots {0, 1, 3, 27} give the letters [0, 'A', 'C', '#'].
            indexLetters.push_back(slot == 0    ? 0
                                   : slot == 27 ? static_cast<uint16_t>(L'#')
                                                : static_cast<uint16_t>(L'A' + slot - 1));
        }
        // If the chosen letter has no entries left, the view falls back to every letter. The
        // caller sees this through the query reference.
        if (indexLetter != 0 &&
            std::find(indexLetters.begin(), indexLetters.end(), indexLetter) == indexLetters.end()) {
            indexLetter = 0;
        }
    };
    auto takeLetter = [&](const std::vector<const InstalledApp*>& candidates) {
        for (const InstalledApp* entry : candidates) {
            // With indexLetter 0 every candidate passes. Otherwise only entries whose initial
            // equals the letter pass, and '#' matches only an initial that is itself '#'.
            if (indexLetter == 0 || entry->initial == static_cast<wchar_t>(indexLetter))
                visibleEntries.push_back(entry);
        }
    };

    if (openFolder) {
        for (const InstalledApp& child : openFolder->children) {
            // Inside a folder, the hidden view also lists hidden children. The cleared index
            // letters mean no bar is drawn.
            if (hiddenView || !IsEntryHidden(child, hiddenKeys)) visibleEntries.push_back(&child);
        }
        indexLetters.clear();
    } else if (hiddenView) {
        // The hidden view ignores the category tab and gathers only hidden entries. The results
        // are sorted by name afterwards.
        Collector found;
        found.present[0] = true;
        for (const InstalledApp& e : catalog) {
            if (!e.isFolder) {
                if (IsEntryHidden(e, hiddenKeys) && (s.empty() || MatchesSearch(e, s)))
                    found.Add(e, NormalizePathKey(e.launchId));
            } else if (IsEntryHidden(e, hiddenKeys)) {
                // A hidden folder that matches, or any hidden folder when there is no search, is
                // listed whole. Otherwise only its matching children are listed.
                if (s.empty() || MatchesSearch(e, s)) {
                    found.Add(e, kFolderKeyPrefix + e.nameKey);
                } else {
                    for (const InstalledApp& child : e.children) {
                        if (MatchesSearch(child, s)) found.Add(child, NormalizePathKey(child.launchId));
                    }
                }
            } else {
                // For a visible folder, only its hidden children are listed. If the folder matches
                // the search, all of its hidden children qualify.
                const bool folderMatches = !s.empty() && MatchesSearch(e, s);
                for (const InstalledApp& child : e.children) {
                    if (IsEntryHidden(child, hiddenKeys) && (s.empty() || folderMatches || MatchesSearch(child, s))) {
                        found.Add(child, NormalizePathKey(child.launchId));
                    }
                }
            }
        }
        buildLetters(found.present);
        takeLetter(found.entries);
        SortByName(visibleEntries);
    } else if (!s.empty()) {
        CollectSearchMatches(catalog, hiddenKeys, categoryTab, s);
        std::unordered_set<std::wstring_view> keys;
        std::vector<const InstalledApp*> found;
        std::array<bool, kLetterSlots> marks{};
        marks[0] = true;
        for (const SearchMatch& match : searchMatches.matches) {
            // Keys refer to strings held in searchMatches.matches, which stay unchanged until this
            // loop ends. The first match per key is kept, in catalog order, with no name sort.
            if (!keys.insert(match.key).second) continue;
            found.push_back(match.entry);
            marks[LetterSlotOf(match.entry->initial)] = true;
        }
        buildLetters(marks);
        takeLetter(found);
    } else {
        for (const InstalledApp& e : catalog) {
            if (IsEntryHidden(e, hiddenKeys)) continue;
            const bool fits = FitsTab(categoryTab, e.category);
            if (!e.isFolder) {
                // In browsing, only primary apps and folders count at the top level. Folder
                // children add their letters because a chosen letter lists them flat.
                if (e.isPrimary && fits) present[LetterSlotOf(e.initial)] = true;
                continue;
            }
            if (fits) present[LetterSlotOf(e.initial)] = true;
            for (const InstalledApp& child : e.children) {
                if (IsEntryHidden(child, hiddenKeys)) continue;
                if (FitsTab(categoryTab, child.category) || fits) present[LetterSlotOf(child.initial)] = true;
            }
        }
        buildLetters(present);
        // With every letter selected, the page shows top-level folders and primary apps in catalog
        // order, unsorted, and folder children stay inside their folders.
        if (indexLetter == 0) {
            for (const InstalledApp& e : catalog) {
                if (!IsEntryHidden(e, hiddenKeys) && FitsTab(categoryTab, e.category) && (e.isFolder || e.isPrimary)) {
                    visibleEntries.push_back(&e);
                }
            }
        } else {
            // With one letter chosen, matching apps, folders and folder children are listed flat,
            // with duplicates removed by key, then sorted by name.
            const wchar_t letter = static_cast<wchar_t>(indexLetter);
            std::unordered_set<std::wstring> keys;
            auto add = [&](const InstalledApp& entry, std::wstring key) {
                if (keys.insert(std::move(key)).second) visibleEntries.push_back(&entry);
            };
            for (const InstalledApp& e : catalog) {
                if (IsEntryHidden(e, hiddenKeys)) continue;
                const bool fits = FitsTab(categoryTab, e.category);
                if (!e.isFolder) {
                    if (e.isPrimary && fits && e.initial == letter) add(e, NormalizePathKey(e.launchId));
                    continue;
                }
                bool folderAdded = false;
                if (fits && e.initial == letter) {
                    // folderAdded is computed before add, so it is true only when this folder's
                    // key was not already taken.
                    folderAdded = keys.count(NormalizePathKey(e.launchId)) == 0;
                    add(e, NormalizePathKey(e.launchId));
                }
                for (const InstalledApp& child : e.children) {
                    if (IsEntryHidden(child, hiddenKeys)) continue;
                    if (!(FitsTab(categoryTab, child.category) || fits)) continue;
                    if (child.initial != letter) continue;
                    // Skips a child that carries the same name as the folder just listed.
                    if (folderAdded && child.nameKey == e.nameKey) continue;
                    // Child folders are deduplicated by folder key, and apps by their launchId.
                    add(child, child.isFolder ? kFolderKeyPrefix + child.nameKey : NormalizePathKey(child.launchId));
                }
            }
            SortByName(visibleEntries);
        }
    }
}
