#include "topbar/WifiKeyHint.h"

#include <algorithm>

#include "system/WlanProfile.h"

std::wstring WifiKeyHint(const std::wstring& key) {
    if (key.empty() || vantreel::ClassifyWifiKey(key) != vantreel::WifiKeyKind::Invalid) return {};
    const bool printable = std::all_of(key.begin(), key.end(), [](wchar_t c) { return c >= 0x20 && c <= 0x7E; });
    if (!printable) return L"只能使用英文字母、数字和符号";
    // 64 characters are a raw key only as hexadecimal digits, which
    // ClassifyWifiKey took above.
    return key.size() < 8 ? L"至少 8 个字符" : L"最多 63 个字符";
}
