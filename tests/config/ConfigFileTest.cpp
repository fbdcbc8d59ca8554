/*
 * Tests loading and saving the dock's JSON configuration. It covers defaults for missing or
 * unusable files, dated copies of broken, locked or replaced files, saves through a .tmp file,
 * size limits and list cutting. It also covers ConfigStore merging another program's edits with
 * the run's own changes. Evidence comes from the files on disk and from messages in vantreel.log
 * beside the executable. Because the log grows across tests, checks compare counts taken before
 * and after.
 */
#include <gtest/gtest.h>

#include "config/ConfigFile.h"
#include "config/ConfigMerge.h"
#include "config/ConfigStore.h"
#include "TestFiles.h"

#include <string>

using testfiles::Exists;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

namespace {

size_t TimesLogged(const std::string& needle) {
    const std::string log = ReadBytes(ExecutableDirectory() + L"\\vantreel.log");
    size_t count = 0;
    // Resumes one byte after each match, so overlapping occurrences are counted too.
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

size_t ParseFailuresLogged() { return TimesLogged("Config parse failed, falling back to defaults"); }

std::string DefaultText() { return DockConfig::ToJson(DockConfig::MakeDefault()); }

// Share mode 0 makes any other open of the file fail with a sharing violation until this handle is
// closed.
HANDLE OpenWithoutSharing(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The newest dated copy of the file; "<none>" when there is none.
std::string NewestCopy(const std::wstring& path) {
    const std::vector<std::wstring> copies = ConfigCopies(path);
    return copies.empty() ? "<none>" : ReadBytes(copies.front());
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeLog(true); }
    void TearDown() override { InitializeLog(false); }
    testfiles::TempFolder folder_;
    // Declared after folder_, and members are built in declaration order, so the folder exists
    // when this path is formed.
    const std::wstring path_ = folder_.File(L"vantreel.json");
};

}  // namespace

TEST_F(ConfigFileTest, MissingFileIsCreatedWithDefaults) {
    // The missing parent folders are created by the first save, which leaves no .tmp behind.
    const std::wstring path = folder_.File(L"not yet\\there\\vantreel.json");
    EXPECT_EQ(DockConfig::ToJson(LoadConfig(path)), DefaultText());
    EXPECT_EQ(ReadBytes(path), DefaultText());
    EXPECT_FALSE(Exists(path + L".tmp"));

    ASSERT_TRUE(WriteBytes(path, R"({"theme": 2, "hiddenApps": ["X"]})"));
    DockConfig config = LoadConfig(path);
    EXPECT_EQ(config.theme, 2);
    // Hidden app keys come back lower-cased: "X" loads as "x".
    EXPECT_EQ(config.hiddenApps, std::vector<std::wstring>{L"x"});
}

TEST_F(ConfigFileTest, UnusableFileGivesDefaultsAndStaysAsItIs) {
    const std::string valid = R"({"theme": 2})";
    // Padded with spaces to 0x400000 bytes, one over the limit, so valid JSON is refused on size
    // alone.
    const std::string oversized = valid + std::string(0x400000 - valid.size(), ' ');
    const std::string typo = "{\n  \"theme\": 1,\n  \"iconSize\": \"48\"\n}";
    const std::string faultAt = testfiles::Utf8(path_) + ", line 3, column 15";
    const size_t faultsBefore = TimesLogged(faultAt);
    // An empty file keeps nothing worth a copy; each broken one of the same day has its own.
    for (const std::string& text : {std::string(), typo, oversized, typo}) {
        ASSERT_TRUE(WriteBytes(path_, text));
        const size_t before = ParseFailuresLogged();
        const size_t copies = ConfigCopies(path_).size();
        EXPECT_EQ(DockConfig::ToJson(LoadConfig(path_)), DefaultText()) << text.size();
        EXPECT_EQ(ParseFailuresLogged(), before + 1) << text.size();
        EXPECT_TRUE(ReadBytes(path_) == text) << "file changed, size " << text.size();
        ASSERT_EQ(ConfigCopies(path_).size(), copies + (text.empty() ? 0 : 1)) << text.size();
        if (text.empty()) continue;
        EXPECT_TRUE(NewestCopy(path_) == text) << text.size();
        // Each new copy is logged exactly once under its own name.
        EXPECT_EQ(TimesLogged("Config kept as " + testfiles::Utf8(ConfigCopies(path_).front())), 1u);
    }
    // Two of the four texts are the typo, so its position is logged twice.
    EXPECT_EQ(TimesLogged(faultAt), faultsBefore + 2) << "where the fault is";
    // The copy outlives the save that replaces the broken file.
    DockConfig config = LoadConfig(path_);
    config.theme = 1;
    ASSERT_TRUE(SaveConfig(path_, config));
    EXPECT_EQ(ReadBytes(path_), DockConfig::ToJson(config));
    EXPECT_EQ(NewestCopy(path_), typo);
    // Copies are deleted so the locked-file check below can expect none.
    for (const std::wstring& copy : ConfigCopies(path_)) DeleteFileW(copy.c_str());
    // The size limit is 0x3FFFFF bytes, not 4 MiB.
    ASSERT_TRUE(WriteBytes(path_, oversized.substr(0, kMaxConfigFileBytes)));
    EXPECT_EQ(LoadConfig(path_).theme, 2);

    // A file held open without sharing is neither read nor overwritten.
    const std::string text = R"({"theme": 2, "iconSize": 40})";
    ASSERT_TRUE(WriteBytes(path_, text));
    HANDLE lock = OpenWithoutSharing(path_);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    config = LoadConfig(path_);
    CloseHandle(lock);
    EXPECT_EQ(DockConfig::ToJson(config), DefaultText());
    EXPECT_EQ(ReadBytes(path_), text);
    EXPECT_FALSE(Exists(path_ + L".tmp"));
    EXPECT_TRUE(ConfigCopies(path_).empty()) << "an unread file is no broken file";

    // Nor is a folder in place of the file.
    const std::wstring folderPath = folder_.File(L"folder.json");
    ASSERT_TRUE(CreateDirectoryW(folderPath.c_str(), nullptr));
    EXPECT_EQ(DockConfig::ToJson(LoadConfig(folderPath)), DefaultText());
    // The folder is still a folder afterwards: the load neither removed nor replaced it.
    EXPECT_NE(GetFileAttributesW(folderPath.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(ConfigFileTest, SaveReplacesWholeFileOrNothing) {
    DockConfig config;
    config.theme = 1;
    // A non-ASCII name checks that the saved bytes match ToJson exactly.
    config.pinned = {{L"记事本", L"C:\\windows\\notepad.exe", L"", L"c:\\windows\\notepad.exe"}};
    const std::wstring deep = folder_.File(L"deep\\er\\vantreel.json");
    ASSERT_TRUE(SaveConfig(deep, config));
    EXPECT_EQ(ReadBytes(deep), DockConfig::ToJson(config));
    EXPECT_FALSE(Exists(deep + L".tmp"));

    // A temporary left behind by a crashed save is simply replaced.
    ASSERT_TRUE(WriteBytes(deep + L".tmp", "stale"));
    config.theme = 2;
    ASSERT_TRUE(SaveConfig(deep, config));
    EXPECT_FALSE(Exists(deep + L".tmp"));
    EXPECT_EQ(LoadConfig(deep).theme, 2);

    ASSERT_TRUE(SaveConfig(path_, config));
    const std::string oldText = ReadBytes(path_);
    DockConfig next;
    next.theme = 0;
    // The temporary cannot be created.
    ASSERT_TRUE(CreateDirectoryW((path_ + L".tmp").c_str(), nullptr));
    EXPECT_FALSE(SaveConfig(path_, next));
    EXPECT_EQ(ReadBytes(path_), oldText);
    RemoveDirectoryW((path_ + L".tmp").c_str());
    // The old file is held open without sharing, so it cannot be replaced.
    HANDLE lock = OpenWithoutSharing(path_);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SaveConfig(path_, next));
    CloseHandle(lock);
    EXPECT_EQ(ReadBytes(path_), oldText);
    EXPECT_FALSE(Exists(path_ + L".tmp"));
    EXPECT_TRUE(SaveConfig(path_, next));
    EXPECT_EQ(ReadBytes(path_), DockConfig::ToJson(next));

    // A text the next start would refuse to read is never written.
    DockConfig huge = next;
    // 300 names of 15000 characters come to 4.5 million characters, past the limit the next line
    // asserts.
    huge.hiddenApps.assign(300, std::wstring(15000, L'h'));
    ASSERT_GT(DockConfig::ToJson(huge).size(), kMaxConfigFileBytes);
    const size_t refused = TimesLogged("Config save refused: ");
    EXPECT_FALSE(SaveConfig(path_, huge));
    EXPECT_EQ(TimesLogged("Config save refused: "), refused + 1);
    EXPECT_EQ(ReadBytes(path_), DockConfig::ToJson(next));
    EXPECT_FALSE(Exists(path_ + L".tmp"));
}

TEST_F(ConfigFileTest, LongHiddenTrayListLoadsWithoutDuplicates) {
    // 300,000 entries in about 3 MB; every key comes once in upper and once in
    // lower case, so half of them are duplicates after normalising.
    constexpr int kHalf = 150000;
    std::string text = "{\"hiddenTrayApps\": [";
    text.reserve(3300000);
    for (int i = 0; i < 2 * kHalf; ++i) {
        text += i < kHalf ? "\"K" : "\"k";
        text += std::to_string(i % kHalf);
        text += i + 1 < 2 * kHalf ? "\"," : "\"]}";
    }
    ASSERT_LT(text.size(), kMaxConfigFileBytes);
    ASSERT_TRUE(WriteBytes(path_, text));

    // How long the load takes is bench/config_load's figure.
    const DockConfig config = LoadConfig(path_);
    ASSERT_EQ(config.hiddenTrayApps.size(), static_cast<size_t>(kHalf));
    // Keys are lower-cased and kept in the order first seen, so the lower-case copies later in the
    // file add nothing.
    EXPECT_EQ(config.hiddenTrayApps.front(), L"k0");
    EXPECT_EQ(config.hiddenTrayApps.back(), L"k" + std::to_wstring(kHalf - 1));

    DockConfig doubled = config;
    doubled.hiddenTrayApps.insert(doubled.hiddenTrayApps.end(), config.hiddenTrayApps.begin(),
                                  config.hiddenTrayApps.end());
    // Clamp drops duplicates as well, so doubling the list changes nothing.
    DockConfig::Clamp(doubled);
    EXPECT_EQ(doubled.hiddenTrayApps, config.hiddenTrayApps);
}

TEST_F(ConfigFileTest, AFileLockedAtStartKeepsTheUsersKeysThroughTheFirstSave) {
    DockConfig user;
    user.iconSize = 40;
    user.pinned = {{L"记事本", L"C:\\windows\\notepad.exe", L"", L"c:\\windows\\notepad.exe"}};
    user.clearedNotifWatermark = 133444555666777888ull;
    ASSERT_TRUE(SaveConfig(path_, user));
    // Error 32 is the sharing violation caused by the unshared handle.
    const size_t failed = TimesLogged("Config open failed (error 32), using defaults");
    HANDLE lock = OpenWithoutSharing(path_);
    ConfigStore store;
    DockConfig live = store.Load(path_);
    CloseHandle(lock);
    EXPECT_EQ(TimesLogged("Config open failed (error 32), using defaults"), failed + 1);
    live.hideTaskbar = !live.hideTaskbar;
    // Once the lock is gone, TakeFileChanges reads the user's file and returns it with only the
    // run's change applied. Saving it keeps every user key.
    const std::optional<DockConfig> file = store.TakeFileChanges(live);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(store.Save(*file));
    user.hideTaskbar = live.hideTaskbar;
    EXPECT_EQ(ReadBytes(path_), DockConfig::ToJson(user));

    // Still unreadable at the save: kept as a dated copy before it is replaced.
    lock = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ConfigStore locked;
    live = locked.Load(path_);
    EXPECT_FALSE(locked.TakeFileChanges(live).has_value());
    EXPECT_TRUE(locked.Save(live));
    CloseHandle(lock);
    EXPECT_EQ(NewestCopy(path_), DockConfig::ToJson(user));
}

TEST_F(ConfigFileTest, AFileReadOnlyAtTheFirstSaveIsCutLikeOneReadAtStartButKeepsTheRunsOwnChange) {
    std::string text = "{\"hiddenApps\": [";
    // Enough entries that the list must be cut. The file is locked during Load, so the cut happens
    // at the first save.
    for (int i = 0; i < 330000; ++i) text += (i ? ",\"ap" : "\"ap") + std::to_string(i) + "\"";
    ASSERT_TRUE(WriteBytes(path_, text + "]}"));
    HANDLE lock = OpenWithoutSharing(path_);
    ConfigStore store;
    DockConfig live = store.Load(path_);
    CloseHandle(lock);
    live.hiddenApps.push_back(L"c:\\just hidden.exe");
    const std::optional<DockConfig> file = store.TakeFileChanges(live);
    ASSERT_TRUE(file && store.Save(*file));
    EXPECT_EQ(LoadConfig(path_).hiddenApps.back(), L"c:\\just hidden.exe") << "the file's own entries give way";
    EXPECT_EQ(NewestCopy(path_), text + "]}");
    // A notice about the cut is left for the user.
    EXPECT_FALSE(store.TakeNotice().empty());
}

TEST_F(ConfigFileTest, AnotherProgramsFileIsMergedWithTheRunsChangeAndKept) {
    ConfigStore store;
    DockConfig live = store.Load(path_);  // made with the defaults
    DockConfig other = live;
    other.iconSize = 70;
    other.theme = 1;
    other.pinned.push_back({L"计算器", L"C:\\calc.exe", L"", L"c:\\calc.exe"});
    const std::string outside = DockConfig::ToJson(other);
    // Another program rewrites the file after Load. TakeFileChanges merges its keys with the run's
    // one change, and the replaced text is kept as a copy.
    ASSERT_TRUE(WriteBytes(path_, outside));
    live.magnifyEnabled = false;
    std::optional<DockConfig> file = store.TakeFileChanges(live);
    ASSERT_TRUE(file && store.Save(*file));
    other.magnifyEnabled = false;
    EXPECT_EQ(ReadBytes(path_), DockConfig::ToJson(other));
    const std::wstring copy = ConfigCopies(path_).at(0);
    EXPECT_EQ(ReadBytes(copy), outside);
    EXPECT_EQ(store.TakeNotice(), L"设置已被其他程序修改并合并；原文件保留为 " + copy.substr(copy.rfind(L'\\') + 1));
    // A file broken meanwhile is kept before the run's settings replace it.
    ASSERT_TRUE(WriteBytes(path_, "{\"theme\": 1,"));
    // The file is now broken, so TakeFileChanges gives nothing, and Save writes the run's settings
    // after keeping the broken text.
    EXPECT_FALSE(store.TakeFileChanges(*file).has_value());
    EXPECT_TRUE(store.Save(*file));
    EXPECT_EQ(NewestCopy(path_), "{\"theme\": 1,");
}

// A copy the file system refuses the name of (too long) keeps the file from being replaced.
TEST_F(ConfigFileTest, ABrokenFileIsToldOfAndNotReplacedUntilItIsKept) {
    ASSERT_TRUE(WriteBytes(path_, "{broken"));
    ConfigStore store;
    store.Load(path_);
    const std::wstring copy = ConfigCopies(path_).at(0);
    EXPECT_EQ(store.TakeNotice(), L"设置无法读取，已用默认值；原文件保留为 " + copy.substr(copy.rfind(L'\\') + 1));

    const std::wstring unkeepable = folder_.File(std::wstring(236, L'c') + L".json");
    ASSERT_TRUE(WriteBytes(unkeepable, "{broken"));
    DockConfig live = store.Load(unkeepable);
    EXPECT_EQ(store.TakeNotice(), L"设置无法读取，已用默认值；原文件未能另存，暂不覆盖");
    std::vector<UINT> delays;
    // Each failed Save doubles the retry delay from one second up to a 60-second cap, and the
    // unkeepable file is never overwritten.
    for (int i = 0; i < 8; ++i) delays.push_back(store.Save(live) ? 0 : store.RetryDelayMs());
    EXPECT_EQ(delays, (std::vector<UINT>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    EXPECT_EQ(ReadBytes(unkeepable), "{broken");
}

TEST_F(ConfigFileTest, ACutTakesFromTheLongestListsOnlyWhatTheyMustGive) {
    std::string text = R"({"pinned": [{"path": "C:\\a.exe"}], "hiddenApps": ["b", "c"], "hiddenTrayApps": [)";
    for (int i = 0; i < 300000; ++i) text += (i ? ",\"t" : "\"t") + std::to_string(i) + "\"";
    ASSERT_TRUE(WriteBytes(path_, text + "]}"));
    const ConfigLoad load = LoadConfigFile(path_);
    EXPECT_TRUE(load.cut);
    EXPECT_EQ(load.config.pinned.size(), 1u) << "the dock's only pin";
    EXPECT_EQ(load.config.hiddenApps.size(), 2u);
    // The result lands within 16 bytes under kCutConfigFileBytes, so no more was removed than
    // needed. The short pinned and hiddenApps lists stay whole.
    EXPECT_GT(DockConfig::ToJson(load.config).size() + 16, kCutConfigFileBytes);
    EXPECT_LE(DockConfig::ToJson(load.config).size(), kCutConfigFileBytes);
}

TEST_F(ConfigFileTest, ACutLeavesRoomForAThousandMoreHiddenAppsAndSaysSo) {
    // The pinned entries hold most bytes and the hidden keys most entries.
    std::string text = "{\"pinned\": [";
    // 1800 pins of about 1.5 KB make some 2.7 MB, while the 100000 hidden keys hold the most
    // entries.
    for (int i = 0; i < 1800; ++i) {
        text += "{\"path\": \"C:\\\\a" + std::to_string(i) + ".exe\", \"args\": \"" + std::string(1500, 'x') + "\"},";
    }
    text.back() = ']';
    text += ", \"hiddenApps\": [";
    for (int i = 0; i < 100000; ++i) text += "\"app" + std::to_string(100000 + i) + "\",";
    text.back() = ']';
    text += "}";
    ASSERT_LT(text.size(), kMaxConfigFileBytes);
    ASSERT_TRUE(WriteBytes(path_, text));
    ConfigStore store;
    DockConfig config = store.Load(path_);
    const std::wstring copy = ConfigCopies(path_).front();
    EXPECT_EQ(store.TakeNotice(), L"列表过长，已截短以便保存；原文件保留为 " + copy.substr(copy.rfind(L'\\') + 1));
    EXPECT_TRUE(store.TakeNotice().empty()) << "told once";
    EXPECT_EQ(ReadBytes(copy), text);
    // A thousand more hidden paths of about 120 characters each must still fit when the cut config
    // is saved.
    for (int i = 0; i < 1000; ++i) config.hiddenApps.push_back(L"c:\\program files\\" + std::wstring(100, L'n') + std::to_wstring(i));
    EXPECT_TRUE(store.Save(config));
    ASSERT_TRUE(WriteBytes(path_, "{broken"));
    LoadConfig(path_);
    // The broken file of the same day gets its own copy, so there are two copies and the first is
    // untouched.
    EXPECT_EQ(ConfigCopies(path_).size(), 2u);
    EXPECT_EQ(ReadBytes(copy), text) << "the user's file outlives a broken one the same day";
}

TEST(ConfigMerge, ADragMadeWhileTheFileWasLockedKeepsItsOrder) {
    const auto pins = [](std::wstring names) {
        DockConfig config;
        for (wchar_t c : names) config.pinned.push_back({{c}, {c}, L"", {c}});
        return config;
    };
    // Each case shows the literal outcome: "abc" with "cab" and "abcd" gives "cabd". In the second
    // case "b", dropped from "cae", stays dropped while both "e" and "x" survive.
    EXPECT_EQ(MergeConfigChanges(pins(L"abc"), pins(L"cab"), pins(L"abcd")).pinned, pins(L"cabd").pinned);
    EXPECT_EQ(MergeConfigChanges(pins(L"abc"), pins(L"cae"), pins(L"xabcd")).pinned, pins(L"caxde").pinned);
    EXPECT_EQ(MergeConfigChanges(pins(L"abc"), pins(L"abce"), pins(L"cba")).pinned, pins(L"cbae").pinned);
}

TEST_F(ConfigFileTest, EveryReplacedFileHasADatedCopyOfItsOwnAndTheNewestFiveStay) {
    SYSTEMTIME at = {2026, 12, 4, 10, 9, 5, 7, 0};
    const std::wstring base = path_ + L".bak-20261210-090507";
    // A name outside the dated form, which must be neither counted nor removed.
    ASSERT_TRUE(WriteBytes(path_ + L".bak-mine", "not a copy of ours"));
    std::wstring copy;
    for (int i = 1; i <= 9; ++i) {
        ASSERT_TRUE(WriteBytes(path_, std::to_string(i)));
        ASSERT_TRUE(KeepConfigBackup(path_, copy, &at));
        // Copies made in the same second get -2, -3 and so on after the stamp.
        EXPECT_EQ(copy, i == 1 ? base : base + L"-" + std::to_wstring(i));
    }
    // ConfigCopies lists the newest first, so back() is the oldest survivor: copies 5 to 9 remain.
    EXPECT_EQ(ReadBytes(ConfigCopies(path_).back()), "5") << "the newest five of nine copies in one second";
    at.wSecond = 6;  // the clock was set back: the copy just made stays all the same
    ASSERT_TRUE(KeepConfigBackup(path_, copy, &at));
    EXPECT_EQ(ConfigCopies(path_), (std::vector<std::wstring>{base + L"-9", base + L"-8", base + L"-7", base + L"-6", copy}));
    EXPECT_TRUE(Exists(path_ + L".bak-mine"));
}
