// Notification store figures over a toast database like a busy system's:
// 5000 toasts of about 700 bytes over 20 handlers, in WAL mode with the writer
// connection held open. A forced poll (median and p95 of 50; target: median
// under 20 ms), an unforced poll of unchanged files (target: under 0.2 ms) and
// the toast parser on the worst payloads it reads (target: under 50 ms).
// Then a hostile database of 50 toasts of 1 MiB each: what a forced poll costs
// the UI thread when it reads itself and when a worker reads for it, and a
// click on the bell of a real top bar to the center shown (target: 1.5 s; the
// same click over an empty database is the baseline). Needs the test SQLite
// in the prefix's system32 (tools/wine-exec puts it there).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchDevice.h"
#include "BenchTiming.h"
#include "BenchTopBar.h"
#include "notify/NotificationStore.h"
#include "notify/ToastText.h"
#include "render/MacMenuWindow.h"
#include "support/TestSupport.h"
#include "support/ToastDatabase.h"

using testing_support::ToastDatabase;

namespace {

double MillisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    const size_t index =
        std::min(samples.size() - 1, static_cast<size_t>(fraction * static_cast<double>(samples.size())));
    return samples[index];
}

int64_t NowFiletime() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

NotificationStoreOps OpsIn(const std::wstring& folder) {
    NotificationStoreOps ops = DefaultNotificationStoreOps();
    ops.localAppDataFolder = [folder] { return folder; };
    return ops;
}

// A forced poll's cost to the UI thread, read there and read on a worker.
void HugeToastPolls(const std::wstring& folder) {
    NotificationStore store(OpsIn(folder));
    std::vector<NotificationItem> arrived;
    store.Poll(arrived, true);
    std::vector<double> inline_;
    for (int i = 0; i < 5; ++i) inline_.push_back(MillisecondsOf([&] { store.Poll(arrived, true); }));

    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const auto start = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
    std::vector<double> uiShare, whole;
    for (int i = 0; i < 5; ++i) {
        const double begin = bench::NowMs();
        const double asked = MillisecondsOf([&] { store.RequestPoll(true, start, [done] { SetEvent(done); }); });
        WaitForSingleObject(done, 60000);
        const double taken = MillisecondsOf([&] { store.TakePolled(arrived); });
        uiShare.push_back(asked + taken);
        whole.push_back(bench::NowMs() - begin);
    }
    CloseHandle(done);
    printf(
        "50 toasts of 1 MiB, forced poll: read on the UI thread %.1f ms (median of 5);\n"
        "  with the worker the UI thread spends %.2f ms, the read takes %.1f ms beside it\n",
        Percentile(inline_, 0.5), Percentile(uiShare, 0.5), Percentile(whole, 0.5));
}

// The bell of a real bar whose store reads `folder`, clicked with the center
// closed: the milliseconds until the center is shown.
double BellToCenter(bench::Device& device, MacMenuWindow& menu, const std::wstring& folder) {
    NotificationStore opened(OpsIn(folder));
    if (!opened.EnsureOpen()) return -1.0;
    vantreel::SystemStatusSnapshot status;
    const std::vector<TrayIconInfo> noTray;
    const DockConfig config;  // the settings the bar reads, which outlive it
    TopBarWindow bar;
    bench::StandInTopBarSystem(bar, status, noTray);
    bar.system.startWorker = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
    bar.feed.store.available = true;
    bar.feed.store.sqlite = opened.sqlite;
    bar.feed.store.databasePath = opened.databasePath;
    bar.feed.store.databasePathUtf8 = opened.databasePathUtf8;
    bar.feed.store.walPath = opened.walPath;
    bar.Initialize(GetModuleHandleW(nullptr), device.graphics, device.host, menu, {});
    bar.Apply(nullptr, config, 1.0f);
    // The bar's first read is in before the click.
    for (ULONGLONG end = GetTickCount64() + 30000; !bar.feed.store.initialized && GetTickCount64() < end;) {
        bench::Pump();
        Sleep(5);
    }
    LPARAM bell = 0;
    for (const auto& item : bar.items) {
        if (item.id == kTopBarNotifications) bell = MAKELPARAM(static_cast<int>((item.left + item.right) / 2), 16);
    }
    const double start = bench::NowMs();
    SendMessageW(bar.Window(), WM_LBUTTONUP, 0, bell);
    const double shown = bar.feed.center.CenterVisible() ? bench::NowMs() - start : -1.0;
    bar.feed.center.HideCenter();
    bar.Shutdown();  // a read still under way finishes on its own copies
    return shown;
}

}  // namespace

