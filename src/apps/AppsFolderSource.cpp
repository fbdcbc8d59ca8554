/*
 * Lists the shell's Applications folder. For each item it reads the normal display name and the
 * parent-relative parsing name, and for items with both it also reads the link target path and
 * arguments from the item's property store. It returns nullopt only when the folder or its
 * enumerator cannot be obtained. Otherwise it returns every item fetched, including those with
 * empty names.
 */
#include "apps/AppsFolderSource.h"

#include <windows.h>
#include <knownfolders.h>
#include <propsys.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include "platform/ShellPropertyKeys.h"
#include "platform/UniqueHandle.h"

using Microsoft::WRL::ComPtr;

namespace {

std::wstring DisplayName(IShellItem* item, SIGDN form) {
    platform::UniqueCoTaskMem<PWSTR> text;
    std::wstring result;
    // Returns empty when the call fails.
    if (SUCCEEDED(item->GetDisplayName(form, text.put())) && text) result = text.get();
    return result;
}

std::wstring StringProperty(IPropertyStore* store, const PROPERTYKEY& key) {
    PROPVARIANT value;
    PropVariantInit(&value);
    std::wstring text;
    // Only VT_LPWSTR strings are taken, and other types give empty. PropVariantClear releases
    // whatever GetValue filled in.
    if (SUCCEEDED(store->GetValue(key, &value)) && value.vt == VT_LPWSTR && value.pwszVal) text = value.pwszVal;
    PropVariantClear(&value);
    return text;
}

void ReadLink(IShellItem* item, AppsFolderItem& record) {
    ComPtr<IPropertyStore> store;
    // Without a property store, the link fields stay empty.
    if (FAILED(item->BindToHandler(nullptr, BHID_PropertyStore, IID_PPV_ARGS(&store)))) return;
    record.linkTarget = StringProperty(store.Get(), kPKEY_Link_TargetParsingPath);
    record.linkArguments = StringProperty(store.Get(), kPKEY_Link_Arguments);
}

}  // namespace

std::optional<std::vector<AppsFolderItem>> EnumerateShellAppsFolder() {
    ComPtr<IShellItem> folder;
    if (FAILED(SHGetKnownFolderItem(FOLDERID_AppsFolder, KF_FLAG_DEFAULT, nullptr, IID_PPV_ARGS(&folder)))) {
        return std::nullopt;
    }
    ComPtr<IEnumShellItems> enumerator;
    if (FAILED(folder->BindToHandler(nullptr, BHID_EnumItems, IID_PPV_ARGS(&enumerator)))) {
        return std::nullopt;
    }
    std::vector<AppsFolderItem> items;
    while (true) {
        ComPtr<IShellItem> item;
        ULONG fetched = 0;
        // Next returns S_FALSE at the end; any other result or an empty fetch also ends the loop,
        // keeping what was gathered.
        if (enumerator->Next(1, &item, &fetched) != S_OK || fetched == 0 || !item) break;
        AppsFolderItem record;
        record.name = DisplayName(item.Get(), SIGDN_NORMALDISPLAY);
        record.parsingName = DisplayName(item.Get(), SIGDN_PARENTRELATIVEPARSING);
        // Items missing either name are kept, but without link data.
        if (!record.name.empty() && !record.parsingName.empty()) {
            ReadLink(item.Get(), record);
        }
        items.push_back(std::move(record));
    }
    return items;
}
