#pragma once
// The graphics device at the end of the process. Released, a device lets its
// runtime end threads of its own behind it; one still ending when the process
// ends is cut down half-way through its own end, where nothing can handle a
// fault (a crash on the way out, with no record). Kept, and idle, the device's
// threads wait like every other waiting thread and end with the process.

#include <d3d11.h>
#include <wrl/client.h>

class DeviceAtProcessEnd {
public:
    DeviceAtProcessEnd() = default;
    DeviceAtProcessEnd(const DeviceAtProcessEnd&) = delete;
    DeviceAtProcessEnd& operator=(const DeviceAtProcessEnd&) = delete;
    // What it holds goes with the process, never before it.
    ~DeviceAtProcessEnd();

    // Takes a reference to the device, before its owner lets go of it.
    void Keep(ID3D11Device* device);
    // Once the owner has let go of everything else: waits up to `timeoutMs` for
    // the device to have done all it was asked (the releases among it). False
    // when it was not done in time or cannot be asked.
    bool WaitUntilIdle(DWORD timeoutMs);
    ID3D11Device* Device() const { return device_.Get(); }

private:
    Microsoft::WRL::ComPtr<ID3D11Device> device_;
    // Released after the wait, the query would give the device work again.
    Microsoft::WRL::ComPtr<ID3D11Query> query_;
};
