#include "system/tray/TrayLegacyToolbars.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "config/PathText.h"
#include "platform/Log.h"
#include "system/tray/TrayNaming.h"

namespace {

constexpr UINT kMessageTimeoutMs = 150;
// The wait for a batch's last answer grows with the answers queued before it.
constexpr UINT kTimeoutPerButtonMs = 4;
constexpr int kMaxButtons = 256;
constexpr SIZE_T kRemotePage = 4096;
// The 64-bit TBBUTTON as the shell keeps it.
constexpr size_t kButtonBytes = 32;
constexpr size_t kStateOffset = 8;
constexpr size_t kDataOffset = 16;
constexpr size_t kStringOffset = 24;
constexpr int kPageSlots = static_cast<int>(kRemotePage / kButtonBytes);
constexpr uint64_t kHostPageBytes = 4096;  // the unit the host's memory is readable or not in

// How many pages one host's toolbars may owe late answers into, and how many
// hosts are kept: a toolbar answers anything later only after its late
// answers, so in practice a page lingers for one read.
constexpr int kMaxKeptPages = 4;
constexpr int kMaxHosts = 2;

// A page a toolbar may still write late answers into, after its wait ran out.
struct KeptPage {
    DWORD thread = 0;  // the host's thread that serves the toolbar
    HWND toolbar = nullptr;
    void* page = nullptr;
};

// A host process the reading thread has open, with the pages left to its
// toolbars' late answers, oldest first. Plain data, so the thread-local copies
// need no destructor: the monitor thread never ends.
struct HostProcess {
    DWORD pid = 0;
    HANDLE process = nullptr;
    KeptPage kept[kMaxKeptPages];
};

thread_local HostProcess t_hosts[kMaxHosts];

void FreePage(HostProcess& host, KeptPage& kept) {
    VirtualFreeEx(host.process, kept.page, 0, MEM_RELEASE);
    kept = KeptPage{};
}

// A page no longer kept stays in the host for good, for answers that may still come.
void GiveUpPage(const HostProcess& host, const KeptPage& kept) {
    LogMessage(L"Tray toolbar read: a page at %p in process %lu is given up to late answers", kept.page, host.pid);
}

// Lets go of a host. Pages of one that exited went with it.
void ReleaseHost(HostProcess& host, bool exited) {
    for (const KeptPage& kept : host.kept) {
        if (kept.page && !exited) GiveUpPage(host, kept);
    }
    if (host.process) CloseHandle(host.process);
    host = HostProcess{};
}

// The thread's handle on the host; null when the host cannot be opened. Hosts
// that exited are let go of first; a new host beyond those kept takes the
// place of the one read longest ago. Reading needs no write access to the
// shell: the pages the toolbar answers into come zeroed.
HostProcess* AttachHost(DWORD pid) {
    HostProcess* found = nullptr;
    for (HostProcess& host : t_hosts) {
        if (host.process && WaitForSingleObject(host.process, 0) == WAIT_OBJECT_0) ReleaseHost(host, true);
        if (host.process && host.pid == pid) found = &host;
    }
    if (!found) {
        HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, pid);
        if (!process) return nullptr;
        found = std::find_if(std::begin(t_hosts), std::end(t_hosts), [](auto& h) { return !h.process; });
        if (found == std::end(t_hosts)) {
            found = &t_hosts[kMaxHosts - 1];
            ReleaseHost(*found, false);
        }
        found->pid = pid;
        found->process = process;
    }
    // The host read now comes first, so the one read longest ago is last.
    std::rotate(std::begin(t_hosts), found, found + 1);
    return &t_hosts[0];
}

// The host's thread has answered a message sent after the late answers into
// these pages, so they have all landed (a thread answers what one thread sent
// it in order, whichever of its windows it went to); and a toolbar that is
// gone answers nothing more. Either way the page goes.
void FreeAnsweredPages(HostProcess& host, DWORD answeringThread) {
    for (KeptPage& kept : host.kept) {
        if (kept.page && (kept.thread == answeringThread || !IsWindow(kept.toolbar))) FreePage(host, kept);
    }
    std::stable_partition(std::begin(host.kept), std::end(host.kept), [](const KeptPage& k) { return k.page; });
}

