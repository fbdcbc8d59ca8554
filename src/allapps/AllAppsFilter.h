#pragma once
// Which entries the pages show, in which order, and which letters the index
// bar offers: pure logic over the catalog, the hidden entries and the view.
// It keeps the last search's matches, so a text typed on from the last one
// looks only among them.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "allapps/SearchMatches.h"
#include "apps/InstalledApp.h"

// What the panel is asked to show. A search closes the open folder, and a
// letter no entry starts with any more is dropped: both come back changed.
struct AllAppsQuery {
    std::wstring_view searchText;  // as typed
    int32_t categoryTab = 0;
    bool hiddenView = false;
    const InstalledApp* openFolder = nullptr;
    uint16_t indexLetter = 0;  // 0: every letter
};

class AllAppsFilter {
public:
    static bool IsEntryHidden(const InstalledApp& entry, const std::unordered_set<std::wstring>& hiddenKeys);
    static bool MatchesSearch(const InstalledApp& entry, const std::wstring& normalizedSearch);

    // The entries in page order and the index bar's letters (none inside a folder).
    void Order(const std::vector<InstalledApp>& catalog, const std::unordered_set<std::wstring>& hiddenKeys,
               AllAppsQuery& query, std::vector<const InstalledApp*>& entries, std::vector<uint16_t>& indexLetters);
    // The kept matches point into the catalog: forgotten before it goes.
    void Forget() { searchMatches.Forget(); }

private:
    // The search's matches in searchMatches, from the last ones when the text narrows theirs.
    void CollectSearchMatches(const std::vector<InstalledApp>& catalog,
                              const std::unordered_set<std::wstring>& hiddenKeys, int32_t categoryTab,
                              const std::wstring& normalizedSearch);
    static void SortByName(std::vector<const InstalledApp*>& entries);

    SearchMatches searchMatches;
};