int main() {
    testing_support::TempDir appData;
    ToastDatabase db(appData.Path());
    if (!db.Ok()) {
        printf("no toast database: %s\n", db.LastError().c_str());
        return 1;
    }
    db.Exec("BEGIN");
    for (int h = 1; h <= 20; ++h) {
        db.AddHandler(h, "Vendor" + std::to_string(h) + ".App_8wekyb3d8bbwe!App", "app:immersive",
                      h % 3 ? std::optional<std::string>("Application " + std::to_string(h))
                            : std::optional<std::string>("ms-resource:AppName"));
    }
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const int64_t nowValue =
        static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    const std::string words(560, 'w');
    for (int id = 1; id <= 5000; ++id) {
        const std::string payload =
            ToastDatabase::ToastXml({"Message " + std::to_string(id), "From &amp; to " + words, "<![CDATA[tail]]>"});
        db.AddNotification(id, id % 20 + 1, nowValue - static_cast<int64_t>(5000 - id) * 10000000, payload);
    }
    db.Exec("COMMIT");

    NotificationStoreOps ops = DefaultNotificationStoreOps();
    const std::wstring folder = appData.Path();
    ops.localAppDataFolder = [folder] { return folder; };
    NotificationStore store(ops);
    std::vector<NotificationItem> arrived;
    if (!store.Poll(arrived, true) || store.items.size() != 50) {
        printf("the first poll read %llu items\n", static_cast<unsigned long long>(store.items.size()));
        return 1;
    }
    std::vector<double> forced;
    for (int i = 0; i < 50; ++i) forced.push_back(MillisecondsOf([&] { store.Poll(arrived, true); }));

    std::vector<double> unforced;
    for (int i = 0; i < 2000; ++i) unforced.push_back(MillisecondsOf([&] { store.Poll(arrived, false); }));

    std::string lessThans = "<text>" + std::string(kToastPayloadLimit - 13, '<') + "</text>";
    std::string entities = "<text>";
    while (entities.size() + 16 < kToastPayloadLimit) entities += "&#x4E2D;&amp;";
    entities += "</text>";
    std::string cdata = "<text>";
    while (cdata.size() + 16 < kToastPayloadLimit) cdata += "<![CDATA[";
    cdata += "</text>";
    std::string nested = "<text>";
    while (nested.size() + 16 < kToastPayloadLimit) nested += "<b>";
    nested += "</text>";
    double worstParse = 0;
    for (const std::string* payload : {&lessThans, &entities, &cdata, &nested}) {
        std::wstring title, body;
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            runs.push_back(MillisecondsOf([&] {
                ParseToastPayload(reinterpret_cast<const unsigned char*>(payload->data()), payload->size(), title,
                                  body);
            }));
        }
        worstParse = std::max(worstParse, Percentile(runs, 0.5));
    }

    // The same with an index on the arrival time, which spares the query its
    // scan of every row (the figure above reads all 5000 rows' pages).
    db.Exec("CREATE INDEX IF NOT EXISTS BenchArrival ON Notification (ArrivalTime)");
    std::vector<double> indexed;
    for (int i = 0; i < 50; ++i) indexed.push_back(MillisecondsOf([&] { store.Poll(arrived, true); }));

    printf("forced poll (5000 toasts, 50 read): median %.2f ms, p95 %.2f ms\n", Percentile(forced, 0.5),
           Percentile(forced, 0.95));
    printf("  the same with an ArrivalTime index: median %.2f ms, p95 %.2f ms\n", Percentile(indexed, 0.5),
           Percentile(indexed, 0.95));
    printf("unforced poll, files unchanged:     median %.4f ms\n", Percentile(unforced, 0.5));
    printf("ParseToastPayload, worst %llu KiB:    median %.2f ms\n",
           static_cast<unsigned long long>(kToastPayloadLimit / 1024), worstParse);

    testing_support::TempDir hugeFolder, emptyFolder;
    {
        ToastDatabase huge(hugeFolder.Path());
        ToastDatabase empty(emptyFolder.Path());
        huge.AddHandler(1, "Vendor.Huge_8wekyb3d8bbwe!App", "app:immersive", std::string("Huge"));
        empty.AddHandler(1, "Vendor.Huge_8wekyb3d8bbwe!App", "app:immersive", std::string("Huge"));
        const std::string filler(1 << 20, 'x');
        huge.Exec("BEGIN");
        for (int id = 1; id <= 50; ++id) {
            huge.AddNotification(id, 1, NowFiletime() - id,
                                 ToastDatabase::ToastXml({"Huge " + std::to_string(id), filler}));
        }
        huge.Exec("COMMIT");
        HugeToastPolls(hugeFolder.Path());

        bench::Device device;
        MacMenuWindow menu;
        if (device.Start("notification_poll")) {
            menu.Initialize(GetModuleHandleW(nullptr), device.graphics, device.host);
            const double baseline = BellToCenter(device, menu, emptyFolder.Path());
            const double hostile = BellToCenter(device, menu, hugeFolder.Path());
            printf(
                "bell to center shown: %.1f ms over 50 toasts of 1 MiB (target 1500), %.1f ms over none "
                "(baseline), ratio %.1f\n",
                hostile, baseline, baseline > 0 ? hostile / baseline : 0.0);
        }
    }
    return 0;
}
