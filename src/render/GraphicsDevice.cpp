/*
 * Creates the shared Direct3D device and context, the Direct2D device built on them, and the
 * Direct2D, DirectWrite and imaging factories. Device creation goes through a replaceable call,
 * tries hardware and then WARP, and resets both pointers after each failure. CreateD2D needs both
 * a device and d2dFactory, so the factories must exist before it runs. The destructor releases the
 * Direct2D device before its factory and the Direct3D device.
 */
#include "render/GraphicsDevice.h"

#include <dxgi.h>
#include <objbase.h>

#include "platform/Log.h"
#include "render/DeviceThreads.h"

namespace {

HRESULT CreateD3DDevice(D3D_DRIVER_TYPE type, ID3D11Device** device, ID3D11DeviceContext** context) {
    // Highest level first: the runtime takes the first level the driver supports, so an adapter
    // without 11_1 still yields a device.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    HRESULT result = E_FAIL;
    render::NoteThreadsStartedDuring([&] {
        // BGRA support is what lets CreateD2D build a Direct2D device on this device later.
        result = D3D11CreateDevice(nullptr, type, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels,
                                   static_cast<UINT>(std::size(levels)), D3D11_SDK_VERSION, device, nullptr, context);
    });
    return result;
}

}  // namespace

GraphicsDevice::GraphicsDevice() : createD3DDevice(CreateD3DDevice) {}

GraphicsDevice::~GraphicsDevice() {
    wicFactory.Reset();
    dwriteFactory.Reset();
    d2dDevice.Reset();
    d2dFactory.Reset();
    context.Reset();
    device.Reset();
}

bool GraphicsDevice::Create() { return CreateD3D() && CreateD2D(); }

bool GraphicsDevice::CreateD3D() {
    // The Direct2D device was built on the old Direct3D device, so it goes first and stays empty
    // until CreateD2D runs.
    d2dDevice.Reset();
    context.Reset();
    device.Reset();
    return CreateD3DDeviceAndContext(createD3DDevice, device, context);
}

bool CreateD3DDeviceAndContext(const CreateD3DDeviceCall& create, Microsoft::WRL::ComPtr<ID3D11Device>& device,
                               Microsoft::WRL::ComPtr<ID3D11DeviceContext>& context) {
    HRESULT hr = create(D3D_DRIVER_TYPE_HARDWARE, &device, &context);
    if (FAILED(hr)) {
        // Both are reset so a failed hardware attempt leaves nothing behind for the WARP attempt
        // or for the caller.
        context.Reset();
        device.Reset();
        hr = create(D3D_DRIVER_TYPE_WARP, &device, &context);
        if (FAILED(hr)) {
            context.Reset();
            device.Reset();
            LogMessage(L"D3D11CreateDevice failed: 0x%08X", static_cast<unsigned>(hr));
            return false;
        }
    }
    // A call that reports success without writing a device still counts as a failure.
    return device != nullptr;
}

bool GraphicsDevice::CreateD2D() {
    d2dDevice.Reset();
    Microsoft::WRL::ComPtr<IDXGIDevice> dxgi;
    // Direct2D takes the device through its DXGI interface, so a device without one gives false.
    if (!device || FAILED(device.As(&dxgi))) return false;
    if (!d2dFactory) return false;
    HRESULT hr = d2dFactory->CreateDevice(dxgi.Get(), &d2dDevice);
    if (FAILED(hr)) {
        LogMessage(L"CreateD2DDevice failed: 0x%08X", static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

namespace {

HRESULT CoCreateImagingFactory(REFCLSID classId, IWICImagingFactory** factory) {
    return CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory));
}

}  // namespace

GraphicsFactoryCalls RealGraphicsFactoryCalls() {
    GraphicsFactoryCalls calls;
    calls.createD2D = [](ID2D1Factory1** factory) {
        D2D1_FACTORY_OPTIONS options = {};
        return D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), &options,
                                 reinterpret_cast<void**>(factory));
    };
    calls.createDWrite = [](IDWriteFactory** factory) {
        return DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(factory));
    };
    calls.createImaging = CoCreateImagingFactory;
    return calls;
}

HRESULT CreateImagingFactory(Microsoft::WRL::ComPtr<IWICImagingFactory>& factory,
                             const std::function<HRESULT(REFCLSID, IWICImagingFactory**)>& create) {
    auto call = [&](REFCLSID classId) {
        factory.Reset();
        // An empty create falls back to the real in-process CoCreateInstance.
        HRESULT hr =
            create ? create(classId, factory.GetAddressOf()) : CoCreateImagingFactory(classId, factory.GetAddressOf());
        // A success that leaves the pointer empty becomes E_NOINTERFACE, so the older class is
        // still tried.
        if (SUCCEEDED(hr) && !factory) hr = E_NOINTERFACE;
        if (FAILED(hr)) factory.Reset();
        return hr;
    };
    HRESULT hr = call(CLSID_WICImagingFactory2);
    // For example, when the newer class is not registered, the first call fails and the older
    // class's HRESULT is the one returned.
    if (FAILED(hr)) hr = call(CLSID_WICImagingFactory);
    return hr;
}

bool CreateGraphicsFactories(GraphicsDevice& graphics, const GraphicsFactoryCalls& calls) {
    // A missing call counts as E_POINTER. The first failure returns at once and leaves the later
    // factories untouched.
    HRESULT hr = calls.createD2D ? calls.createD2D(graphics.d2dFactory.ReleaseAndGetAddressOf()) : E_POINTER;
    if (FAILED(hr)) {
        LogMessage(L"D2D1CreateFactory failed: 0x%08X", static_cast<unsigned>(hr));
        return false;
    }
    hr = calls.createDWrite ? calls.createDWrite(graphics.dwriteFactory.ReleaseAndGetAddressOf()) : E_POINTER;
    if (FAILED(hr)) {
        LogMessage(L"DWriteCreateFactory failed: 0x%08X", static_cast<unsigned>(hr));
        return false;
    }
    hr = CreateImagingFactory(graphics.wicFactory, calls.createImaging);
    if (FAILED(hr)) {
        LogMessage(L"WIC factory failed: 0x%08X", static_cast<unsigned>(hr));
        return false;
    }
    return true;
}
