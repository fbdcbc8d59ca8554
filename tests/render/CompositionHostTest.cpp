// The composition host on the real Direct3D/Direct2D device: surfaces painted
// through BeginDraw, failures reported, commits presenting what changed.
#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "CompTestWindow.h"
#include "platform/Log.h"
#include "render/CompositionHost.h"
#include "render/GradientPixels.h"
#include "render/GraphicsDeviceStart.h"
#include "platform/UniqueHandle.h"
#include "render/TextCoverage.h"
#include "render/raster/PixelCount.h"
#include "support/TestSupport.h"

using namespace comp;

namespace {

// Each test gets a real device and a host bound to a 120x90 test window. SetUp order matters: COM
// apartment, factories, then PrepareWindow, and only then the device and Initialize. A failed
// ASSERT here stops the test before its body runs.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(CreateGraphicsFactories(graphics));
        // As the dock does: the window's buffer is made before the device.
        ASSERT_TRUE(host.PrepareWindow(window.hwnd));
        ASSERT_TRUE(graphics.Create());
        ASSERT_TRUE(host.Initialize(window.hwnd, graphics));
        host.compositor.Backdrop().SetCreationFails(false);
    }
    // Pairs with the CoInitializeEx in SetUp.
    void TearDown() override { CoUninitialize(); }

    // The sprite takes the surface's size and shows it through a surface brush. Surface pixel (x,
    // y) therefore lands at (offset.x + x, offset.y + y) in the presented frame.
    SpriteVisual SurfaceSprite(const CompositionDrawingSurface& surface, Vector3 offset) {
        auto sprite = host.compositor.CreateSpriteVisual();
        sprite.Brush(host.compositor.CreateSurfaceBrush(surface));
        sprite.Size(surface.Size());
        sprite.Offset(offset);
        return sprite;
    }

    // Window at (300, 300), 120x90; the first test checks that a commit keeps exactly this
    // rectangle.
    CompTestWindow window{300, 300, 120, 90};
    GraphicsDevice graphics;
    CompositionHost host;
};

// Reads the whole debug log so tests can search it for the lines that failures write.
std::string ReadLog() {
    auto bytes = testing_support::ReadFileBytes(testing_support::BinDir() + L"\\vantreel.log");
    return std::string(bytes.begin(), bytes.end());
}

// The search restarts one character after each hit, so overlapping matches count: "aa" in "aaa" is
// 2.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The debug log switched on and emptied for one test, off again afterwards.
struct FreshLog {
    // Logging is switched on first and the file deleted after, so ReadLog sees only lines this
    // test writes.
    FreshLog() {
        InitializeLog(true);
        DeleteFileW((testing_support::BinDir() + L"\\vantreel.log").c_str());
    }
    ~FreshLog() { InitializeLog(false); }
};

