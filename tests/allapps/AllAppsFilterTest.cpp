// Which entries the pages show and which letters the index offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LauncherFixtures.h"
#include "allapps/AllAppsWindow.h"

namespace {

// Names for comparison, and pointers to tell a folder child from a top-level entry of the same
// name.
struct Shown {
    std::vector<std::wstring> names;
    std::vector<const InstalledApp*> entries;
};

// Runs the full filter and layout pass, then copies what the grid would show.
Shown Filter(AllAppsWindow& apps) {
    apps.ApplyFilterAndLayout();
    Shown shown;
    for (const InstalledApp* entry : apps.visibleEntries) {
        shown.names.push_back(entry->name);
        shown.entries.push_back(entry);
    }
    return shown;
}

using Names = std::vector<std::wstring>;
using Letters = std::vector<uint16_t>;

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override { apps.catalog = FilterFixture(); }
    // FilterFixture puts the folder at index 2.
    const InstalledApp& Folder() const { return apps.catalog[2]; }
    AllAppsWindow apps;
};

}  // namespace

TEST_F(FilterTest, BrowsingShowsPrimaryEntriesAndFoldersInCatalogOrder) {
    // Catalog order, not name order; the expected index letters lack any letter belonging only to
    // the uninstaller.
    EXPECT_EQ(Filter(apps).names, (Names{L"Alpha", L"Corp Tools", L"Rechner", L"Calc Helper"}));
    EXPECT_EQ(apps.indexLetters, (Letters{0, 'A', 'C', 'R', 'Z'})) << "the uninstaller marks no letter";

    apps.categoryTab = 1;
    EXPECT_EQ(Filter(apps).names, (Names{L"Alpha", L"Calc Helper"})) << "the folder is not an office entry";
}

TEST_F(FilterTest, ALetterOpensTheFoldersAndDropsDuplicates) {
    apps.categoryTab = 1;
    // With tab 1 and letter C, folder members are listed individually and a member replaces its
    // top-level twin.
    apps.indexLetter = 'C';
    Shown office = Filter(apps);
    EXPECT_EQ(office.names, (Names{L"Calc Helper", L"Corp Tools"}));
    ASSERT_EQ(office.entries.size(), 2u);
    EXPECT_EQ(office.entries[0], &Folder().children[1]) << "the child, not the top-level twin";
    EXPECT_EQ(office.entries[1], &Folder().children[0]);

    apps.categoryTab = 0;
    Shown all = Filter(apps);
    EXPECT_EQ(all.names, (Names{L"Calc Helper", L"Corp Tools"}));
    ASSERT_EQ(all.entries.size(), 2u);
    EXPECT_EQ(all.entries[0], &Folder().children[1]);
    // In tab 0 the folder tile itself is listed for C instead of its same-named member.
    EXPECT_EQ(all.entries[1], &Folder()) << "the folder tile stands for its namesake";
}

TEST_F(FilterTest, SearchFindsNamesTargetsAndAuxiliaryEntries) {
    // Searching starts inside an open folder to show that a search closes it.
    apps.openFolder = &Folder();
    apps.searchText = L"CALC";
    Shown calc = Filter(apps);
    EXPECT_EQ(apps.openFolder, nullptr) << "a search searches the whole catalog";
    EXPECT_EQ(calc.names, (Names{L"Calc Helper", L"Rechner"}));
    EXPECT_EQ(calc.entries[0], &Folder().children[1]);
    EXPECT_EQ(apps.indexLetters, (Letters{0, 'C', 'R'}));

    // A lower-case part of a name finds an entry the browsing view leaves out.
    apps.searchText = L"uninst";
    EXPECT_EQ(Filter(apps).names, (Names{L"Beta Uninstall"}));

    // No match still gives one page and an index of just the leading 0.
    apps.searchText = L"nothing like it";
    EXPECT_TRUE(Filter(apps).names.empty());
    EXPECT_EQ(apps.indexLetters, (Letters{0}));
    EXPECT_EQ(apps.pageCount, 1);
}

TEST_F(FilterTest, HiddenEntriesAndTheHiddenView) {
    // Folders are hidden by a key of the form folder: plus the folder name in lower case.
    apps.SetHiddenApps({L"folder:corp tools"});
    EXPECT_EQ(Filter(apps).names, (Names{L"Alpha", L"Rechner", L"Calc Helper"}));

    apps.hiddenView = true;
    Shown hidden = Filter(apps);
    ASSERT_EQ(hidden.entries.size(), 1u);
    EXPECT_EQ(hidden.entries[0], &Folder()) << "one folder tile";

    apps.hiddenView = false;
    // A hidden path matches regardless of case and slash direction; losing Z's only app also
    // clears the chosen letter.
    apps.SetHiddenApps({L"c:/apps/corp/ZED.lnk"});
    apps.indexLetter = 'Z';
    Filter(apps);
    EXPECT_EQ(apps.indexLetter, 0) << "the letter left with its last app";
    EXPECT_EQ(apps.indexLetters, (Letters{0, 'A', 'C', 'R'}));
}

