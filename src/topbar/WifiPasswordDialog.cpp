/*
 * Asks for a Wi-Fi key in a small top-most window and hands it back only when the user confirms a
 * key that ClassifyWifiKey accepts. PromptWifiPassword registers the class once and creates the
 * window with a pointer to a WifiPasswordDialog on its own stack. It then adds the prompt, the
 * masked field, the two buttons and the hint line, and runs its own message loop until the state's
 * done flag is set. HandleMessage keeps the button and hint in step with each edit change, and
 * Finish or WM_NCDESTROY ends the loop. The read buffers, local key strings and the state's
 * password are wiped with SecureZeroMemory once used.
 */
#include "topbar/WifiPasswordDialog.h"

#include <cmath>

#include "platform/WindowBase.h"
#include "system/WlanProfile.h"
#include "topbar/WifiKeyHint.h"

namespace {

// Registered by EnsureDialogClass and named again by CreateWindowExW, so both must use this one
// constant.
constexpr wchar_t kClassName[] = L"VantreelWifiPwdDlg";
// The loop sends these same ids for Enter and Escape, so keys and clicks take one path through
// WM_COMMAND.
constexpr int kConnectId = 1;
constexpr int kCancelId = 2;
constexpr int kKeyFieldId = 100;
constexpr int kHintId = 101;
constexpr COLORREF kHintColour = RGB(196, 43, 28);
// ReadSecretText keeps at most 127 characters. That holds the longest passphrase of 63 and a
// 64-digit hexadecimal key; anything longer is cut and still classified Invalid.
constexpr size_t kKeyBufferChars = 128;

// Rounds to the nearest pixel, e.g. 350 dip at scale 1.5 gives 525, and 13 at 1.25 gives 16.25,
// which rounds to 16.
int Scaled(float dip, float scale) {
    return static_cast<int>(std::lround(static_cast<double>(dip) * static_cast<double>(scale)));
}

// One per prompt, living on PromptWifiPassword's stack for the whole loop; the window reaches it
// through kDialogBinding.
struct WifiPasswordDialog {
    HWND dialog = nullptr;
    HWND edit = nullptr;
    HWND connect = nullptr;
    HWND hint = nullptr;
    HFONT font = nullptr;
    // accepted turns true only through Finish(true); done alone (cancel, close, destruction) makes
    // the prompt return nothing.
    bool accepted = false;
    bool done = false;
    std::wstring ssid;
    std::wstring password;

    // The window class's procedure: kDialogBinding's, under the dialog's name.
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Serves the dialog's messages: edit changes, the two commands, static colours and
    // destruction; all else goes to DefWindowProcW.
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // The field's text when it is a key a WPA2-Personal network takes.
    std::optional<std::wstring> ReadKeyIfValid() const {
        wchar_t buffer[kKeyBufferChars];
        std::wstring key = ReadSecretText(edit, buffer, kKeyBufferChars);
        std::optional<std::wstring> result;
        if (vantreel::ClassifyWifiKey(key) != vantreel::WifiKeyKind::Invalid) result = key;
        // Only the local copy is wiped here; result holds its own copy, and only for a valid key.
        SecureZeroMemory(key.data(), key.size() * sizeof(wchar_t));
        return result;
    }

    // The button follows the field, and the line under it says why the
    // button is grey.
    void FollowKeyField() const {
        wchar_t buffer[kKeyBufferChars];
        std::wstring key = ReadSecretText(edit, buffer, kKeyBufferChars);
        // Invalid covers the empty field too, so clearing the field greys the button again.
        if (connect) EnableWindow(connect, vantreel::ClassifyWifiKey(key) != vantreel::WifiKeyKind::Invalid);
        if (hint) SetWindowTextW(hint, WifiKeyHint(key).c_str());
        SecureZeroMemory(key.data(), key.size() * sizeof(wchar_t));
    }

    // The loop tests done only after GetMessageW returns, so the posted WM_NULL wakes a loop that
    // would otherwise wait for the next input.
    void Finish(bool confirmed) {
        accepted = confirmed;
        done = true;
        PostMessageW(dialog, WM_NULL, 0, 0);
    }
};

// Routes the class's messages to HandleMessage on the state, with dialog as the member that holds
// the window handle.
const platform::WindowBinding<WifiPasswordDialog> kDialogBinding{
    L"WifiPasswordDialog::HandleMessage", &WifiPasswordDialog::dialog,
    platform::MessageHandler<&WifiPasswordDialog::HandleMessage>};

LRESULT CALLBACK WifiPasswordDialog::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return platform::WindowProcedure<kDialogBinding>(hwnd, message, wParam, lParam);
}

