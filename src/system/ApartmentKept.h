#pragma once
// COM objects that answer live but cost much to make (each reads its whole
// subsystem afresh), kept for the process by the multithreaded apartment,
// which is kept alive for them. The bar's status worker asks every three
// seconds from that apartment; a caller in another apartment makes its own.

#include <objbase.h>
#include <wrl/client.h>

#include <mutex>

namespace vantreel {

inline bool InMultithreadedApartment() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && type == APTTYPE_MTA;
}

// The object `Make` made, once for the process when called from the
// multithreaded apartment; null when it cannot be made (tried again next time).
template <typename Interface, Microsoft::WRL::ComPtr<Interface> (*Make)()>
Microsoft::WRL::ComPtr<Interface> KeptByMultithreadedApartment() {
    if (!InMultithreadedApartment()) return Make();
    // Never destroyed: a worker may still ask while the process exits.
    static auto* mutex = new std::mutex;
    static Interface* kept = nullptr;
    std::lock_guard<std::mutex> lock(*mutex);
    if (!kept) {
        CO_MTA_USAGE_COOKIE cookie{};
        if (FAILED(CoIncrementMTAUsage(&cookie))) return Make();
        kept = Make().Detach();
        if (!kept) {
            CoDecrementMTAUsage(cookie);
            return nullptr;
        }
    }
    return kept;
}

}  // namespace vantreel
