// The least a program that draws with Direct2D holds: bare_first_frame's
// device and layered window, plus a Direct2D device and context, one draw
// into a target of the window's size (a rounded rectangle and one line of
// DirectWrite text in the program's font) and its pixels read back through a
// staging texture into the window, which is how a Direct2D program's pixels
// reach a layered window. The memory benchmark holds the program against it:
// under some drivers the first draw alone costs a process more than the
// program's own work. It signals the event named on its command line once the
// frame is up and ends when its window is sent WM_CLOSE.
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

using Microsoft::WRL::ComPtr;

namespace {

constexpr UINT kWidth = 800, kHeight = 96;

// What a program keeps while it stands: the device, its Direct2D device and
// context, the text factory and format.
struct Drawing {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> immediate;
    ComPtr<ID2D1Factory1> factory;
    ComPtr<ID2D1Device> d2dDevice;
    ComPtr<ID2D1DeviceContext> context;
    ComPtr<IDWriteFactory> dwrite;
    ComPtr<IDWriteTextFormat> format;
};

bool DrawAndReadBack(Drawing& d, void* bits) {
    auto& [device, immediate, factory, d2dDevice, context, dwrite, format] = d;
    ComPtr<IDXGIDevice> dxgi;
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr,
                                 0, D3D11_SDK_VERSION, &device, nullptr, &immediate)) ||
        FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), nullptr,
                                 reinterpret_cast<void**>(factory.GetAddressOf()))) ||
        FAILED(device.As(&dxgi)) || FAILED(factory->CreateDevice(dxgi.Get(), &d2dDevice)) ||
        FAILED(d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context)) ||
        FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(dwrite.GetAddressOf()))) ||
        FAILED(dwrite->CreateTextFormat(L"Microsoft YaHei UI", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                        DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 13.0f, L"zh-CN",
                                        &format))) {
        return false;
    }
    D2D1_BITMAP_PROPERTIES1 props = {};
    props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    props.dpiX = props.dpiY = 96.0f;
    props.bitmapOptions = D2D1_BITMAP_OPTIONS_TARGET;
    ComPtr<ID2D1Bitmap1> target;
    ComPtr<ID2D1SolidColorBrush> brush;
    if (FAILED(context->CreateBitmap({kWidth, kHeight}, nullptr, 0, &props, &target)) ||
        FAILED(context->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 0.8f), &brush))) {
        return false;
    }
    context->SetTarget(target.Get());
    context->BeginDraw();
    context->Clear(D2D1::ColorF(0.2f, 0.2f, 0.2f, 0.5f));
    context->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(8, 8, kWidth - 8.0f, kHeight - 8.0f), 16, 16),
                                  brush.Get());
    brush->SetColor(D2D1::ColorF(0, 0, 0, 1));
    const wchar_t text[] = L"12月9日 周三 11:56 通知中心";
    context->DrawText(text, static_cast<UINT32>(std::wcslen(text)), format.Get(), D2D1::RectF(24, 36, 400, 60),
                      brush.Get());
    if (FAILED(context->EndDraw())) return false;
    context->SetTarget(nullptr);

    ComPtr<IDXGISurface> surface;
    ComPtr<ID3D11Texture2D> texture, staging;
    if (FAILED(target->GetSurface(&surface)) || FAILED(surface.As(&texture))) return false;
    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.MiscFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return false;
    immediate->CopyResource(staging.Get(), texture.Get());
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(immediate->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return false;
    for (UINT y = 0; y < kHeight; ++y) {
        std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * kWidth * 4,
                    static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch, kWidth * 4);
    }
    immediate->Unmap(staging.Get(), 0);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"VantreelBareDirect2D";
    RegisterClassExW(&windowClass);
    HWND window =
        CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"VantreelBareDirect2D",
                        L"bare Direct2D", WS_POPUP, 560, 860, kWidth, kHeight, nullptr, nullptr, instance, nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -static_cast<LONG>(kHeight);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Drawing drawing;
    if (!window || !bitmap || !DrawAndReadBack(drawing, bits)) return 1;
    HGDIOBJ old = SelectObject(memory, bitmap);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    POINT origin = {0, 0};
    SIZE size = {static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, screen, nullptr, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    if (HANDLE shown = OpenEventW(EVENT_MODIFY_STATE, FALSE, commandLine)) {
        SetEvent(shown);
        CloseHandle(shown);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_CLOSE) break;
        DispatchMessageW(&msg);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return 0;
}