// Runs the commits that changes scheduled, as the message loop would.
void RunScheduledCommits(const Compositor& compositor) {
    // Drains the queue for at most 20 rounds, stopping as soon as no commit is pending. The bound
    // keeps a commit that keeps rescheduling itself from hanging the test.
    MSG msg;
    for (int i = 0; i < 20 && compositor.CommitPending(); ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

}  // namespace

TEST_F(HostTest, TheWindowBecomesLayeredAndKeepsItsPlace) {
    EXPECT_TRUE(GetWindowLongPtrW(window.hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    host.compositor.Commit();
    RECT rect;
    GetWindowRect(window.hwnd, &rect);
    EXPECT_EQ(rect.left, 300);
    EXPECT_EQ(rect.top, 300);
    EXPECT_EQ(rect.right - rect.left, 120);
    EXPECT_EQ(rect.bottom - rect.top, 90);
}

// The green rectangle covers surface x 5..15 and y 2..8, with the sprite at (30, 40). Frame (40,
// 45) is surface (10, 5), inside; frame (32, 45) is surface (2, 5), left of it; frame (10, 10) is
// outside the sprite.
TEST_F(HostTest, ARectangleDrawnIntoASurfaceAppearsAtTheSpriteOffset) {
    auto surface = host.CreateDrawingSurface(20, 10);
    ASSERT_TRUE(surface);
    EXPECT_TRUE(host.Paint(surface, [](ID2D1DeviceContext* context) {
        Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> green;
        context->CreateSolidColorBrush(D2D1::ColorF(0, 1, 0, 1), &green);
        context->FillRectangle(D2D1::RectF(5, 2, 15, 8), green.Get());
    }));
    host.mainRoot.Children().InsertAtTop(SurfaceSprite(surface, {30, 40, 0}));
    host.compositor.Commit();
    raster::Image frame = host.mainTarget.PresentedPixels();
    // Px lists blue first: a red clear reads back as {0, 0, 255, 255} elsewhere in these tests.
    EXPECT_EQ(PixelAt(frame, 30 + 10, 40 + 5), (Px{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(frame, 30 + 2, 40 + 5).a, 0);
    EXPECT_EQ(PixelAt(frame, 10, 10).a, 0);
}

// A 0x0 request is raised to a 1x1 surface. Only one BeginDraw may be open per surface, and
// EndDraw fails when none is open.
TEST_F(HostTest, SurfaceSizesAndOneDrawAtATime) {
    auto tiny = host.CreateDrawingSurface(0, 0);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny.SizeInt().cx, 1);
    EXPECT_EQ(tiny.SizeInt().cy, 1);

    Microsoft::WRL::ComPtr<ID2D1DeviceContext> context, second;
    POINT offset;
    ASSERT_EQ(tiny.BeginDraw(nullptr, &context, &offset), S_OK);
    EXPECT_TRUE(FAILED(tiny.BeginDraw(nullptr, &second, &offset)));
    EXPECT_EQ(tiny.EndDraw(), S_OK);
    EXPECT_TRUE(FAILED(tiny.EndDraw())) << "no draw is open";

    CompositionHost empty;
    // A host never initialized has no graphics device to make a surface with.
    EXPECT_FALSE(empty.CreateDrawingSurface(10, 10)) << "no graphics device, no surface";
}

// InjectFailure makes only the next device operation fail; the following CreateDrawingSurface
// succeeds again. The out-of-memory code is logged but is not a loss. 0x887A0005 from Paint or
// PaintPixels, and 0x8899000C passed to ReportDrawFailure, set the loss flag. TakeDeviceLost reads
// the flag and clears it.
TEST_F(HostTest, DeviceLossIsFlaggedOtherFailuresOnlyLogged) {
    InitializeLog(true);
    DeleteFileW((testing_support::BinDir() + L"\\vantreel.log").c_str());
    host.graphicsDevice.InjectFailure(E_OUTOFMEMORY);
    EXPECT_FALSE(host.CreateDrawingSurface(8, 8));
    EXPECT_FALSE(host.TakeDeviceLost());
    EXPECT_NE(ReadLog().find("Surface draw failed: 0x8007000E"), std::string::npos);

    auto surface = host.CreateDrawingSurface(8, 8);
    ASSERT_TRUE(surface);
    host.graphicsDevice.InjectFailure(static_cast<HRESULT>(0x887A0005));
    EXPECT_FALSE(host.Paint(surface, [](ID2D1DeviceContext*) {}));
    EXPECT_NE(ReadLog().find("Surface draw failed: 0x887A0005"), std::string::npos);
    EXPECT_TRUE(host.TakeDeviceLost());
    EXPECT_FALSE(host.TakeDeviceLost()) << "one loss is handled once";
    // Ready-made pixels go in without a draw, but fail and report like one.
    host.graphicsDevice.InjectFailure(static_cast<HRESULT>(0x887A0005));
    EXPECT_FALSE(host.PaintPixels(surface, raster::Image(8, 8, 0xFF102030u)));
    EXPECT_TRUE(host.TakeDeviceLost());

    host.ReportDrawFailure(static_cast<HRESULT>(0x8899000C));
    EXPECT_TRUE(host.TakeDeviceLost());
    InitializeLog(false);
}

// A second window target shares the compositor and one surface. The test checks that a commit
// presents only the targets whose visuals or surfaces changed.
TEST_F(HostTest, CommitsPresentOnlyWhatChanged) {
    CompTestWindow otherWindow(500, 300, 60, 60);
    auto otherTarget = host.CreateWindowTarget(otherWindow.hwnd);
    ASSERT_TRUE(otherTarget);
    auto otherRoot = host.compositor.CreateContainerVisual();
    otherTarget.Root(otherRoot);

    auto surface = host.CreateDrawingSurface(10, 10);
    auto sprite = SurfaceSprite(surface, {0, 0, 0});
    host.mainRoot.Children().InsertAtTop(sprite);
    otherRoot.Children().InsertAtTop(SurfaceSprite(surface, {5, 5, 0}));
    host.compositor.Commit();
    int mainCount = host.mainTarget.PresentCount();
    int otherCount = otherTarget.PresentCount();

    host.compositor.Commit();
    EXPECT_EQ(host.mainTarget.PresentCount(), mainCount) << "no change presents nothing";
    EXPECT_EQ(otherTarget.PresentCount(), otherCount);

    sprite.Offset({50, 20, 0});
    EXPECT_TRUE(host.compositor.CommitPending()) << "a change schedules a commit";
    host.compositor.Commit();
    EXPECT_EQ(host.mainTarget.PresentCount(), mainCount + 1);
    EXPECT_EQ(otherTarget.PresentCount(), otherCount) << "the other window did not change";
    RECT damage = host.mainTarget.LastDamage();
    // The sprite is 10 wide and moves from x 0 to x 50, so the old and new places together span
    // 0..60. That is well under the window's 120.
    EXPECT_LE(damage.right - damage.left, 62) << "only the old and new places are redrawn";

    // The surface is shown in both windows, so repainting it dirties both targets. Other-window
    // pixel (7, 7) is surface (2, 2) because that sprite sits at offset (5, 5).
    EXPECT_TRUE(host.Paint(surface, [](ID2D1DeviceContext* context) { context->Clear(D2D1::ColorF(1, 0, 0, 1)); }));
    host.compositor.Commit();
    EXPECT_EQ(host.mainTarget.PresentCount(), mainCount + 2) << "a shared surface presents both windows";
    EXPECT_EQ(otherTarget.PresentCount(), otherCount + 1);
    EXPECT_EQ(PixelAt(otherTarget.PresentedPixels(), 7, 7), (Px{0, 0, 255, 255}));
}

// Changing the tree only schedules a commit. Draining the message queue runs it, and exactly one
// present follows.
TEST_F(HostTest, ScheduledCommitRunsFromTheMessageQueue) {
    auto sprite = host.compositor.CreateSpriteVisual();
    sprite.Brush(host.compositor.CreateColorBrush({255, 0, 0, 255}));
    sprite.Size({10, 10});
    host.mainRoot.Children().InsertAtTop(sprite);
    int before = host.mainTarget.PresentCount();
    MSG msg;
    for (int i = 0; i < 20 && host.compositor.CommitPending(); ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    EXPECT_FALSE(host.compositor.CommitPending());
    EXPECT_EQ(host.mainTarget.PresentCount(), before + 1);
}

// A warm-up stopped for the end: nothing of it holds the device any more.
TEST_F(HostTest, AStoppedWarmUpLeavesTheWorkerHoldingNothingOfTheDevice) {
    // AddRef then Release leaves the count as it was. The comma operator yields Release's result,
    // which is the current reference count.
    auto references = [&] { return graphics.d2dDevice->AddRef(), graphics.d2dDevice->Release(); };
    const ULONG before = references();
    host.graphicsDevice.WarmUp(nullptr);
    host.graphicsDevice.StopWarmUp();
    EXPECT_FALSE(host.graphicsDevice.Warming());
    EXPECT_EQ(references(), before);
}

// 0.90 alpha is 229.5 of 255, hence 230 ± 4 at the top row. Alpha must also fall between rows 40
// and 100 and nearly vanish at row 127. A zero width makes the mask painter return false.
TEST_F(HostTest, TexturePaintersFillTheirGradients) {
    auto fade = host.CreateDrawingSurface(16, 128);
    ASSERT_TRUE(host.PaintFadeTexture(fade));
    const raster::Image& pixels = fade.Pixels();
    EXPECT_NEAR(PixelAt(pixels, 8, 0).a, 230, 4) << "0.90 at the top";
    EXPECT_LE(PixelAt(pixels, 8, 127).a, 4) << "fades out at the bottom";
    EXPECT_GT(PixelAt(pixels, 8, 40).a, PixelAt(pixels, 8, 100).a);

    auto rings = host.CreateDrawingSurface(64, 64);
    float size = 64, stroke = 10, radius = 18;
    EXPECT_TRUE(host.PaintRoundedMaskTexture(rings, 64, 64, size, stroke, radius));
    EXPECT_GT(PixelAt(rings.Pixels(), 32, 2).a, 0) << "rings at the edge";
    EXPECT_EQ(PixelAt(rings.Pixels(), 32, 32).a, 0) << "nothing in the middle";
    EXPECT_FALSE(host.PaintRoundedMaskTexture(rings, 0, 64, size, stroke, radius));
}

// Shapes the dock needs before its first frame are built as pixels; they must
// look as the device's own drawing of the same shapes does.
TEST_F(HostTest, ShapesBuiltAsPixelsMatchTheirDrawing) {
    // Paints one surface with Direct2D and builds the other, then compares them pixel by pixel. A
    // pixel fails only if some channel differs by more than 10 and neither image has an edge
    // there. Total alpha must also agree within 2%.
    auto compare = [&](int width, int height, const std::function<void(ID2D1DeviceContext*)>& draw,
                       const std::function<void(const CompositionDrawingSurface&)>& build) {
        auto drawn = host.CreateDrawingSurface(width, height);
        auto built = host.CreateDrawingSurface(width, height);
        ASSERT_TRUE(host.Paint(drawn, draw));
        build(built);
        // Drawings may or may not smooth their edges (some implementations draw
        // them hard), so the two may differ only on an edge of either; the total
        // coverage must still match.
        const raster::Image& d = drawn.Pixels();
        const raster::Image& p = built.Pixels();
        // A pixel is on an edge if any neighbour in its 3x3 block, clamped at the borders, differs
        // from it in alpha by more than 8.
        auto onEdge = [&](const raster::Image& image, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = std::clamp(x + dx, 0, width - 1), ny = std::clamp(y + dy, 0, height - 1);
                    if (std::abs(PixelAt(image, nx, ny).a - PixelAt(image, x, y).a) > 8) return true;
                }
            }
            return false;
        };
        long long drawnSum = 0, builtSum = 0;
        int offEdge = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Px a = PixelAt(d, x, y), b = PixelAt(p, x, y);
                drawnSum += a.a;
                builtSum += b.a;
                const int worst = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                                            std::abs(a.a - b.a)});
                if (worst > 10 && !onEdge(p, x, y) && !onEdge(d, x, y)) ++offEdge;
            }
        }
        EXPECT_EQ(offEdge, 0) << width << "x" << height;
        EXPECT_NEAR(static_cast<double>(builtSum), static_cast<double>(drawnSum), 0.02 * drawnSum);
    };
    // The lens mask: five fading rings.
    const float side = 66, stroke = 15, radius = 21;
    compare(66, 66,
            [&](ID2D1DeviceContext* context) {
                // Five rings with d = 0, 0.25 … 1; each stroke is inset by half its width so it
                // stays inside the square. Ring 0: e 15, m 7.5, r 17.625, alpha 0.24. Ring 4: e
                // 3.3, m 1.65, r ≈ 20.26, alpha ≈ 0.067.
                for (int i = 0; i <= 4; ++i) {
                    const float d = 0.25f * i, e = stroke * (1.0f - 0.78f * d), m = std::max(e / 2.0f, 0.5f);
                    const float r = std::max(radius - 0.45f * m, 2.0f);
                    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
                    context->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 0.24f * (1.0f - 0.72f * d)), &brush);
                    context->DrawRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(m, m, side - m, side - m), r, r),
                                                  brush.Get(), e);
                }
            },
            [&](const CompositionDrawingSurface& surface) {
                EXPECT_TRUE(host.PaintRoundedMaskTexture(surface, side, side, side, stroke, radius));
            });
    // An indicator pill: elliptical corners, a halo under the pill.
    compare(38, 19,
            [&](ID2D1DeviceContext* context) {
                Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
                context->CreateSolidColorBrush(D2D1::ColorF(0.42f, 0.78f, 1.0f, 0.48f), &brush);
                context->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(1, 1, 37, 18), 5.2f, 7.0f), brush.Get());
                brush->SetColor(D2D1::ColorF(1, 1, 1, 0.99f));
                context->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(3, 4, 35, 15), 4.0f, 5.5f), brush.Get());
            },
            [&](const CompositionDrawingSurface& surface) {
                raster::Image pixels(38, 19);
                FillRoundedRect(pixels, {1, 1, 36, 17}, 5.2f, 7.0f, PremultipliedPixel(0.42f, 0.78f, 1.0f, 0.48f));
                FillRoundedRect(pixels, {3, 4, 32, 11}, 4.0f, 5.5f, PremultipliedPixel(1, 1, 1, 0.99f));
                EXPECT_TRUE(host.PaintPixels(surface, pixels));
            });
}

