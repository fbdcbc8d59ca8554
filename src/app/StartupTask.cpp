/*
 * Turns start at logon on and off for the current user. It prefers a Task Scheduler logon task in
 * the root folder and falls back to a value under the user's Run registry key. BuildDefinition and
 * Register create the task through COM, while IsInstalled, GetActionPath and Uninstall read or
 * delete it, and each of these connects to the service anew. The public functions reach these
 * through the call table from AutoStartSystem, so other calls can be put in place. The two worker
 * variants run on a detached thread with its own multithreaded COM apartment, or on the calling
 * thread when that thread cannot be started.
 */
#include "app/StartupTask.h"
#include "config/PathText.h"
#include "platform/ExceptionGuard.h"

#include <oleauto.h>

#include <system_error>

#include "platform/Log.h"
#include "platform/DetachedThread.h"
#include "platform/LogonTrigger.h"
#include "platform/UniqueHandle.h"

namespace {

using Microsoft::WRL::ComPtr;

// Registering under this same name with TASK_CREATE_OR_UPDATE replaces the existing task.
constexpr wchar_t kTaskName[] = L"Vantreel";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Vantreel";
// Uninstall treats this result as success, meaning there was no task to delete.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002);

// A BSTR for the length of one call.
class Bstr {
public:
    // Allocates on construction and frees on destruction, and copying is deleted so the string is
    // freed once. A temporary Bstr passed into a call lives until the end of that full expression.
    explicit Bstr(const wchar_t* text) : value_(SysAllocString(text)) {}
    explicit Bstr(const std::wstring& text) : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    // The implicit conversion lets a Bstr go wherever a BSTR parameter is expected.
    operator BSTR() const { return value_; }

private:
    BSTR value_;
};

// Empty VARIANTs connect to the local machine as the current user. This returns null when COM is
// not usable on the calling thread or when the connection fails.
ComPtr<ITaskService> ConnectService() {
    ComPtr<ITaskService> service;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&service)))) {
        return nullptr;
    }
    VARIANT empty;
    VariantInit(&empty);
    if (FAILED(service->Connect(empty, empty, empty, empty))) return nullptr;
    return service;
}

// "\\" names the root folder; a null service yields null.
ComPtr<ITaskFolder> RootFolder(ITaskService* service) {
    ComPtr<ITaskFolder> folder;
    Bstr root(L"\\");
    if (!service || FAILED(service->GetFolder(root, &folder))) return nullptr;
    return folder;
}

std::wstring ExecutablePath() {
    wchar_t path[MAX_PATH] = {};
    DWORD len = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut, so it is treated like a failure; callers take
    // an empty path as having no executable.
    if (len == 0 || len >= MAX_PATH) return {};
    return std::wstring(path, len);
}

bool RunValueExists() {
    DWORD size = 0;
    // With no buffer, the call only checks that a string value exists.
    return RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

std::wstring RunValue() {
    // size is in bytes; a longer value makes the call fail, and the result is then empty.
    wchar_t text[520] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
        return {};
    }
    return text;
}

// Builds and registers in one step; it fills the registerTask slot of the call table.
bool RegisterFor(const std::wstring& path) {
    ComPtr<ITaskDefinition> definition = StartupTask::BuildDefinition(path);
    return definition && StartupTask::Register(definition.Get());
}

}  // namespace

std::wstring GetCurrentUserName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    // Returns empty on failure.
    if (!GetUserNameW(name, &size)) return {};
    return name;
}

namespace StartupTask {

// Builds the definition without registering it. It returns null only when the service, the logon
// trigger or the exec action cannot be made, and failed optional settings keep their defaults.
ComPtr<ITaskDefinition> BuildDefinition(const std::wstring& exePath) {
    ComPtr<ITaskService> service = ConnectService();
    ComPtr<ITaskDefinition> definition;
    if (!service || FAILED(service->NewTask(0, &definition))) return nullptr;

    ComPtr<IRegistrationInfo> info;
    if (SUCCEEDED(definition->get_RegistrationInfo(&info))) {
        info->put_Author(Bstr(L"Vantreel"));
        info->put_Description(
            Bstr(L"Starts the Vantreel shell as soon as the logon session exists, in parallel with explorer.exe."));
    }
    ComPtr<IPrincipal> principal;
    if (SUCCEEDED(definition->get_Principal(&principal))) {
        // The task runs in the user's interactive session with limited rights, so no stored
        // password is needed.
        principal->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN);
        principal->put_RunLevel(TASK_RUNLEVEL_LUA);
    }
    ComPtr<ITaskSettings> settings;
    if (SUCCEEDED(definition->get_Settings(&settings))) {
        settings->put_Enabled(VARIANT_TRUE);
        // A logon that was missed is not made up later.
        settings->put_StartWhenAvailable(VARIANT_FALSE);
        settings->put_DisallowStartIfOnBatteries(VARIANT_FALSE);
        settings->put_StopIfGoingOnBatteries(VARIANT_FALSE);
        settings->put_AllowHardTerminate(VARIANT_TRUE);
        // "PT0S", a zero duration, sets no execution time limit.
        settings->put_ExecutionTimeLimit(Bstr(L"PT0S"));
        // A new start while an instance is running is ignored.
        settings->put_MultipleInstances(TASK_INSTANCES_IGNORE_NEW);
        settings->put_Priority(8);
        // A failed run is restarted up to 2 times, one minute apart.
        settings->put_RestartCount(2);
        settings->put_RestartInterval(Bstr(L"PT1M"));
        ComPtr<IIdleSettings> idle;
        if (SUCCEEDED(settings->get_IdleSettings(&idle))) idle->put_StopOnIdleEnd(VARIANT_FALSE);
    }