// Leaves the page to the toolbar's late answers until its thread answers
// again. With all places taken the oldest page is given up to the host.
void LeaveToLateAnswers(HostProcess& host, DWORD thread, HWND toolbar, void* page) {
    KeptPage* place = std::find_if(std::begin(host.kept), std::end(host.kept), [](auto& k) { return !k.page; });
    if (place == std::end(host.kept)) {
        GiveUpPage(host, host.kept[0]);
        std::rotate(std::begin(host.kept), std::begin(host.kept) + 1, std::end(host.kept));
        place = &host.kept[kMaxKeptPages - 1];
    }
    *place = KeptPage{thread, toolbar, page};
}

bool ReadRemote(const HostProcess& host, uint64_t address, void* out, size_t bytes) {
    SIZE_T done = 0;
    return ReadProcessMemory(host.process, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), out, bytes,
                             &done) &&
           done == bytes;
}

bool AskToolbar(HWND toolbar, UINT message, WPARAM wp, LPARAM lp, DWORD_PTR& result,
                UINT timeoutMs = kMessageTimeoutMs) {
    return SendMessageTimeoutW(toolbar, message, wp, lp, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs, &result) != 0;
}

// The host's memory as one read of a toolbar's buttons finds it: each page that
// their records and tooltips lie in is read once, whole, and a page that cannot
// be read fails every read that touches it, as a read of those bytes alone would.
class HostMemory {
public:
    explicit HostMemory(const HostProcess& host) : host_(host) {}

    bool Read(uint64_t address, void* out, size_t bytes) {
        auto* to = static_cast<unsigned char*>(out);
        while (bytes > 0) {
            const uint64_t base = address & ~(kHostPageBytes - 1);
            const std::vector<unsigned char>& page = Page(base);
            if (page.empty()) return false;
            const size_t take = std::min<size_t>(bytes, kHostPageBytes - (address - base));
            std::memcpy(to, page.data() + (address - base), take);
            to += take;
            address += take;
            bytes -= take;
        }
        return true;
    }

private:
    const std::vector<unsigned char>& Page(uint64_t base) {
        auto [page, fresh] = pages_.try_emplace(base);
        if (fresh) {
            page->second.resize(kHostPageBytes);
            if (!ReadRemote(host_, base, page->second.data(), kHostPageBytes)) page->second.clear();
        }
        return page->second;
    }

    const HostProcess& host_;
    std::unordered_map<uint64_t, std::vector<unsigned char>> pages_;  // empty: unreadable
};

std::wstring ReadTooltip(HostMemory& memory, uint64_t address) {
    wchar_t text[128] = {};
    if (!memory.Read(address, text, 254)) return {};
    return std::wstring(text);
}

// One button the toolbar wrote into its slot: a record for its executable, the
// one on the bar winning over hidden ones, else the first.
void ReadButton(HostMemory& memory, const unsigned char* button, bool isOverflow,
                std::unordered_map<std::wstring, TrayIconInfo>& byKey, const ProcessPathLookup& imagePath) {
    uint8_t state = button[kStateOffset];
    uint64_t data = 0, string = 0;
    std::memcpy(&data, button + kDataOffset, 8);
    std::memcpy(&string, button + kStringOffset, 8);
    if (data == 0) return;
    bool visible = !isOverflow && !(state & TBSTATE_HIDDEN);

    unsigned char record[16] = {};
    if (!memory.Read(data, record, sizeof(record))) return;
    uint64_t owner = 0;
    uint32_t uid = 0, callback = 0;
    std::memcpy(&owner, record, 8);
    std::memcpy(&uid, record + 8, 4);
    std::memcpy(&callback, record + 12, 4);
    HWND ownerWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(owner));
    DWORD ownerPid = 0;
    // A window that is gone has no thread.
    if (!ownerWindow || GetWindowThreadProcessId(ownerWindow, &ownerPid) == 0 || ownerPid == 0) return;
    std::wstring path = imagePath(ownerPid);
    if (path.empty()) return;
    std::wstring key = NormalizePathKey(path);
    if (IsShellProcess(key)) return;

    std::wstring tooltip;
    if (string != 0 && string != static_cast<uint64_t>(-1)) tooltip = ReadTooltip(memory, string);

    TrayIconInfo icon;
    icon.key = key;
    icon.displayName = MakeTrayDisplayName(tooltip, path);
    icon.exePath = path;
    icon.pid = ownerPid;
    icon.onBar = visible ? 1 : 0;
    icon.ownerWindow = ownerWindow;
    icon.uID = uid;
    icon.callbackMessage = callback;

    auto it = byKey.find(key);
    if (it == byKey.end()) {
        byKey.emplace(key, std::move(icon));
    } else if (icon.onBar && !it->second.onBar) {
        it->second = std::move(icon);
    }
}

}  // namespace