// A thrown HRESULT is logged with its own code, and a std::exception as E_FAIL (0x80004005). An
// empty image given to PaintPixels adds a third logged failure. None of these set the device-loss
// flag.
TEST_F(HostTest, PaintersThatFailOrThrowReturnFalseAndReport) {
    FreshLog log;
    auto surface = host.CreateDrawingSurface(8, 8);
    ASSERT_TRUE(surface);
    EXPECT_FALSE(host.Paint(surface, [](ID2D1DeviceContext*) { ThrowHResult(E_ACCESSDENIED); }));
    EXPECT_NE(ReadLog().find("Surface draw failed: 0x80070005"), std::string::npos) << ReadLog();
    EXPECT_FALSE(host.Paint(surface, [](ID2D1DeviceContext*) { throw std::runtime_error("painter bug"); }));
    EXPECT_NE(ReadLog().find("Surface draw failed: 0x80004005"), std::string::npos) << "E_FAIL: " << ReadLog();
    EXPECT_FALSE(host.TakeDeviceLost()) << "neither is a device loss";

    // No pixels at all.
    EXPECT_FALSE(host.PaintPixels(surface, raster::Image()));
    EXPECT_EQ(Occurrences(ReadLog(), "Surface draw failed: 0x"), 3u) << ReadLog();

    // Every failed draw was closed: the surface paints again.
    EXPECT_TRUE(host.Paint(surface, [](ID2D1DeviceContext* context) { context->Clear(D2D1::ColorF(1, 0, 0, 1)); }));
    EXPECT_EQ(PixelAt(surface.Pixels(), 4, 4), (Px{0, 0, 255, 255}));
}