    ComPtr<ITriggerCollection> triggers;
    ComPtr<ITrigger> trigger;
    if (FAILED(definition->get_Triggers(&triggers)) || FAILED(triggers->Create(TASK_TRIGGER_LOGON, &trigger))) {
        return nullptr;
    }
    ComPtr<ILogonTrigger> logon;
    // If the trigger does not expose ILogonTrigger, it keeps its defaults.
    if (SUCCEEDED(trigger.As(&logon))) {
        logon->put_Id(Bstr(L"VantreelLogon"));
        logon->put_Delay(Bstr(L"PT0S"));
        std::wstring user = GetCurrentUserName();
        // Restricts the trigger to this user's logon; with no name, the UserId stays unset.
        if (!user.empty()) logon->put_UserId(Bstr(user));
    }

    ComPtr<IActionCollection> actions;
    ComPtr<IAction> action;
    ComPtr<IExecAction> exec;
    if (FAILED(definition->get_Actions(&actions)) || FAILED(actions->Create(TASK_ACTION_EXEC, &action)) ||
        FAILED(action.As(&exec))) {
        return nullptr;
    }
    exec->put_Path(Bstr(exePath));
    exec->put_Arguments(Bstr(L""));
    // Working directory is the executable's folder, so relative paths resolve beside it.
    exec->put_WorkingDirectory(Bstr(ParentFolderOf(exePath)));
    return definition;
}

