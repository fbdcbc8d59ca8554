#include "system/DefaultEndpointVolume.h"

#include <mmdeviceapi.h>

#include "system/ApartmentKept.h"

using Microsoft::WRL::ComPtr;

namespace vantreel {

namespace {

ComPtr<IMMDeviceEnumerator> MakeDeviceEnumerator() {
    ComPtr<IMMDeviceEnumerator> enumerator;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(enumerator.GetAddressOf()))))
        return nullptr;
    return enumerator;
}

}  // namespace

ComPtr<IAudioEndpointVolume> GetDefaultEndpointVolume() {
    // The enumerator names the default output live, but making one each time
    // looks the class up and activates it anew: several times the reading.
    const ComPtr<IMMDeviceEnumerator> enumerator =
        KeptByMultithreadedApartment<IMMDeviceEnumerator, MakeDeviceEnumerator>();
    if (!enumerator) return nullptr;
    ComPtr<IMMDevice> device;
    if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.GetAddressOf())) || !device)
        return nullptr;
    ComPtr<IAudioEndpointVolume> volume;
    if (FAILED(device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                                reinterpret_cast<void**>(volume.GetAddressOf()))) ||
        !volume)
        return nullptr;
    return volume;
}

}  // namespace vantreel