// Ten thousand surfaces are made and dropped at once; the device's surface list stays at 64 or
// fewer. The surface still held is moved to the new device by SetRenderingDevice and paints there.
TEST_F(HostTest, DroppedSurfacesAreForgotten) {
    auto kept = host.CreateDrawingSurface(4, 4);
    ASSERT_TRUE(host.Paint(kept, [](ID2D1DeviceContext*) {}));
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(host.CreateDrawingSurface(4, 4));
    EXPECT_LE(host.graphicsDevice.Node()->surfaces.size(), 64u);

    // The surface still in use is still known: a new device takes it along.
    ASSERT_GT(host.graphicsDevice.DrawBitmapBytes(), 0u);
    ASSERT_TRUE(graphics.Create());
    host.SetRenderingDevice(graphics);
    EXPECT_EQ(host.graphicsDevice.DrawBitmapBytes(), 0u) << "the old device's bitmaps are dropped";
    EXPECT_TRUE(host.Paint(kept, [](ID2D1DeviceContext* context) { context->Clear(D2D1::ColorF(0, 1, 0, 1)); }));
    EXPECT_EQ(PixelAt(kept.Pixels(), 1, 1), (Px{0, 255, 0, 255}));
}

// Removing WS_EX_LAYERED makes every present fail. Three commits with different opacities each try
// to present, yet the failure is logged only once, together with the system's error code.
TEST_F(HostTest, AWindowThatRefusesPresentsIsLoggedOnce) {
    FreshLog log;
    CompTestWindow refusing(500, 300, 40, 40);
    auto target = host.CreateWindowTarget(refusing.hwnd);
    ASSERT_TRUE(target);
    auto fill = host.compositor.CreateSpriteVisual();
    fill.Brush(host.compositor.CreateColorBrush({255, 0, 255, 0}));
    fill.RelativeSizeAdjustment({1, 1});
    target.Root(fill);
    // Without its layered style the window takes no per-pixel-alpha present.
    LONG_PTR style = GetWindowLongPtrW(refusing.hwnd, GWL_EXSTYLE);
    SetWindowLongPtrW(refusing.hwnd, GWL_EXSTYLE, style & ~WS_EX_LAYERED);
    for (float opacity : {1.0f, 0.5f, 0.25f}) {
        fill.Opacity(opacity);
        host.compositor.Commit();
    }
    EXPECT_EQ(target.PresentCount(), 0);
    std::string text = ReadLog();
    EXPECT_EQ(Occurrences(text, "UpdateLayeredWindowIndirect failed"), 1u) << text;
    EXPECT_NE(text.find("): 87"), std::string::npos) << "with the system's error code: " << text;

    // Once the window takes presents again, the next commit shows the whole frame.
    SetWindowLongPtrW(refusing.hwnd, GWL_EXSTYLE, style);
    host.compositor.Commit();
    EXPECT_EQ(target.PresentCount(), 1);
    EXPECT_NEAR(PixelAt(target.PresentedPixels(), 20, 20).g, 64, 1) << "green at a quarter";
}

// The host backdrop brush makes commits call the backdrop loader. Each fault is raised on two
// commits, with an offset change scheduling each one. Every kind of failure must be logged once,
// and a later commit must still present.
TEST_F(HostTest, AFailingCommitIsLoggedOncePerKindAndLaterCommitsRun) {
    FreshLog log;
    auto glass = host.compositor.CreateSpriteVisual();
    glass.Brush(host.compositor.CreateHostBackdropBrush());
    glass.Size({20, 20});
    host.mainRoot.Children().InsertAtTop(glass);
    RunScheduledCommits(host.compositor);

    auto failWith = [&](std::function<void()> fault) {
        for (int i = 0; i < 2; ++i) {
            // The loader copies the fault into its capture, so it outlives the fault parameter of
            // this call.
            host.compositor.Backdrop().SetLoader([fault](BackdropPicture&) -> bool {
                fault();
                return false;
            });
            glass.Offset({static_cast<float>(i + 1), 0, 0});
            RunScheduledCommits(host.compositor);
        }
    };
    failWith([] { ThrowHResult(E_OUTOFMEMORY); });
    failWith([] { throw std::runtime_error("no wallpaper"); });
    failWith([] { throw 7; });
    std::string text = ReadLog();
    EXPECT_EQ(Occurrences(text, "Compositor::Commit winrt error: 0x8007000E"), 1u) << text;
    EXPECT_EQ(Occurrences(text, "Compositor::Commit std::exception: no wallpaper"), 1u) << text;
    EXPECT_EQ(Occurrences(text, "Compositor::Commit unknown exception"), 1u) << text;

    int before = host.mainTarget.PresentCount();
    host.compositor.Backdrop().SetLoader(nullptr);
    glass.Offset({5, 5, 0});
    RunScheduledCommits(host.compositor);
    EXPECT_EQ(host.mainTarget.PresentCount(), before + 1) << "a failed commit does not stop the next";
}