TEST_F(FilterTest, AnOpenFolderShowsItsVisibleChildrenWithoutAnIndex) {
    // One of the folder's three children is hidden; the hidden view lists all three.
    apps.SetHiddenApps({L"C:\\Apps\\Corp\\zed.lnk"});
    apps.openFolder = &Folder();
    EXPECT_EQ(Filter(apps).names, (Names{L"Corp Tools", L"Calc Helper"}));
    EXPECT_TRUE(apps.indexLetters.empty());
    apps.hiddenView = true;
    EXPECT_EQ(Filter(apps).names.size(), 3u);
}

// 31 entries give 2 pages; shrinking the list to 20 drops to 1 page and pulls page 1 back to 0.
TEST(FilterPages, ThirtyOneEntriesMakeTwoPagesAndAShrinkingListClampsThePage) {
    AllAppsWindow apps;
    apps.catalog = NumberedApps(31);
    apps.ApplyFilterAndLayout();
    EXPECT_EQ(apps.pageCount, 2);
    apps.page = 1;
    apps.catalog.resize(20);
    apps.ApplyFilterAndLayout();
    EXPECT_EQ(apps.pageCount, 1);
    EXPECT_EQ(apps.page, 0);
}

// SetHiddenApps returns whether the set changed: case, slash direction, order and an empty key
// make no difference.
TEST(FilterHiddenKeys, SameKeysInAnotherOrderOrCaseChangeNothing) {
    AllAppsWindow apps;
    EXPECT_TRUE(apps.SetHiddenApps({L"C:\\A.lnk", L"folder:x"}));
    apps.ApplyFilterAndLayout();
    EXPECT_FALSE(apps.SetHiddenApps({L"FOLDER:X", L"", L"c:/a.lnk"}));
}

// Names sort in the user's collation: pinyin order under a Chinese locale,
// where code-point order would give the reverse.
TEST(FilterOrder, ChineseNamesSortByPinyinUnderAChineseLocale) {
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
    // Under any other locale the expected order would not hold, so the test stops here.
    ASSERT_STREQ(locale, L"zh-CN") << "this suite runs with LC_ALL=zh_CN.UTF-8";
    AllAppsWindow apps;
    apps.catalog = {MakeApp(L"中国银行", L"z.lnk", AppCategory::Other, L'Z'),
                    MakeApp(L"微信", L"w.lnk", AppCategory::Other, L'W'),
                    MakeApp(L"百度网盘", L"b.lnk", AppCategory::Other, L'B'),
                    MakeApp(L"阿里旺旺", L"a.lnk", AppCategory::Other, L'A')};
    // All four are hidden and the hidden view is on, so all four are listed and only sorting
    // decides the order.
    apps.hiddenView = true;
    apps.SetHiddenApps({L"z.lnk", L"w.lnk", L"b.lnk", L"a.lnk"});
    EXPECT_EQ(Filter(apps).names, (Names{L"阿里旺旺", L"百度网盘", L"微信", L"中国银行"}));
}

// A text that holds the last one is looked for only among what that one
// matched: the grid must still be what a search of the whole catalog gives,
// with a member that came in with its folder, a twin dropped as a duplicate
// before, and a tab or hidden list changed between keys.
TEST(FilterNarrowing, ALongerTextShowsWhatASearchOfTheWholeCatalogShows) {
    const std::vector<InstalledApp> catalog = {
        MakeFolder(L"Corp Tools", AppCategory::Other, L'C',
                   {MakeApp(L"Corp Tools", L"c.lnk", AppCategory::Office, L'C'),
                    MakeApp(L"Zed Viewer", L"z.lnk", AppCategory::Media, L'Z')}),
        MakeApp(L"Zed Viewer Pro", L"z.lnk", AppCategory::Media, L'Z'),
        MakeApp(L"Prompt", L"p.lnk", AppCategory::Office, L'P')};
    // One keystroke's state: the search text, the tab and the hidden keys.
    struct Step {
        const wchar_t* text;
        int32_t tab;
        std::vector<std::wstring> hidden;
    };
    AllAppsWindow typed;
    typed.catalog = catalog;
    // Steps lengthen the text, shorten it again, replace it, then change the tab and the hidden
    // list while the text still holds the last.
    for (const Step& step : {Step{L"o", 0, {}}, Step{L"co", 0, {}}, Step{L"o", 0, {}}, Step{L"Ro", 0, {}},
                             Step{L"pro", 0, {}}, Step{L"pro", 1, {}}, Step{L"prom", 1, {L"p.lnk"}}}) {
        // Built afresh each step, so its result never rests on an earlier search.
        AllAppsWindow whole;
        whole.catalog = catalog;
        for (AllAppsWindow* apps : {&typed, &whole}) {
            apps->searchText = step.text;
            apps->categoryTab = step.tab;
            apps->SetHiddenApps(step.hidden);
        }
        EXPECT_EQ(Filter(typed).names, Filter(whole).names) << step.text;
        EXPECT_EQ(typed.indexLetters, whole.indexLetters) << step.text;
    }
}