LRESULT WifiPasswordDialog::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            Finish(false);
            return 0;
        case WM_COMMAND:
            // Edit notifications carry the edit's handle in lParam and are matched first; every
            // notification other than EN_CHANGE is swallowed.
            if (edit && reinterpret_cast<HWND>(lParam) == edit) {
                if (HIWORD(wParam) == EN_CHANGE) FollowKeyField();
                return 0;
            }
            // The loop's Enter arrives with lParam 0, so it is recognised by this id rather than
            // by a handle.
            if (LOWORD(wParam) == kConnectId) {
                // Enter reaches here whatever the button's state: a key the network
                // cannot take is not handed on.
                std::optional<std::wstring> key = ReadKeyIfValid();
                // The window stays open and nothing changes; the user keeps typing.
                if (!key) return 0;
                password = std::move(*key);
                Finish(true);
                return 0;
            }
            if (LOWORD(wParam) == kCancelId) {
                Finish(false);
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC: {
            // The texts stand on the window's own colour, not in grey boxes; the
            // hint is in a warning's colour.
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Told apart by handle, since the prompt static was created with id 0.
            const bool isHint = hint && reinterpret_cast<HWND>(lParam) == hint;
            SetTextColor(dc, isHint ? kHintColour : GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        case WM_NCDESTROY:
            // Destroyed from outside (its owner went first): the loop ends as a
            // cancel. The window procedure lets go of the dialog's own handle;
            // its children went with it.
            edit = nullptr;
            connect = nullptr;
            hint = nullptr;
            // accepted stays false here, so the prompt returns nothing.
            done = true;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The flag is set only on success, so a failed registration is tried again at the next prompt. The
// caller ignores the result; CreateWindowExW then fails and the prompt returns nothing.
bool EnsureDialogClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &WifiPasswordDialog::WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    registered = platform::RegisterWindowClass(wc);
    return registered;
}

// Coordinates are in dip and scaled here; the result may be null, so callers test each handle
// before use.
HWND AddControl(const WifiPasswordDialog& state, HINSTANCE instance, DWORD exStyle, const wchar_t* cls,
                const wchar_t* text, DWORD style, float x, float y, float w, float h, int id, float scale) {
    HWND control = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, Scaled(x, scale),
                                   Scaled(y, scale), Scaled(w, scale), Scaled(h, scale), state.dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (control && state.font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    return control;
}

}  // namespace

// With capacity 0 the buffer is never touched. buffer[0] is cleared first, and a failed or empty
// read gives length 0 and an empty string.
std::wstring ReadSecretText(HWND control, wchar_t* buffer, size_t capacity) {
    std::wstring text;
    if (capacity == 0) return text;
    buffer[0] = L'\0';
    const int length = GetWindowTextW(control, buffer, static_cast<int>(capacity));
    if (length > 0) text.assign(buffer, static_cast<size_t>(length));
    SecureZeroMemory(buffer, capacity * sizeof(wchar_t));
    return text;
}

std::optional<std::wstring> PromptWifiPassword(HINSTANCE instance, HWND owner, const std::wstring& ssid, float scale) {
    EnsureDialogClass(instance);

    // At scale 1.0 the window is 350 by 155; in a 0..1920 work area x becomes (1920 - 350) / 2 =
    // 785.
    const int width = Scaled(350.0f, scale);
    const int height = Scaled(155.0f, scale);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = work.left + (work.right - work.left - width) / 2;
    const int y = work.top + (work.bottom - work.top - height) / 2;

    WifiPasswordDialog state;
    state.ssid = ssid;
    // A negative height asks for that character height in pixels: 13 dip at scale 1.0 gives -13.
    state.font =
        CreateFontW(-Scaled(13.0f, scale), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Microsoft YaHei UI");
    // &state is the creation parameter the binding uses to find the state; there is no frame to
    // resize, minimise or maximise.
    HWND dialog = CreateWindowExW(WS_EX_TOPMOST, kClassName, L"连接无线网络", WS_CAPTION | WS_SYSMENU, x, y, width,
                                  height, owner, nullptr, instance, &state);
    if (!dialog) {
        if (state.font) DeleteObject(state.font);
        return std::nullopt;
    }

    const std::wstring prompt = L"请输入「" + ssid + L"」的安全密钥 (Wi-Fi 密码)：";
    // An SSID is shown as it is written: "&" is no mnemonic here.
    AddControl(state, instance, 0, L"STATIC", prompt.c_str(), SS_NOPREFIX, 16, 14, 312, 22, 0, scale);
    state.edit = AddControl(state, instance, WS_EX_CLIENTEDGE, L"EDIT", L"", ES_PASSWORD | ES_AUTOHSCROLL, 16, 42, 304,
                            26, kKeyFieldId, scale);
    state.connect =
        AddControl(state, instance, 0, L"BUTTON", L"连接", BS_DEFPUSHBUTTON, 152, 82, 80, 28, kConnectId, scale);
    AddControl(state, instance, 0, L"BUTTON", L"取消", 0, 240, 82, 80, 28, kCancelId, scale);
    // Under the field, beside the buttons; the longest hint takes two lines.
    state.hint = AddControl(state, instance, 0, L"STATIC", L"", SS_NOPREFIX, 16, 72, 128, 38, kHintId, scale);
    // Set by hand because FollowKeyField runs only after an EN_CHANGE.
    if (state.connect) EnableWindow(state.connect, FALSE);  // the field starts empty

    ShowWindow(dialog, SW_SHOWNORMAL);
    SetForegroundWindow(dialog);
    if (state.edit) SetFocus(state.edit);

    MSG msg{};
    while (!state.done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // A WM_QUIT carries its exit code in wParam, which is posted again unchanged.
        if (got == 0) {
            // The main loop must still see the quit request.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1) break;
        // Without dialog-manager handling the edit would not turn Enter or Escape into commands,
        // so they are caught here and never dispatched to it.
        if (msg.message == WM_KEYDOWN && state.edit && msg.hwnd == state.edit &&
            (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
            // lParam 0 makes HandleMessage take the id branch, not the edit branch.
            SendMessageW(state.dialog, WM_COMMAND, msg.wParam == VK_RETURN ? kConnectId : kCancelId, 0);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    // After Finish the window still exists and is destroyed here; after WM_NCDESTROY the binding
    // has already released dialog, so this is skipped.
    if (state.dialog) DestroyWindow(state.dialog);
    if (state.font) DeleteObject(state.font);

    std::optional<std::wstring> result;
    // result takes its own copy before the state's password is wiped.
    if (state.accepted) result = state.password;
    SecureZeroMemory(state.password.data(), state.password.size() * sizeof(wchar_t));
    return result;
}