// Registers in the root folder under kTaskName. Because TASK_CREATE_OR_UPDATE replaces an existing
// task, calling it again repoints the task.
bool Register(ITaskDefinition* definition) {
    if (!definition) return false;
    ComPtr<ITaskFolder> folder = RootFolder(ConnectService().Get());
    if (!folder) return false;
    VARIANT user;
    VariantInit(&user);
    std::wstring name = GetCurrentUserName();
    user.vt = VT_BSTR;
    user.bstrVal = SysAllocString(name.c_str());
    VARIANT none;
    VariantInit(&none);
    VARIANT noDescriptor;  // VT_EMPTY: no security descriptor
    VariantInit(&noDescriptor);
    ComPtr<IRegisteredTask> registered;
    HRESULT hr = folder->RegisterTaskDefinition(Bstr(kTaskName), definition, TASK_CREATE_OR_UPDATE, user, none,
                                                TASK_LOGON_INTERACTIVE_TOKEN, noDescriptor, &registered);
    // Frees the BSTR allocated for the user name.
    VariantClear(&user);
    if (FAILED(hr)) {
        LogMessage(L"StartupTask: RegisterTaskDefinition failed 0x%08X", static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

// Returns null when there is no folder or no task under kTaskName.
ComPtr<IRegisteredTask> OpenTask(ITaskService* service) {
    ComPtr<ITaskFolder> folder = RootFolder(service);
    ComPtr<IRegisteredTask> task;
    if (!folder || FAILED(folder->GetTask(Bstr(kTaskName), &task))) return nullptr;
    return task;
}

bool IsInstalled() {
    ComPtr<ITaskService> service = ConnectService();
    return service && OpenTask(service.Get());
}

bool Uninstall() {
    ComPtr<ITaskFolder> folder = RootFolder(ConnectService().Get());
    if (!folder) return false;
    HRESULT hr = folder->DeleteTask(Bstr(kTaskName), 0);
    // Returns false only when the folder cannot be reached or the delete fails for another reason.
    return SUCCEEDED(hr) || hr == kNotFound;
}

// Returns the path of the first exec action in the registered task, or empty when there is none.
std::wstring GetActionPath() {
    ComPtr<ITaskService> service = ConnectService();
    ComPtr<IRegisteredTask> task = service ? OpenTask(service.Get()) : nullptr;
    ComPtr<ITaskDefinition> definition;
    ComPtr<IActionCollection> actions;
    LONG count = 0;
    if (!task || FAILED(task->get_Definition(&definition)) || FAILED(definition->get_Actions(&actions)) ||
        FAILED(actions->get_Count(&count))) {
        return {};
    }
    // Task Scheduler collections are indexed from 1 to count.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IAction> action;
        ComPtr<IExecAction> exec;
        BSTR path = nullptr;
        if (SUCCEEDED(actions->get_Item(i, &action)) && SUCCEEDED(action.As(&exec)) &&
            SUCCEEDED(exec->get_Path(&path)) && path) {
            std::wstring result(path, SysStringLen(path));
            SysFreeString(path);
            return result;
        }
    }
    return {};
}

}  // namespace StartupTask

// A missing key or value leaves nothing to do.
void RemoveRunKeyEntry() {
    const platform::UniqueRegKey key = platform::OpenRegKey(HKEY_CURRENT_USER, kRunKey, KEY_SET_VALUE);
    if (key) RegDeleteValueW(key.get(), kRunValue);
}

// A function-local static built on first use; the non-const reference lets callers replace its
// calls.
AutoStartCalls& AutoStartSystem() {
    static AutoStartCalls calls{ExecutablePath, RegisterFor, StartupTask::IsInstalled, StartupTask::GetActionPath,
                                StartupTask::Uninstall};
    return calls;
}

// Runs on the calling thread and calls COM, so COM has to be initialised there. Either the task or
// a Run value counts as enabled.
bool IsAutoStartEnabled() { return AutoStartSystem().isInstalled() || RunValueExists(); }

void ReadAutoStartOnWorker(std::function<void(bool enabled)> answer) {
    // A copy: the caller may put other calls in place while the worker runs.
    auto read = [calls = AutoStartSystem(), answer = std::move(answer)] {
        bool enabled = false;
        try {
            enabled = calls.isInstalled() || RunValueExists();
        } catch (...) {
            platform::LogCaughtException(L"ReadAutoStartOnWorker");
        }
        // Runs on the worker thread, or on the caller's thread when the fallback at the end is
        // taken.
        answer(enabled);
    };
    try {
        platform::StartDetachedThread([read] {
            const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            read();
            // S_FALSE also counts as success and needs the matching CoUninitialize.
            if (SUCCEEDED(com)) CoUninitialize();
        });
    } catch (const std::system_error&) {
        // The worker could not start, so the read runs here with the caller's COM state.
        read();
    }
}

// Turning off removes both the task and the Run value but reports only the task's removal. Turning
// on prefers the task and then drops any Run value, so the program is not started twice.
bool SetAutoStart(bool on) {
    const AutoStartCalls& system = AutoStartSystem();
    if (!on) {
        bool removed = system.uninstall();
        RemoveRunKeyEntry();
        return removed;
    }
    std::wstring path = system.executablePath();
    if (!path.empty() && system.registerTask(path)) {
        RemoveRunKeyEntry();
        return true;
    }
    // Without the executable's path there is nothing to start: a Run value of
    // two quotation marks would only be a broken entry.
    if (path.empty()) return false;
    LogMessage(L"Auto-start: falling back to the Run key");
    const platform::UniqueRegKey key = platform::OpenRegKey(HKEY_CURRENT_USER, kRunKey, KEY_SET_VALUE);
    if (!key) return false;
    // Quotes keep a path with spaces whole: C:\Program Files\x\app.exe becomes "C:\Program
    // Files\x\app.exe" in quotes.
    std::wstring quoted = L"\"" + path + L"\"";
    // The byte count includes the terminating null: (size + 1) * 2.
    return RegSetValueExW(key.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                          static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Moves a Run value over to the logon task. If registering fails, the Run entry is kept, and it is
// logged only when it points somewhere else. An installed task whose action no longer names this
// executable is registered again with the current path.
void MigrateAutoStart() {
    const AutoStartCalls& system = AutoStartSystem();
    std::wstring path = system.executablePath();
    if (path.empty()) return;
    if (RunValueExists()) {
        if (system.registerTask(path)) {
            RemoveRunKeyEntry();
            LogMessage(L"Auto-start: migrated Run key to logon task");
        } else {
            std::wstring value = RunValue();
            std::wstring quoted = L"\"" + path + L"\"";
            // TRUE ignores case, so an entry differing only in letter case counts as current and
            // is not logged.
            if (!value.empty() && CompareStringOrdinal(value.c_str(), -1, quoted.c_str(), -1, TRUE) != CSTR_EQUAL) {
                LogMessage(L"Auto-start: stale Run entry kept, logon task unavailable");
            }
            return;
        }
    }
    if (!system.isInstalled()) return;
    std::wstring current = system.actionPath();
    // An empty action path also leads to re-registering.
    if (!current.empty() && CompareStringOrdinal(current.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) return;
    if (system.registerTask(path)) LogMessage(L"Auto-start task repointed to %s", path.c_str());
}

void MigrateAutoStartOnWorker() {
    try {
        platform::StartDetachedThread([] {
            const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            try {
                MigrateAutoStart();
            } catch (...) {
                platform::LogCaughtException(L"MigrateAutoStartOnWorker");
            }
            if (SUCCEEDED(com)) CoUninitialize();
        });
    } catch (const std::system_error&) {
        // The fallback runs on the caller's thread, outside the worker's try block.
        MigrateAutoStart();
    }
}
