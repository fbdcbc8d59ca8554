#pragma once
// The Direct2D bitmaps that drawing surfaces draw into and the one staging
// copy they are all read back through. A surface's pixels live in its own
// store; these are only the means of drawing, and under Wine each costs the
// driver several copies of its pixels, of which it gives back less than half
// when one goes. So a surface borrows a target for one draw and hands it back;
// every surface of a size shares the targets of that size, and only the one
// handed back last, and others up to kKeptBytes, are kept, those used longest
// ago going first. Every read-back goes through the one staging copy, grown
// to cover the targets read since the pool was last emptied (or made anew for
// a target whose shape would make it much larger than either).

#include <d2d1_1.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace comp::detail {

struct DrawBitmaps {
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> target;
    // Whose pixels, at which version, the target holds: a draw of that
    // surface at that version adds to them without uploading them first.
    const void* holder = nullptr;
    uint64_t holderVersion = 0;
    uint64_t lastUse = 0;

    D2D1_SIZE_U Size() const { return target ? target->GetPixelSize() : D2D1_SIZE_U{0, 0}; }
    size_t Bytes() const;
};

class DrawBitmapPool {
public:
    // Enough for the largest surfaces that redraw while they are on screen
    // (the launcher's chrome, a card list) beside the small ones.
    static constexpr size_t kKeptBytes = 24u << 20;

    // A pair of that size, preferring the one that holds `holder` at
    // `version`; an empty one when none of that size is kept.
    DrawBitmaps Take(D2D1_SIZE_U size, const void* holder, uint64_t version);
    // Back after a draw: kept as the latest, and the oldest others go while
    // the kept ones are over kKeptBytes.
    void Give(DrawBitmaps bitmaps);
    // Lets every kept bitmap and the staging copy go (a resting program, a lost device).
    void Clear() {
        kept_.clear();
        readBack_.Reset();
    }
    // The staging copy for comp::CopyTargetPixels; empty until the first read-back.
    Microsoft::WRL::ComPtr<ID3D11Texture2D>& ReadBack() { return readBack_; }

    size_t Bytes() const;
    size_t Count() const { return kept_.size(); }

private:
    std::vector<DrawBitmaps> kept_;
    Microsoft::WRL::ComPtr<ID3D11Texture2D> readBack_;
    uint64_t clock_ = 0;
};

}  // namespace comp::detail
