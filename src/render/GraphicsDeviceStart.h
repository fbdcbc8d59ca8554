#pragma once
// Creating the graphics device takes a quarter of a second, most of it in the
// system: it runs on a worker while the starting thread goes on with work that
// needs no device (factories, windows, caches, the backdrop). The worker makes
// the Direct3D device only, into its own references; Wait hands it to the
// GraphicsDevice and adds the Direct2D device, from the factory the starting
// thread has made by then.
//
// The worker is detached and hands its result over through its own promise:
// the thread is never joined. Joining it under load failed now and then
// (std::system_error out of the join), which ended the start, and a second
// join in the destructor then ended the process. It holds copies of all it
// uses, so a start that gave up on it may end while it still runs.

#include <windows.h>

#include <functional>
#include <future>

#include "platform/UniqueHandle.h"
#include "render/GraphicsDevice.h"

class GraphicsDeviceStart {
public:
    // Starts the Direct3D half of GraphicsDevice::Create on a worker; where no
    // thread can start, Wait creates the device itself.
    explicit GraphicsDeviceStart(GraphicsDevice& graphics);
    GraphicsDeviceStart(const GraphicsDeviceStart&) = delete;
    GraphicsDeviceStart& operator=(const GraphicsDeviceStart&) = delete;

    enum class Outcome { Created, Failed, GaveUp };
    // Waits for the worker until `deadline` (a GetTickCount64 value) at most.
    // The thread goes on answering what other threads send it (a system or
    // driver thread may wait on it), and `onMessages` runs whenever messages
    // arrived, to take those posted that it cares for. After Created or
    // Failed, later calls give the same; after GaveUp the device is untouched.
    Outcome Wait(ULONGLONG deadline, const std::function<void()>& onMessages = {});
    // Waits as long as the worker takes; true when the device was made.
    bool Wait();

private:
    struct Made {
        Microsoft::WRL::ComPtr<ID3D11Device> device;
        Microsoft::WRL::ComPtr<ID3D11DeviceContext> context;
        bool created = false;
    };
    bool Finish(Made made);

    GraphicsDevice& graphics_;
    std::future<Made> worker_;
    platform::UniqueHandle workerDone_;
    Outcome outcome_ = Outcome::GaveUp;
    bool finished_ = false;
};
