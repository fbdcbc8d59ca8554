#pragma once
// The IUnknown and IInspectable halves that our own Windows Runtime objects
// share: one atomic reference count that starts at 1 (the maker attaches it),
// deletion as the derived class at the last release, and a QueryInterface
// that answers IUnknown and IInspectable with the first interface listed and
// each listed interface with itself. The derived class names its runtime
// class (GetRuntimeClassName) and implements the interfaces' own methods.

#include <atomic>
#include <type_traits>

#include "platform/InspectableHelpers.h"

namespace platform {

template <class Derived, class First, class... Rest>
class InspectableObject : public First, public Rest... {
    static_assert(std::is_base_of_v<IInspectable, First>, "the first interface answers for IInspectable");

public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IInspectable) || iid == __uuidof(First)) {
            *out = static_cast<First*>(this);
        } else {
            (void)((iid == __uuidof(Rest) && (*out = static_cast<Rest*>(this))) || ...);
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) override { return NoIids(count, iids); }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override { return BaseTrustLevel(level); }

protected:
    InspectableObject() = default;
    ~InspectableObject() = default;

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace platform
