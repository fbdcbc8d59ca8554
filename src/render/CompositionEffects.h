/*
 * Declares three effect descriptions that the compositor reads as Direct2D effects. A CRTP base
 * answers the effect-graph interfaces from constants each final class states (name, effect id,
 * property count) and from one optional input source. Each final class adds a static Make factory
 * and its own GetProperty. Make takes the input source, and AsEffectSource turns a made effect
 * into the input of the next one, so a chain is built from its innermost effect outwards. The base
 * also keeps two floats given at construction for the derived classes to use.
 */
#pragma once
// Descriptions of the three Direct2D effects the glass chains together:
// saturation, Gaussian blur and a 2D affine transform (a pure translation).
// They hold no Direct2D objects; the compositor reads them through
// IGraphicsEffectD2D1Interop and builds the effect itself.

#include <wrl/client.h>

#include <string>

#include "platform/GraphicsEffects.h"
#include "platform/InspectableObject.h"

// Derived must supply kName, kEffectId and kPropertyCount as statics. The base reads them, so each
// effect class states only its constants and its properties.
template <class Derived>
class D2DEffectBase
    : public platform::InspectableObject<Derived, IGraphicsEffect, IGraphicsEffectSource, IGraphicsEffectD2D1Interop> {
public:
    // IInspectable
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override {
        // Always returns E_NOTIMPL with the out-name set to null, so a caller never holds an
        // uninitialized handle.
        if (!name) return E_POINTER;
        *name = nullptr;
        return E_NOTIMPL;
    }
    // IGraphicsEffect
    HRESULT STDMETHODCALLTYPE get_Name(HSTRING* name) override {
        if (!name) return E_POINTER;
        // Hands out a new HSTRING copy of the stored name, which the caller owns.
        return WindowsCreateString(name_.c_str(), static_cast<UINT32>(name_.size()), name);
    }
    HRESULT STDMETHODCALLTYPE put_Name(HSTRING name) override {
        UINT32 length = 0;
        // The length comes from the HSTRING rather than from a terminator. A null buffer is stored
        // as an empty name.
        const wchar_t* text = WindowsGetStringRawBuffer(name, &length);
        name_.assign(text ? text : L"", text ? length : 0);
        return S_OK;
    }
    // IGraphicsEffectD2D1Interop
    HRESULT STDMETHODCALLTYPE GetEffectId(GUID* id) override {
        if (!id) return E_POINTER;
        *id = Derived::kEffectId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNamedPropertyMapping(LPCWSTR, UINT*,
                                                      platform::GRAPHICS_EFFECT_PROPERTY_MAPPING*) override {
        return E_INVALIDARG;  // properties are addressed by index only
    }
    HRESULT STDMETHODCALLTYPE GetPropertyCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = Derived::kPropertyCount;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(UINT index, IGraphicsEffectSource** source) override {
        if (!source) return E_POINTER;
        *source = nullptr;
        // Only index 0 exists, and only when a source was given. Anything else leaves *source null
        // and fails.
        if (index != 0 || !source_) return E_INVALIDARG;
        // CopyTo adds a reference for the caller.
        return source_.CopyTo(source);
    }
    HRESULT STDMETHODCALLTYPE GetSourceCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = source_ ? 1 : 0;
        return S_OK;
    }

protected:
    // Protected, so only members of the final classes, such as Make, can build one. The name
    // starts as Derived::kName.
    D2DEffectBase(Microsoft::WRL::ComPtr<IGraphicsEffectSource> source, float value, float value2)
        : name_(Derived::kName), source_(std::move(source)), value_(value), value2_(value2) {}

    std::wstring name_;
    // The single input. When it is null, GetSource fails and GetSourceCount reports 0.
    Microsoft::WRL::ComPtr<IGraphicsEffectSource> source_;
    // value_ and value2_ are fixed at construction for the derived GetProperty; the base itself
    // never reads them.
    float value_;
    float value2_;
};

// One property over a single input; Make takes the saturation factor.
class SaturationEffect final : public D2DEffectBase<SaturationEffect> {
public:
    // Initial name; get_Name returns it until put_Name replaces it.
    static constexpr const wchar_t* kName = L"Saturation";
    static constexpr GUID kEffectId = platform::kClsidD2D1Saturation;
    static constexpr UINT kPropertyCount = 1;
    static Microsoft::WRL::ComPtr<IGraphicsEffect> Make(Microsoft::WRL::ComPtr<IGraphicsEffectSource> source,
                                                        float saturation);
    HRESULT STDMETHODCALLTYPE GetProperty(UINT index, IPropertyValue** value) override;

private:
    using D2DEffectBase::D2DEffectBase;
};

// Three properties; Make takes the blur's standard deviation.
class GaussianBlurEffect final : public D2DEffectBase<GaussianBlurEffect> {
public:
    static constexpr const wchar_t* kName = L"Blur";
    static constexpr GUID kEffectId = platform::kClsidD2D1GaussianBlur;
    static constexpr UINT kPropertyCount = 3;
    static Microsoft::WRL::ComPtr<IGraphicsEffect> Make(Microsoft::WRL::ComPtr<IGraphicsEffectSource> source,
                                                        float standardDeviation);
    HRESULT STDMETHODCALLTYPE GetProperty(UINT index, IPropertyValue** value) override;

private:
    using D2DEffectBase::D2DEffectBase;
};

// Four properties; Make takes the translation as dx and dy.
class Transform2DEffect final : public D2DEffectBase<Transform2DEffect> {
public:
    static constexpr const wchar_t* kName = L"Transform2D";
    static constexpr GUID kEffectId = platform::kClsidD2D12DAffineTransform;
    static constexpr UINT kPropertyCount = 4;
    static Microsoft::WRL::ComPtr<IGraphicsEffect> Make(Microsoft::WRL::ComPtr<IGraphicsEffectSource> source, float dx,
                                                        float dy);
    HRESULT STDMETHODCALLTYPE GetProperty(UINT index, IPropertyValue** value) override;

private:
    using D2DEffectBase::D2DEffectBase;
};

// The effect as the source of the next one in a chain.
Microsoft::WRL::ComPtr<IGraphicsEffectSource> AsEffectSource(const Microsoft::WRL::ComPtr<IGraphicsEffect>& effect);
