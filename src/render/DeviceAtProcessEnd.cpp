/*
 * Holds one D3D11 device reference until the process exits. On request, it waits for the device's
 * queued work by issuing an event query and polling it every millisecond until done, failed or
 * timed out.
 */
#include "render/DeviceAtProcessEnd.h"

DeviceAtProcessEnd::~DeviceAtProcessEnd() {
    // Detach gives up ownership without a Release, so neither object is ever released.
    query_.Detach();
    device_.Detach();
}

void DeviceAtProcessEnd::Keep(ID3D11Device* device) { device_ = device; }

bool DeviceAtProcessEnd::WaitUntilIdle(DWORD timeoutMs) {
    if (!device_) return true;
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> context;
    device_->GetImmediateContext(&context);
    D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    if (!context || (!query_ && FAILED(device_->CreateQuery(&desc, &query_)))) return false;
    context->End(query_.Get());
    context->Flush();
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        BOOL done = FALSE;
        const HRESULT result = context->GetData(query_.Get(), &done, sizeof(done), 0);
        if (result == S_OK) return true;
        if (FAILED(result) || GetTickCount64() >= end) return false;
        Sleep(1);
    }
}