// The hook records each driver type asked for. Hardware fails with the code commented as
// unsupported, and the WARP request is served by real hardware creation. The order must be
// hardware then WARP, and the log file must not exist at all.
TEST(GraphicsDeviceCreate, FallsBackToWarpQuietly) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InitializeLog(true);
    std::wstring logPath = testing_support::BinDir() + L"\\vantreel.log";
    DeleteFileW(logPath.c_str());
    GraphicsDevice graphics;
    ASSERT_TRUE(CreateGraphicsFactories(graphics));
    auto real = graphics.createD3DDevice;
    std::vector<D3D_DRIVER_TYPE> asked;
    graphics.createD3DDevice = [&](D3D_DRIVER_TYPE type, ID3D11Device** device, ID3D11DeviceContext** context) {
        asked.push_back(type);
        if (type == D3D_DRIVER_TYPE_HARDWARE) return static_cast<HRESULT>(0x887A0004);  // unsupported
        return real(D3D_DRIVER_TYPE_HARDWARE, device, context);
    };
    EXPECT_TRUE(graphics.Create());
    EXPECT_EQ(asked, (std::vector<D3D_DRIVER_TYPE>{D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}));
    EXPECT_TRUE(graphics.d2dDevice);
    EXPECT_FALSE(testing_support::FileExists(logPath)) << "the hardware failure is not logged";

    // When both fail, only WARP's out-of-memory error is logged, not the hardware code, and no
    // device remains.
    graphics.createD3DDevice = [](D3D_DRIVER_TYPE type, ID3D11Device**, ID3D11DeviceContext**) {
        return type == D3D_DRIVER_TYPE_WARP ? E_OUTOFMEMORY : static_cast<HRESULT>(0x887A0004);
    };
    EXPECT_FALSE(graphics.Create());
    EXPECT_FALSE(graphics.device);
    EXPECT_NE(ReadLog().find("D3D11CreateDevice failed: 0x8007000E"), std::string::npos);
    EXPECT_EQ(ReadLog().find("0x887A0004"), std::string::npos);
    InitializeLog(false);
    CoUninitialize();
}

// The device is made on a worker while the starting thread goes on.
TEST(GraphicsDeviceCreate, OnAWorkerWhileTheCallerGoesOn) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    GraphicsDevice graphics;
    ASSERT_TRUE(CreateGraphicsFactories(graphics));
    auto real = graphics.createD3DDevice;
    HANDLE callerWentOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD creator = 0;
    bool released = false;
    // The hook blocks for up to 5 s on an event the test sets only after constructing
    // GraphicsDeviceStart. If the constructor waited for the device, the hook would time out and
    // released would stay false.
    graphics.createD3DDevice = [&](D3D_DRIVER_TYPE type, ID3D11Device** device, ID3D11DeviceContext** context) {
        creator = GetCurrentThreadId();
        released = WaitForSingleObject(callerWentOn, 5000) == WAIT_OBJECT_0;
        return real(type, device, context);
    };
    {
        GraphicsDeviceStart start(graphics);
        SetEvent(callerWentOn);
        EXPECT_TRUE(start.Wait());
        EXPECT_TRUE(start.Wait()) << "a second wait gives the same";
    }
    EXPECT_TRUE(released) << "the caller was not held while the device was made";
    EXPECT_NE(creator, GetCurrentThreadId());
    EXPECT_TRUE(graphics.d2dDevice);
    CloseHandle(callerWentOn);

    graphics.createD3DDevice = [](D3D_DRIVER_TYPE, ID3D11Device**, ID3D11DeviceContext**) { return E_OUTOFMEMORY; };
    GraphicsDeviceStart failing(graphics);
    EXPECT_FALSE(failing.Wait());
    EXPECT_FALSE(graphics.device);
    CoUninitialize();
}

// The wait for the device answers what other threads send meanwhile, and gives
// up a worker that never comes back at its deadline.
TEST(GraphicsDeviceCreate, TheWaitAnswersWhatIsSentAndGivesUpAtItsDeadline) {
    // A message-only window owned by the test thread. SendMessageTimeoutW from another thread
    // returns only if this thread handles sent messages while it waits.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Held by shared_ptr so each copy of the hook keeps the event handle alive as long as the
    // worker runs it.
    auto event = std::make_shared<platform::UniqueHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    GraphicsDevice graphics;
    graphics.createD3DDevice = [event](auto, auto, auto) { return WaitForSingleObject(event->get(), 10000), E_FAIL; };
    GraphicsDeviceStart start(graphics);
    // The hook sets the event, and so returns E_FAIL, only after the sent message was answered.
    // Wait therefore ends as Failed only because it pumped sent messages.
    std::thread sender([&] {
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, nullptr)) SetEvent(event->get());
    });
    EXPECT_EQ(start.Wait(GetTickCount64() + 60000), GraphicsDeviceStart::Outcome::Failed);
    sender.join();
    EXPECT_EQ(WaitForSingleObject(event->get(), 0), WAIT_OBJECT_0) << "the waiting thread answered nothing";
    DestroyWindow(window);
    auto release = std::make_shared<platform::UniqueHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    graphics.createD3DDevice = [release](auto, auto, auto) { return WaitForSingleObject(release->get(), INFINITE), E_FAIL; };
    // The hook blocks indefinitely, so Wait with a 200 ms deadline must return GaveUp. Setting the
    // event afterwards lets the abandoned worker finish.
    GraphicsDeviceStart stalled(graphics);
    EXPECT_EQ(stalled.Wait(GetTickCount64() + 200), GraphicsDeviceStart::Outcome::GaveUp);
    SetEvent(release->get());  // the worker ends on its own, with its own copies
}

#include "apps/CompositionIconHost.h"
#include "apps/IconLoader.h"
#include "apps/IconRendering.h"

