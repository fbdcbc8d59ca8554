// The real services behind the status snapshot.

#include <winsock2.h>
#include <windows.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <bluetoothapis.h>
#include <netlistmgr.h>
#include <wlanapi.h>
#include <wrl/client.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "platform/UniqueHandle.h"
#include "system/ApartmentKept.h"
#include "system/DefaultEndpointVolume.h"
#include "system/EthernetReadGate.h"
#include "system/EthernetStatus.h"
#include "system/InputMethods.h"
#include "system/StatusSnapshot.h"
#include "system/WlanClient.h"

using Microsoft::WRL::ComPtr;

namespace vantreel {
namespace {

VolumeReading ReadDefaultVolume() { return ReadEndpointVolume(GetDefaultEndpointVolume().Get()); }

ComPtr<INetworkListManager> MakeNetworkListManager() {
    ComPtr<INetworkListManager> manager;
    if (FAILED(CoCreateInstance(__uuidof(NetworkListManager), nullptr, CLSCTX_ALL, __uuidof(INetworkListManager),
                                reinterpret_cast<void**>(manager.GetAddressOf()))))
        return nullptr;
    return manager;
}

std::optional<uint32_t> ReadConnectivity() {
    // The manager answers live, but making one reads every adapter afresh.
    const ComPtr<INetworkListManager> manager =
        KeptByMultithreadedApartment<INetworkListManager, MakeNetworkListManager>();
    if (!manager) return std::nullopt;
    NLM_CONNECTIVITY connectivity = NLM_CONNECTIVITY_DISCONNECTED;
    if (FAILED(manager->GetConnectivity(&connectivity))) return std::nullopt;
    return static_cast<uint32_t>(connectivity);
}

// The Ethernet state as last read, read again only after the system said an IP
// interface came, went or changed (connected or not). Where it cannot say, the
// gate decides from the interface table: each full read asks for every
// adapter, every three seconds for the bar.
struct EthernetWatch {
    std::atomic<bool> changed{true};
    bool watching = false;
    // Held from the decision to the stored answer: the bar's worker and the
    // popover may ask at once, and an older read stored last would stand.
    std::mutex mutex;
    bool connected = false;
    EthernetReadGate gate;
};

void WINAPI OnIpInterfaceChange(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
    static_cast<EthernetWatch*>(context)->changed.store(true);
}

bool ReadEthernetConnected() {
    // Never destroyed, nor its registration cancelled: the system may call
    // back while the process exits.
    static EthernetWatch* watch = [] {
        auto* made = new EthernetWatch;
        HANDLE registration = nullptr;
        // A success that hands back no registration is no promise of a call
        // back: a state kept on it would never be read again.
        made->watching =
            NotifyIpInterfaceChange(AF_UNSPEC, OnIpInterfaceChange, made, FALSE, &registration) == NO_ERROR &&
            registration != nullptr;
        return made;
    }();
    std::optional<InterfaceMarks> listed;
    if (!watch->watching) listed = ReadInterfaceMarks();
    std::lock_guard<std::mutex> lock(watch->mutex);
    const bool due = watch->watching ? watch->changed.exchange(false) : watch->gate.FullReadDue(std::move(listed));
    if (!due) return watch->connected;
    const std::optional<EthernetStatus> read = ReadEthernetStatus(SystemAdapterAddresses());
    // A failed read shows as no adapter, as ever, but is not kept.
    if (!read && watch->watching) watch->changed.store(true);
    if (!read && !watch->watching) watch->gate.Forget();
    watch->connected = read && read->connected;
    return watch->connected;
}

std::optional<WlanReading> ReadWlan() {
    const WlanClient owner;
    if (!owner) return std::nullopt;
    HANDLE client = owner.get();
    std::optional<WlanReading> reading;
    WLAN_INTERFACE_INFO_LIST* interfaces = nullptr;
    if (WlanEnumInterfaces(client, nullptr, &interfaces) == ERROR_SUCCESS && interfaces &&
        interfaces->dwNumberOfItems > 0) {
        // Only the first interface counts.
        const WLAN_INTERFACE_INFO& first = interfaces->InterfaceInfo[0];
        reading = WlanReading{};
        reading->interfaceState = first.isState;
        if (first.isState == wlan_interface_state_connected) {
            DWORD size = 0;
            void* data = nullptr;
            if (WlanQueryInterface(client, &first.InterfaceGuid, wlan_intf_opcode_current_connection, nullptr, &size,
                                   &data, nullptr) == ERROR_SUCCESS &&
                data) {
                const auto* connection = static_cast<const WLAN_CONNECTION_ATTRIBUTES*>(data);
                reading->connectionRead = true;
                reading->connectionState = connection->isState;
                reading->signalQuality = connection->wlanAssociationAttributes.wlanSignalQuality;
            }
            if (data) WlanFreeMemory(data);
        }
    }
    if (interfaces) WlanFreeMemory(interfaces);
    return reading;
}

bool HasClassicBluetoothRadio() {
    BLUETOOTH_FIND_RADIO_PARAMS params{};
    params.dwSize = sizeof(params);
    HANDLE radio = nullptr;
    HBLUETOOTH_RADIO_FIND find = BluetoothFindFirstRadio(&params, &radio);
    if (!find) return false;
    const platform::UniqueHandle found(radio);  // only that there is one matters
    BluetoothFindRadioClose(find);
    return true;
}

std::optional<SYSTEM_POWER_STATUS> ReadPowerStatus() {
    SYSTEM_POWER_STATUS power{};
    if (!GetSystemPowerStatus(&power)) return std::nullopt;
    return power;
}

StatusSources MakeSystemStatusSources() {
    StatusSources sources;
    sources.localTime = [] {
        SYSTEMTIME time{};
        GetLocalTime(&time);
        return time;
    };
    sources.inputIndicator = [](HWND target) { return GetInputModeIndicator(target); };
    sources.volume = ReadDefaultVolume;
    sources.connectivity = ReadConnectivity;
    sources.ethernetConnected = ReadEthernetConnected;
    sources.wlan = ReadWlan;
    sources.winRtBluetooth = [] { return QueryWinRtRadioState(RadioKind::Bluetooth); };
    sources.classicBluetoothRadio = HasClassicBluetoothRadio;
    sources.powerStatus = ReadPowerStatus;
    return sources;
}

}  // namespace

VolumeReading ReadEndpointVolume(IAudioEndpointVolume* endpoint) {
    VolumeReading reading;
    if (!endpoint) return reading;
    reading.endpoint = true;
    float level = 0.0f;
    if (SUCCEEDED(endpoint->GetMasterVolumeLevelScalar(&level))) reading.level = level;
    BOOL muted = FALSE;
    if (SUCCEEDED(endpoint->GetMute(&muted))) reading.muted = muted != FALSE;
    return reading;
}

const StatusSources& SystemStatusSources() {
    // Never destroyed: the bar's status worker may still collect while the
    // process ends.
    static const StatusSources* sources = new StatusSources(MakeSystemStatusSources());
    return *sources;
}

}  // namespace vantreel