bool ReadTrayToolbarButtons(HWND toolbar, bool isOverflow, std::unordered_map<std::wstring, TrayIconInfo>& byKey,
                            const ProcessPathLookup& imagePath) {
    DWORD hostPid = 0;
    // No thread: the toolbar is gone.
    const DWORD hostThread = toolbar ? GetWindowThreadProcessId(toolbar, &hostPid) : 0;
    if (hostThread == 0) return true;
    HostProcess* host = AttachHost(hostPid);
    if (!host) return false;

    DWORD_PTR count = 0;
    const bool answered = AskToolbar(toolbar, TB_BUTTONCOUNT, 0, 0, count);
    FreeAnsweredPages(*host, answered ? hostThread : 0);
    if (!answered) return false;
    if (static_cast<intptr_t>(count) <= 0) return true;
    const int total = std::min(static_cast<int>(count), kMaxButtons);
    for (int first = 0; first < total; first += kPageSlots) {
        const int slots = std::min(kPageSlots, total - first);
        // A fresh page comes zeroed, so a slot the toolbar does not write (no such button) reads as no button.
        auto* page = static_cast<unsigned char*>(
            VirtualAllocEx(host->process, nullptr, kRemotePage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!page) return false;
        auto done = [&](bool answersMayCome) {
            if (answersMayCome) {
                LeaveToLateAnswers(*host, hostThread, toolbar, page);
            } else {
                VirtualFreeEx(host->process, page, 0, MEM_RELEASE);
            }
        };
        // The toolbar answers the messages sent to it in order: each button but the
        // last is asked without waiting, and the wait for the last covers them all.
        auto place = [&](int slot) { return reinterpret_cast<LPARAM>(page + slot * kButtonBytes); };
        for (int slot = 0; slot + 1 < slots; ++slot) {
            if (!SendNotifyMessageW(toolbar, TB_GETBUTTON, first + slot, place(slot))) {
                done(slot > 0);
                return false;
            }
        }
        DWORD_PTR ok = 0;
        const UINT waitMs = kMessageTimeoutMs + kTimeoutPerButtonMs * static_cast<UINT>(slots - 1);
        if (!AskToolbar(toolbar, TB_GETBUTTON, first + slots - 1, place(slots - 1), ok, waitMs)) {
            // Nothing more is asked of a host this slow; its answers may still land in the page.
            done(true);
            return false;
        }
        unsigned char buttons[kRemotePage] = {};
        const bool read = ReadRemote(*host, reinterpret_cast<uintptr_t>(page), buttons, slots * kButtonBytes);
        done(false);
        if (!read) return false;
        HostMemory memory(*host);
        for (int slot = 0; slot < slots; ++slot)
            ReadButton(memory, buttons + slot * kButtonBytes, isOverflow, byKey, imagePath);
    }
    return true;
}

LegacyTrayRead ReadLegacyTrayToolbars(std::vector<TrayIconInfo>& icons, const ProcessPathLookup& imagePath) {
    HWND taskbarToolbar = nullptr;
    if (HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr)) {
        if (HWND notify = FindWindowExW(tray, nullptr, L"TrayNotifyWnd", nullptr)) {
            if (HWND pager = FindWindowExW(notify, nullptr, L"SysPager", nullptr)) {
                taskbarToolbar = FindWindowExW(pager, nullptr, L"ToolbarWindow32", nullptr);
            }
        }
    }
    HWND overflowToolbar = nullptr;
    if (HWND overflow = FindWindowW(L"NotifyIconOverflowWindow", nullptr)) {
        overflowToolbar = FindWindowExW(overflow, nullptr, L"ToolbarWindow32", nullptr);
    }
    if (!taskbarToolbar && !overflowToolbar) return LegacyTrayRead::Absent;

    std::unordered_map<std::wstring, TrayIconInfo> byKey;
    if (!ReadTrayToolbarButtons(taskbarToolbar, false, byKey, imagePath) ||
        !ReadTrayToolbarButtons(overflowToolbar, true, byKey, imagePath))
        return LegacyTrayRead::Failed;
    icons.clear();
    for (auto& entry : byKey) icons.push_back(std::move(entry.second));
    return LegacyTrayRead::Read;
}