// CompositionIconHost paints icon surfaces through the host. The 20-pixel circle at (24, 24)
// covers the centre but not the corner (1, 1), and a null icon surface has no composition surface.
TEST_F(HostTest, IconsAreCompositionSurfacesPaintedByTheHost) {
    CompositionIconHost icons(host);
    IconSurfaceRef surface = icons.CreateDrawingSurface(48, 48);
    ASSERT_TRUE(surface);
    comp::CompositionDrawingSurface drawing = CompositionSurfaceOf(surface);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing.SizeInt().cx, 48);
    icons.DrawSurface(*surface, [](ID2D1DeviceContext* context) {
        Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> white;
        context->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &white);
        context->FillEllipse(D2D1::Ellipse(D2D1::Point2F(24, 24), 20, 20), white.Get());
    });
    EXPECT_EQ(PixelAt(drawing.Pixels(), 24, 24), (Px{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(drawing.Pixels(), 1, 1).a, 0);
    EXPECT_FALSE(CompositionSurfaceOf(nullptr));

    // The loader's built-in glyph lands in a real composition surface.
    IconGraphics graphicsFactories{graphics.dwriteFactory.Get(), graphics.wicFactory.Get()};
    // Forwards every call to the wrapped host but counts DrawSurface calls. A count that stays the
    // same shows a load was served without a drawing pass.
    struct CountingHost : IconSurfaceHost {
        explicit CountingHost(IconSurfaceHost& host) : inner(host) {}
        IconSurfaceRef CreateDrawingSurface(int width, int height) override {
            return inner.CreateDrawingSurface(width, height);
        }
        void DrawSurface(IconSurface& surface, const std::function<void(ID2D1DeviceContext*)>& paint) override {
            ++drawn;
            inner.DrawSurface(surface, paint);
        }
        bool PutPixels(IconSurface& surface, const IconBitmap& pixels) override {
            return inner.PutPixels(surface, pixels);
        }
        bool ReadPixels(const IconSurface& surface, IconBitmap& pixels) override {
            return inner.ReadPixels(surface, pixels);
        }
        IconSurfaceHost& inner;
        int drawn = 0;
    } counting(icons);
    const std::wstring glyphFile = IconLoader::BuiltinGlyphCacheFile(BuiltinIconLaunchpad, 64, true, 0);
    const std::wstring largerFile = IconLoader::BuiltinGlyphCacheFile(BuiltinIconLaunchpad, 72, true, 0);
    // Both cache files are deleted first so the first 64 load must draw and the 72 load cannot
    // come from disk.
    DeleteFileW(glyphFile.c_str());
    DeleteFileW(largerFile.c_str());
    IconLoader loader;
    loader.graphics = &graphicsFactories;
    loader.host = &counting;
    comp::CompositionDrawingSurface launchpad = CompositionSurfaceOf(loader.GetLaunchpadSurface(64, true));
    ASSERT_TRUE(launchpad);
    EXPECT_EQ(PixelAt(launchpad.Pixels(), 32, 32).a, 255) << "the tile plate's centre is opaque";
    EXPECT_EQ(PixelAt(launchpad.Pixels(), 0, 0).a, 0) << "its corners are round";
    EXPECT_EQ(counting.drawn, 1);
    EXPECT_TRUE(testing_support::FileExists(glyphFile)) << "the first drawing is kept on disk";

    // Another start (a loader with nothing in memory) takes the tile from the
    // disk cache as pixels, without a drawing pass; another size is drawn.
    IconLoader later;
    later.graphics = &graphicsFactories;
    later.host = &counting;
    comp::CompositionDrawingSurface cached = CompositionSurfaceOf(later.GetLaunchpadSurface(64, true));
    ASSERT_TRUE(cached);
    EXPECT_EQ(counting.drawn, 1);
    ASSERT_EQ(cached.Pixels().Width(), 64);
    // The tile read from disk must equal the drawn tile in all 64 × 64 packed pixels.
    EXPECT_TRUE(std::equal(cached.Pixels().Data(), cached.Pixels().Data() + 64 * 64, launchpad.Pixels().Data()));
    EXPECT_TRUE(CompositionSurfaceOf(later.GetLaunchpadSurface(72, true)));
    EXPECT_EQ(counting.drawn, 2);
    DeleteFileW(glyphFile.c_str());
    DeleteFileW(largerFile.c_str());

    // Extracted icons without a count are put together on the plate the
    // placeholder drew once, and look as a drawn one does but at its edges.
    IconBitmap red;
    red.width = red.height = 32;
    // 32 × 32 pixels of four bytes each, 4096 bytes in all.
    for (int i = 0; i < 32 * 32; ++i) red.pixels.insert(red.pixels.end(), {0, 0, 255, 255});
    const int drawnBefore = counting.drawn;
    // Called twice on purpose: the count is taken before both calls and must rise by one, the
    // plate drawn once.
    later.SurfaceFromBitmap(red, 48, true, 0);
    comp::CompositionDrawingSurface composed = CompositionSurfaceOf(later.SurfaceFromBitmap(red, 48, true, 0));
    ASSERT_TRUE(composed);
    EXPECT_EQ(counting.drawn, drawnBefore + 1) << "the plate only";
    comp::CompositionDrawingSurface painted = host.CreateDrawingSurface(48, 48);
    ASSERT_TRUE(host.Paint(painted, [&](ID2D1DeviceContext* c) { PaintIconPixels(c, nullptr, red, true, 48, 0); }));
    int differing = 0;
    for (int i = 0; i < 48 * 48; ++i) {
        const uint32_t a = composed.Pixels().Data()[i], b = painted.Pixels().Data()[i];
        // Compares the four 8-bit channels of each packed pixel. A pixel counts once if any
        // channel differs by more than 8, and fewer than 128 (4 × 32) may differ.
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 8) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_LT(differing, 4 * 32) << "only the icon's edge pixels";
}

// Text painted once and copied from then on equals the same text painted
// fresh; the kept pieces stay within their budget, the least used going first.
TEST_F(HostTest, KeptTextEqualsTextPaintedFreshAndStaysWithinItsBudget) {
    Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
    ASSERT_TRUE(SUCCEEDED(graphics.dwriteFactory->CreateTextFormat(L"Microsoft YaHei UI", nullptr,
                                                                   DWRITE_FONT_WEIGHT_SEMI_BOLD,
                                                                   DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                                                   13.0f, L"zh-CN", &format)));
    int paints = 0;
    auto paintClock = [&](ID2D1DeviceContext* context) {
        ++paints;
        Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
        context->CreateSolidColorBrush(D2D1::ColorF(0.95f, 0.95f, 0.95f, 0.9f), &brush);
        const wchar_t text[] = L"12月9日 周三  21:05";
        context->DrawText(text, static_cast<UINT32>(wcslen(text)), format.Get(), D2D1::RectF(2, 0, 160, 32),
                          brush.Get());
    };
    // Get paints a key once and returns the same kept image on later asks. Forty 512x256 pieces,
    // 512 KiB each, push past kMostBytes, so the least recently used clock is evicted and painted
    // again when asked.
    PaintedPixelCache& cache = host.paintedPixels;
    const raster::Image* kept = cache.Get(host, L"clock", 160, 32, paintClock);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(cache.Get(host, L"clock", 160, 32, paintClock), kept);
    EXPECT_EQ(paints, 1) << "the second ask copies";

    comp::CompositionDrawingSurface fresh = host.CreateDrawingSurface(160, 32);
    ASSERT_TRUE(host.Paint(fresh, paintClock));
    ASSERT_TRUE(std::equal(kept->Data(), kept->Data() + 160 * 32, fresh.Pixels().Data()));
    EXPECT_TRUE(std::any_of(kept->Data(), kept->Data() + 160 * 32, [](uint32_t p) { return (p >> 24) > 128; }));

    for (int i = 0; i < 40; ++i) cache.Get(host, L"piece " + std::to_wstring(i), 512, 256, paintClock);
    EXPECT_LE(cache.Bytes(), PaintedPixelCache::kMostBytes);
    EXPECT_NE(cache.Get(host, L"piece 39", 512, 256, nullptr), nullptr) << "the newest stays";
    const int before = paints;
    cache.Get(host, L"clock", 160, 32, paintClock);
    EXPECT_EQ(paints, before + 1) << "the least used went";
    // Once held, the clock survives the next forty pieces while the rest are still evicted to stay
    // in budget. ReleaseUnheld then leaves only its 160 × 32 × 4 = 20,480 bytes.
    cache.Hold(L"bar", {L"clock"});
    for (int i = 40; i < 80; ++i) cache.Get(host, L"piece " + std::to_wstring(i), 512, 256, paintClock);
    EXPECT_LE(cache.Bytes(), PaintedPixelCache::kMostBytes) << "a held piece does not stop the eviction";
    cache.ReleaseUnheld();
    EXPECT_EQ(cache.Bytes(), 160u * 32 * 4) << "only the held piece is left";
}

// A piece asked for after a far larger one is painted on a surface of its own
// size, not cleared, drawn and read back across the larger one's.
TEST_F(HostTest, APieceAfterALargerOneIsPaintedAtItsOwnSize) {
    // Beyond the cache's own bytes, painting a 404x40 piece after a 1920x600 one may hold at most
    // 64,640 more bytes. A scratch surface reused at the larger size would hold 4,608,000.
    const long long start = raster::PixelBytesHeld();
    const auto none = [](ID2D1DeviceContext*) {};
    ASSERT_NE(host.paintedPixels.Get(host, L"empty state", 1920, 600, none), nullptr);
    ASSERT_NE(host.paintedPixels.Get(host, L"field", 404, 40, none), nullptr);
    EXPECT_LE(raster::PixelBytesHeld() - start - static_cast<long long>(host.paintedPixels.Bytes()), 404 * 40 * 4);
}

// Text rasterized on the processor covers the pixels Direct2D covers with the
// same layout, at the same place and scale, ellipsis included.
TEST_F(HostTest, TextRasterizedOnTheProcessorLandsWhereDirect2DDrawsIt) {
    Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
    ASSERT_TRUE(SUCCEEDED(graphics.dwriteFactory->CreateTextFormat(
        L"Microsoft YaHei UI", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
        13.5f, L"zh-CN", &format)));
    // The 150-pixel layout width cuts the text, and character trimming ends it with an ellipsis.
    // Grayscale antialiasing makes Direct2D write plain coverage comparable with the processor's.
    Microsoft::WRL::ComPtr<IDWriteInlineObject> ellipsis;
    graphics.dwriteFactory->CreateEllipsisTrimmingSign(format.Get(), &ellipsis);
    const DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
    format->SetTrimming(&trimming, ellipsis.Get());
    const std::wstring text = L"微信 Visual Studio Code Insiders";
    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    ASSERT_TRUE(SUCCEEDED(graphics.dwriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()),
                                                                   format.Get(), 150.0f, 24.0f, &layout)));
    for (const float scale : {1.0f, 1.5f}) {
        comp::CompositionDrawingSurface drawn = host.CreateDrawingSurface(260, 48);
        ASSERT_TRUE(host.Paint(drawn, [&](ID2D1DeviceContext* context) {
            Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> white;
            context->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &white);
            context->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
            // Scale is applied before the translation, so the (5.25, 3) offset is not scaled;
            // TextLayoutCoverage gets the same offset and scale.
            context->SetTransform(D2D1::Matrix3x2F::Scale(scale, scale) * D2D1::Matrix3x2F::Translation(5.25f, 3));
            context->DrawTextLayout({0, 0}, layout.Get(), white.Get());
        }));
        raster::Image ours(260, 48);
        FillCoverage(ours.View(), TextLayoutCoverage(graphics.dwriteFactory.Get(), layout.Get(), 5.25f, 3, scale),
                     0xFFFFFFFFu);
        // Returns the box of pixels with alpha ≥ 64 and adds every pixel's alpha to *alpha. The
        // box edges must match within one pixel and total alpha within 25%.
        const auto ink = [](const raster::Image& image, long long* alpha) {
            raster::Rect box{image.Width(), image.Height(), 0, 0};
            int right = 0, bottom = 0;
            for (int y = 0; y < image.Height(); ++y) {
                for (int x = 0; x < image.Width(); ++x) {
                    const uint32_t a = image.Data()[y * image.Width() + x] >> 24;
                    *alpha += a;
                    if (a < 64) continue;
                    box.x = std::min(box.x, x), box.y = std::min(box.y, y);
                    right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
                }
            }
            return raster::Rect{box.x, box.y, right - box.x, bottom - box.y};
        };
        long long theirAlpha = 0, ourAlpha = 0;
        const raster::Rect theirs = ink(drawn.Pixels(), &theirAlpha), mine = ink(ours, &ourAlpha);
        EXPECT_GT(mine.width, 100 * scale) << "the ellipsis ends the cut text";
        EXPECT_NEAR(mine.x, theirs.x, 1) << scale;
        EXPECT_NEAR(mine.y, theirs.y, 1) << scale;
        EXPECT_NEAR(mine.Right(), theirs.Right(), 1) << scale;
        EXPECT_NEAR(mine.Bottom(), theirs.Bottom(), 1) << scale;
        EXPECT_NEAR(static_cast<double>(ourAlpha), static_cast<double>(theirAlpha), 0.25 * theirAlpha) << scale;
    }
}

