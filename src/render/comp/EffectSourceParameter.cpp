/*
 * Makes effect sources that carry only a name, and reads that name back. Each object answers both
 * to IGraphicsEffectSource and to a private interface. TryGetSourceParameterName queries for that
 * private interface, so it only recognises sources created here.
 */
#include "render/comp/EffectSourceParameter.h"

#include "platform/InspectableObject.h"

namespace comp::detail {

// Private interface through which the effect factory reads the parameter's name.
MIDL_INTERFACE("6f0f2d1e-4b8a-4c59-9a53-0d7c1e7b4a21")
IEffectSourceParameterName : public IUnknown { virtual const std::wstring& Name() const = 0; };

}  // namespace comp::detail

// Gives the private interface the same IID for __uuidof as the MIDL_INTERFACE attribute above.
__CRT_UUID_DECL(comp::detail::IEffectSourceParameterName, 0x6f0f2d1e, 0x4b8a, 0x4c59, 0x9a, 0x53, 0x0d, 0x7c, 0x1e,
                0x7b, 0x4a, 0x21)

namespace comp {
namespace {

using detail::IEffectSourceParameterName;

class SourceParameter final
    : public platform::InspectableObject<SourceParameter, IGraphicsEffectSource, IEffectSourceParameterName> {
public:
    explicit SourceParameter(std::wstring name) : name_(std::move(name)) {}

    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override {
        return platform::ClassName(L"Windows.UI.Composition.CompositionEffectSourceParameter", name);
    }
    const std::wstring& Name() const override { return name_; }

private:
    std::wstring name_;
};

}  // namespace

Microsoft::WRL::ComPtr<IGraphicsEffectSource> CompositionEffectSourceParameter(const std::wstring& name) {
    Microsoft::WRL::ComPtr<IGraphicsEffectSource> result;
    // Attach adopts the raw pointer without an added AddRef.
    result.Attach(static_cast<IGraphicsEffectSource*>(new SourceParameter(name)));
    return result;
}

// Returns false for null or for sources of other kinds, and then leaves name untouched.
bool TryGetSourceParameterName(IGraphicsEffectSource* source, std::wstring& name) {
    if (!source) return false;
    Microsoft::WRL::ComPtr<IEffectSourceParameterName> named;
    if (FAILED(source->QueryInterface(__uuidof(IEffectSourceParameterName), &named))) return false;
    name = named->Name();
    return true;
}

}  // namespace comp