// The index bar's letters grow by fractions of a pixel every frame while a
// pointer sweeps over it; the glyphs of the labels drawn before stay kept.
TEST_F(HostTest, LabelGlyphsOutlastThreeHundredFramesOfGrowingLetters) {
    // Builds a layout and its processor coverage, which must not be empty; each call rasterizes
    // any glyph at a position or scale not seen before.
    auto draw = [&, factory = graphics.dwriteFactory.Get()](DWRITE_FONT_WEIGHT weight, float size, const std::wstring& text, float x, float y, float scale) {
        Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
        Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
        factory->CreateTextFormat(L"Microsoft YaHei UI", nullptr, weight, DWRITE_FONT_STYLE_NORMAL,
                                  DWRITE_FONT_STRETCH_NORMAL, size, L"zh-CN", &format);
        factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format.Get(), 120, 28, &layout);
        ASSERT_FALSE(TextLayoutCoverage(factory, layout.Get(), x, y, scale).Bounds().IsEmpty());
    };
    auto labels = [&] {
        for (int i = 0; i < 24; ++i) draw(DWRITE_FONT_WEIGHT_MEDIUM, 12, L"应用 " + std::to_wstring(i) + L" Studio", 3, 2, 1.5f);
    };
    labels();
    // Frame f = step / 27 puts the pointer at f × 27/300. Letter i's distance from it sets k = 1 +
    // 0.78 / (1 + from²/4), from 1.78 at the pointer down toward 1. The scale 11k/18 runs from
    // about 0.61 to 1.09. At step 0, letter 0 has k 1.78 and shrink ≈ 1.088.
    for (int step = 0; step < 300 * 27; ++step) {  // 300 frames of 27 letters; the pointer sweeps the bar once
        const int i = step % 27;
        const float from = i - static_cast<float>(step / 27) * 27.0f / 300.0f;
        const float k = 1.0f + 0.78f / (1.0f + from * from / 4.0f), shrink = 11.0f * k / 18.0f;
        draw(DWRITE_FONT_WEIGHT_BOLD, 18, std::wstring(1, static_cast<wchar_t>(L'A' + i)),
             40.0f + 24.0f * i - 16.0f * shrink, 41.0f - 10.5f * (k - 1.0f) - 14.0f * shrink, shrink);
    }
    // Redrawing the 24 labels after the 8,100 letter draws must rasterize no new glyphs.
    const size_t afterFrames = TextGlyphsRasterized();
    labels();
    EXPECT_EQ(TextGlyphsRasterized(), afterFrames) << "the labels' glyphs were dropped";
}

// The twenty 64x64 surfaces share one draw target and one readable bitmap, 2 × 16,384 bytes, and
// no surface keeps a target between draws. The readback texture is reused by later draws.
TEST_F(HostTest, SurfacesShareTheirDrawingBitmapsAndKeepTheirOwnPixels) {
    std::vector<comp::CompositionDrawingSurface> surfaces;
    for (int i = 0; i < 20; ++i) {
        surfaces.push_back(host.CreateDrawingSurface(64, 64));
        ASSERT_TRUE(host.Paint(surfaces.back(), [&](ID2D1DeviceContext* c) { c->Clear({0, 1, i / 20.0f, 1}); }));
        EXPECT_FALSE(surfaces.back().Node()->target) << "no surface holds a bitmap between its draws";
    }
    EXPECT_EQ(host.graphicsDevice.DrawBitmapBytes(), 64u * 64 * 4 * 2) << "one target and one readable for all";
    const Microsoft::WRL::ComPtr<ID3D11Texture2D> readable = host.graphicsDevice.Node()->drawBitmaps.ReadBack();
    ASSERT_TRUE(host.Paint(surfaces[3], [](ID2D1DeviceContext* c) { c->Clear({1, 0, 1, 1}); }));
    EXPECT_EQ(host.graphicsDevice.Node()->drawBitmaps.ReadBack().Get(), readable.Get()) << "the next read reuses it";
    // A draw adding to the first surface starts from its own pixels, not from the last one drawn.
    Microsoft::WRL::ComPtr<ID2D1DeviceContext> context;
    POINT offset = {};
    const RECT corner = {0, 0, 8, 8};
    // The draw covers only the 8x8 corner. The rest of surface 0 keeps its own green, not the
    // colour last drawn on the shared bitmap.
    ASSERT_HRESULT_SUCCEEDED(surfaces.front().BeginDraw(&corner, &context, &offset));
    context->Clear({0, 0, 1, 1});
    ASSERT_HRESULT_SUCCEEDED(surfaces.front().EndDraw());
    EXPECT_EQ(PixelAt(surfaces.front().Pixels(), 2, 2), (Px{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(surfaces.front().Pixels(), 40, 40), (Px{0, 255, 0, 255}));
    // Past the budget only the latest is kept; the trim lets go of all.
    auto large = host.CreateDrawingSurface(2048, 2048);
    ASSERT_TRUE(host.Paint(large, [](ID2D1DeviceContext* c) { c->Clear({1, 0, 0, 1}); }));
    EXPECT_EQ(host.graphicsDevice.DrawBitmapBytes(), 2048u * 2048 * 4 * 2);
    ASSERT_TRUE(host.Paint(surfaces[1], [](ID2D1DeviceContext* c) { c->Clear({1, 1, 0, 1}); }));
    EXPECT_EQ(PixelAt(surfaces[1].Pixels(), 63, 63), (Px{0, 255, 255, 255}));
    EXPECT_GE(host.graphicsDevice.DrawBitmapBytes(), 2048u * 2048 * 4) << "the large one's staging copy served it";
    EXPECT_LT(host.graphicsDevice.DrawBitmapBytes(), 2048u * 2048 * 4 + (1u << 20)) << "and no other";
    host.graphicsDevice.ReleaseDrawBitmaps();
    EXPECT_EQ(host.graphicsDevice.DrawBitmapBytes(), 0u);
    EXPECT_TRUE(host.Paint(surfaces.back(), [](ID2D1DeviceContext* c) { c->Clear({1, 0, 0, 1}); }));
    EXPECT_EQ(PixelAt(surfaces.back().Pixels(), 9, 9), (Px{0, 0, 255, 255}));
}
