/*
 * Supplies drawing surfaces for icons from two tiers. One is a surface LRU (surfaceLru with
 * surfaceIndex, bounded by kSurfaceCacheLimit) that takes no lock. The other is a pixel store
 * (pixels, folderTiles) that workers fill under pixelMutex. Lookups try the surface cache, then
 * built-in glyphs in mac style, then the pixel store, then the disk cache file, and only
 * GetIconSurfaceSync extracts on the spot. Asynchronous requests join a queue under queueMutex,
 * with pendingKeys dropping duplicates, and workers start on demand. Keys combine a normalised id
 * or path with the clamped size, a style suffix and, for counts above one, a "#f" count.
 */
#include "apps/IconLoader.h"

#include "apps/IconDiskCache.h"
#include "apps/IconExtraction.h"
#include "apps/IconRendering.h"
#include "config/PathText.h"

#include <shellapi.h>

namespace {

// The suffix keeps the two styles' entries apart.
std::wstring StyleSuffix(bool macStyle) { return macStyle ? L"#mac" : L"#win"; }

// With a size ClampIconSize leaves as is, (L"::settings@", 48, true) gives "::settings@48#mac".
std::wstring SpecialKey(const wchar_t* prefix, int size, bool macStyle) {
    return prefix + std::to_wstring(ClampIconSize(size)) + StyleSuffix(macStyle);
}

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // Returns empty when the path does not fit in MAX_PATH.
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring BuiltinGlyphKey(BuiltinIconKind kind, int size, bool macStyle, int count) {
    std::wstring key = L"glyph:" + std::to_wstring(static_cast<int>(kind)) + L"@" +
                       std::to_wstring(ClampIconSize(size)) + StyleSuffix(macStyle);
    // Kind 3 at size 48, mac style, count 4 gives "glyph:3@48#mac#f4"; counts 0 and 1 share the
    // key without a suffix.
    if (count > 1) key += L"#f" + std::to_wstring(count);
    return key;
}

}  // namespace

IconLoader::IconLoader() = default;

std::wstring IconLoader::BuiltinGlyphCacheFile(BuiltinIconKind kind, int size, bool macStyle, int count) {
    return CacheFilePath(BuiltinGlyphKey(kind, size, macStyle, count), ProgramPath());
}

// Tries the surface cache, then the cache file when its pixels are exactly size by size, and
// otherwise renders the glyph. The rendered pixels are written to the file only when something is
// visible.
IconSurfaceRef IconLoader::BuiltinGlyphTile(int size, BuiltinIconKind kind, int count, bool macStyle) {
    if (!host) return nullptr;
    // One surface serves every tile of the drawing: a page of folders reads
    // its file once, not once a tile.
    const std::wstring shared = BuiltinGlyphKey(kind, size, macStyle, count);
    if (IconSurfaceRef hit = FindSurface(shared)) return hit;
    // The file's name stamps the program's file time, a few round trips to
    // the file system each time it is worked out: once is enough.
    const std::wstring file = BuiltinGlyphCacheFile(kind, size, macStyle, count);
    IconBitmap bitmap;
    // Listed as recent, the file is read ahead at the next start.
    if (ReadIconCacheFileAt(file, bitmap) && bitmap.width == size && bitmap.height == size) {
        if (IconSurfaceRef surface = host->CreateDrawingSurface(size, size)) {
            if (host->PutPixels(*surface, bitmap)) {
                TouchRecent(file);
                PutSurface(shared, surface);
                return surface;
            }
        }
    }
    IconSurfaceRef surface = RenderBuiltinGlyph(size, kind, count);
    // A blank render is not written, so an empty drawing is never kept on disk; it is still cached
    // in memory.
    if (surface && host->ReadPixels(*surface, bitmap) && HasVisibleContent(bitmap)) {
        WriteIconCacheFileAt(file, bitmap);
        TouchRecent(file);
    }
    if (surface) PutSurface(shared, surface);
    return surface;
}

IconLoader::~IconLoader() {
    // The owner stops the workers first; a forgotten Stop must not leave
    // threads running on a destroyed loader.
    if (!workers.empty()) Stop();
}

std::wstring IconLoader::MakeIconKey(const std::wstring& launchId, const std::wstring& fallbackPath, int size,
                                     bool macStyle, int count) {
    // With no launch id, the path is used: "shell:" + normalised path + "@48#win".
    std::wstring key = L"shell:" + NormalizePathKey(launchId.empty() ? fallbackPath : launchId) + L"@" +
                       std::to_wstring(ClampIconSize(size)) + StyleSuffix(macStyle);
    if (count > 1) key += L"#f" + std::to_wstring(count);
    return key;
}

std::wstring IconLoader::MakeRequestKey(const std::wstring& itemKey, int size, bool macStyle) {
    // Has no "shell:" prefix, so it never matches a tile key, even for the same item.
    return NormalizePathKey(itemKey) + L"@" + std::to_wstring(ClampIconSize(size)) + StyleSuffix(macStyle);
}

IconSurfaceRef IconLoader::FindSurface(const std::wstring& key) {
    auto found = surfaceIndex.find(key);
    if (found == surfaceIndex.end()) return nullptr;
    // Moves the hit to the front, marking it most recent; splice keeps the stored list iterators
    // valid.
    surfaceLru.splice(surfaceLru.begin(), surfaceLru, found->second);
    return found->second->second;
}

void IconLoader::PutSurface(const std::wstring& key, IconSurfaceRef surface) {
    auto found = surfaceIndex.find(key);
    // An existing key gets its surface replaced and is moved to the front.
    if (found != surfaceIndex.end()) {
        found->second->second = std::move(surface);
        surfaceLru.splice(surfaceLru.begin(), surfaceLru, found->second);
        return;
    }
    // At the limit, the least recently used entry at the back is dropped first.
    if (surfaceLru.size() >= kSurfaceCacheLimit) {
        surfaceIndex.erase(surfaceLru.back().first);
        surfaceLru.pop_back();
    }
    surfaceLru.emplace_front(key, std::move(surface));
    surfaceIndex[key] = surfaceLru.begin();
}

std::pair<bool, IconBitmap> IconLoader::CopyPixels(const std::wstring& key) {
    std::lock_guard<std::mutex> lock(pixelMutex);
    auto found = pixels.find(key);
    // Returns a copy, so the caller can use the bitmap after the lock is released while workers
    // change the store.
    if (found == pixels.end()) return {false, {}};
    return {true, found->second};
}

IconSurfaceRef IconLoader::CreateSurfaceFromPixels(const std::wstring& requestKey, int size, bool macStyle) {
    auto [found, bitmap] = CopyPixels(requestKey);
    if (!found) return nullptr;
    IconSurfaceRef surface = SurfaceFromBitmap(bitmap, ClampIconSize(size), macStyle, 0);
    if (surface) PutSurface(requestKey, surface);
    return surface;
}

// Reads (pixelKey, sourcePath) from disk into the pixel store and draws it.
IconSurfaceRef IconLoader::SurfaceFromDisk(const std::wstring& pixelKey, const std::wstring& sourcePath, int size,
                                           bool macStyle, int count) {
    // Adds the pixels to the store so later lookups skip the file, and leaves caching the surface
    // to callers.
    IconBitmap bitmap;
    if (!ReadCacheFile(pixelKey, sourcePath, bitmap)) return nullptr;
    TouchRecent(CacheFilePath(pixelKey, sourcePath));
    {
        std::lock_guard<std::mutex> lock(pixelMutex);
        InsertPixelsLocked(pixelKey, bitmap);
    }
    return SurfaceFromBitmap(bitmap, size, macStyle, count);
}

IconSurfaceRef IconLoader::GetIconSurface(const std::wstring& itemKey, const std::wstring& path,
                                          const std::wstring& displayName, int size, bool macStyle) {
    if (!host) return nullptr;
    const int s = ClampIconSize(size);
    const std::wstring key = MakeRequestKey(itemKey, s, macStyle);
    if (IconSurfaceRef hit = FindSurface(key)) return hit;

    if (macStyle) {
        // With no path, the item key is used to pick a built-in kind.
        const BuiltinIconKind kind = BuiltinIconKindFor(path.empty() ? itemKey : path, displayName);
        if (kind != BuiltinIconNone) {
            if (IconSurfaceRef glyph = BuiltinGlyphTile(s, kind, 0, macStyle)) {
                PutSurface(key, glyph);
                return glyph;
            }
        }
    }
    if (IconSurfaceRef fromPixels = CreateSurfaceFromPixels(key, s, macStyle)) return fromPixels;
    // An icon being extracted lands in memory: the dock asks again for every
    // missing icon whenever some are ready, and a file probe each time for
    // each of hundreds of them slowed the extraction itself.
    if (IsPending(key)) return nullptr;
    if (IconSurfaceRef fromDisk = SurfaceFromDisk(key, path, s, macStyle, 0)) {
        PutSurface(key, fromDisk);
        return fromDisk;
    }
    return nullptr;
}

void IconLoader::RequestAsync(const std::wstring& itemKey, const std::wstring& path, const std::wstring& displayName,
                              int size, bool macStyle) {
    IconRequest request;
    request.key = itemKey;
    request.path = path;
    request.displayName = displayName;
    request.size = size;
    request.macStyle = macStyle;
    // Appended behind queued requests; Enqueue clamps the size.
    Enqueue(std::move(request), false);
}

// Returns without queuing when the path is empty, the pixels or folder kind are already stored,
// the loader is stopping, or the key is already pending. first puts the request at the front of
// the queue.
void IconLoader::Enqueue(IconRequest request, bool first) {
    if (request.path.empty()) return;
    request.size = ClampIconSize(request.size);
    const std::wstring key = MakeRequestKey(request.key, request.size, request.macStyle);
    {
        std::lock_guard<std::mutex> lock(pixelMutex);
        // The pixel lock is released before the queue lock is taken, so the two are never held
        // together here.
        if (pixels.count(key) || folderTiles.count(key)) return;
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (stopping.load()) return;
        if (!pendingKeys.insert(key).second) return;
        if (first) {
            queue.push_front(std::move(request));
        } else {
            queue.push_back(std::move(request));
        }
    }
    // Workers start after the queue lock is released, and then one waiting worker is woken.
    StartWorkers();
    queueReady.notify_one();
}

IconSurfaceRef IconLoader::FindTileSurface(const std::wstring& launchId, const std::wstring& displayName,
                                           const std::wstring& targetPath, int size, bool macStyle, int count) {
    return LookUpTile(launchId, displayName, targetPath, size, macStyle, count, false);
}

// With touchFiles false it uses only memory, the name-based kind and folderTiles. With it true,
// BuiltinIconKindFor is used and the disk cache can be read.
IconSurfaceRef IconLoader::LookUpTile(const std::wstring& launchId, const std::wstring& displayName,
                                      const std::wstring& targetPath, int size, bool macStyle, int count,
                                      bool touchFiles) {
    if (!host) return nullptr;
    const int s = ClampIconSize(size);
    // Counts below 2 become 0, so a count of 1 shares the plain tile.
    const int n = count >= 2 ? count : 0;
    const std::wstring tileKey = MakeIconKey(launchId, targetPath, s, macStyle, n);
    if (IconSurfaceRef hit = FindSurface(tileKey)) return hit;

    // Count 0 is used here because one set of pixels serves every count, and the count is applied
    // when drawing.
    const std::wstring pixelKey = MakeIconKey(launchId, targetPath, s, macStyle, 0);
    const std::wstring source = targetPath.empty() ? launchId : targetPath;
    if (macStyle) {
        BuiltinIconKind kind =
            touchFiles ? BuiltinIconKindFor(source, displayName) : BuiltinIconKindByName(source, displayName);
        if (kind == BuiltinIconNone && !touchFiles) {
            std::lock_guard<std::mutex> lock(pixelMutex);
            // folderTiles holds a built-in kind stored for this pixel key.
            if (auto found = folderTiles.find(pixelKey); found != folderTiles.end()) kind = found->second;
        }
        if (kind != BuiltinIconNone) {
            IconSurfaceRef glyph = BuiltinGlyphTile(s, kind, n, macStyle);
            if (glyph) PutSurface(tileKey, glyph);
            return glyph;
        }
    }

    if (auto [found, bitmap] = CopyPixels(pixelKey); found) {
        if (IconSurfaceRef surface = SurfaceFromBitmap(bitmap, s, macStyle, n)) {
            PutSurface(tileKey, surface);
            return surface;
        }
    }
    // The memory-only lookup stops before any disk access.
    if (!touchFiles) return nullptr;
    if (IconSurfaceRef fromDisk = SurfaceFromDisk(pixelKey, source, s, macStyle, n)) {
        PutSurface(tileKey, fromDisk);
        return fromDisk;
    }
    return nullptr;
}

// When even the disk lookup fails, it extracts now: first the launch id, then the target path. The
// result is cached under the tile key.
IconSurfaceRef IconLoader::GetIconSurfaceSync(const std::wstring& launchId, const std::wstring& displayName,
                                              const std::wstring& targetPath, int size, bool macStyle, int count) {
    if (IconSurfaceRef found = LookUpTile(launchId, displayName, targetPath, size, macStyle, count, true)) {
        return found;
    }
    if (!host) return nullptr;
    const int s = ClampIconSize(size);
    const int n = count >= 2 ? count : 0;
    const std::wstring pixelKey = MakeIconKey(launchId, targetPath, s, macStyle, 0);
    const std::wstring source = targetPath.empty() ? launchId : targetPath;
    IconSurfaceRef extracted;
    if (!launchId.empty()) {
        // A launch id that is not an extractable path is reached as an Applications folder item:
        // "shell:AppsFolder\\" + id.
        const std::wstring name = IsExtractablePath(launchId) ? launchId : L"shell:AppsFolder\\" + launchId;
        extracted = ExtractNow(name, s, macStyle, n, pixelKey, source);
    }
    if (!extracted && !targetPath.empty()) {
        extracted = ExtractNow(targetPath, s, macStyle, n, pixelKey, source);
    }
    if (extracted) PutSurface(MakeIconKey(launchId, targetPath, s, macStyle, n), extracted);
    return extracted;
}

// The request's key makes the workers store the pixels under the tile's pixel
// key and write the cache file the tile reads, of the target it names. It goes
// before what is queued: the page on the screen comes before pages left.
void IconLoader::RequestTileAsync(const std::wstring& launchId, const std::wstring& targetPath,
                                  const std::wstring& displayName, int size, bool macStyle) {
    IconRequest request;
    // Enqueue derives the pending key from this key, so tile requests and plain requests for the
    // same item stay distinct.
    request.key = L"shell:" + (launchId.empty() ? targetPath : launchId);
    request.path = targetPath.empty() ? launchId : targetPath;
    request.primary = launchId;
    request.displayName = displayName;
    request.size = size;
    request.macStyle = macStyle;
    request.tile = true;
    Enqueue(std::move(request), true);
}

bool IconLoader::HasTilePixels(const std::wstring& launchId, const std::wstring& targetPath, int size, bool macStyle) {
    // Count-independent: either stored pixels or a stored folder kind count.
    const std::wstring key = MakeIconKey(launchId, targetPath, ClampIconSize(size), macStyle, 0);
    std::lock_guard<std::mutex> lock(pixelMutex);
    return pixels.count(key) != 0 || folderTiles.count(key) != 0;
}

IconSurfaceRef IconLoader::PlaceholderTile(int size, bool macStyle, int count) {
    // Placeholders exist only in mac style; each size and count pair is drawn once and then
    // cached.
    if (!macStyle || !host) return nullptr;
    const int s = ClampIconSize(size);
    const int n = count >= 2 ? count : 0;
    // Size 48 with count 0 gives "::placeholder@48#f0".
    const std::wstring key = L"::placeholder@" + std::to_wstring(s) + L"#f" + std::to_wstring(n);
    if (IconSurfaceRef hit = FindSurface(key)) return hit;
    IconSurfaceRef surface = host->CreateDrawingSurface(s, s);
    if (!surface) return nullptr;
    // With no graphics object, a null text factory is passed to the painter.
    IDWriteFactory* dwrite = graphics ? graphics->dwrite : nullptr;
    host->DrawSurface(*surface, [&](ID2D1DeviceContext* context) { PaintPlaceholderPlate(context, dwrite, s, n); });
    PutSurface(key, surface);
    return surface;
}

IconSurfaceRef IconLoader::CachedGlyphSurface(const wchar_t* keyPrefix, BuiltinIconKind kind, int size, bool macStyle) {
    const std::wstring key = SpecialKey(keyPrefix, size, macStyle);
    if (IconSurfaceRef hit = FindSurface(key)) return hit;
    // The glyph is cached both under this special key and, inside BuiltinGlyphTile, under its
    // glyph key.
    IconSurfaceRef surface = BuiltinGlyphTile(ClampIconSize(size), kind, 0, macStyle);
    if (surface) PutSurface(key, surface);
    return surface;
}

IconSurfaceRef IconLoader::GetLaunchpadSurface(int size, bool macStyle) {
    return CachedGlyphSurface(L"::launchpad@", BuiltinIconLaunchpad, size, macStyle);
}

IconSurfaceRef IconLoader::GetSettingsSurface(int size, bool macStyle) {
    return CachedGlyphSurface(L"::settings@", BuiltinIconSettings, size, macStyle);
}

IconSurfaceRef IconLoader::GetRecycleBinSurface(int size, bool macStyle, bool* isFull) {
    SHQUERYRBINFO info = {};
    info.cbSize = sizeof info;
    // The bin is queried on every call, so the key follows its current state; isFull may be null.
    const bool full = SUCCEEDED(SHQueryRecycleBinW(nullptr, &info)) && info.i64NumItems > 0;
    if (isFull) *isFull = full;
    // Full and empty have separate entries, so a change of state does not redraw a cached picture.
    const std::wstring key = SpecialKey(full ? L"::bin_full@" : L"::bin_empty@", size, macStyle);
    if (IconSurfaceRef hit = FindSurface(key)) return hit;
    const int s = ClampIconSize(size);
    IconSurfaceRef surface;
    if (!macStyle) {
        SHSTOCKICONINFO stock = {};
        stock.cbSize = sizeof stock;
        if (SUCCEEDED(SHGetStockIconInfo(full ? SIID_RECYCLERFULL : SIID_RECYCLER, SHGSI_ICON, &stock)) &&
            stock.hIcon) {
            surface = SurfaceFromHIcon(stock.hIcon, s);
            // The stock icon handle is destroyed once the surface is made.
            DestroyIcon(stock.hIcon);
        }
    }
    // The bin is never an empty slot: where the system has no picture of it,
    // the built-in one stands in.
    if (!surface) {
        surface = BuiltinGlyphTile(s, full ? BuiltinIconRecycleBinFull : BuiltinIconRecycleBinEmpty, 0, macStyle);
    }
    if (surface) PutSurface(key, surface);
    return surface;
}

// Returns true when the pixels were already stored or were read from disk, and false when the key
// is empty or the file cannot be read. touchRecent refreshes the file's recent listing in both
// successful cases.
bool IconLoader::LoadFromDisk(const std::wstring& tilePixelKey, const std::wstring& path, bool touchRecent) {
    if (tilePixelKey.empty()) return false;
    bool present = false;
    {
        std::lock_guard<std::mutex> lock(pixelMutex);
        present = pixels.count(tilePixelKey) != 0;
    }
    if (!present) {
        IconBitmap bitmap;
        if (!ReadCacheFile(tilePixelKey, path, bitmap)) return false;
        if (touchRecent) TouchRecent(CacheFilePath(tilePixelKey, path));
        KeepPixelsIfRoom(tilePixelKey, std::move(bitmap));
        return true;
    }
    if (touchRecent) TouchRecent(CacheFilePath(tilePixelKey, path));
    return true;
}

// Surface caches are cleared without a lock and the pixel store under pixelMutex; queued and
// pending requests remain.
void IconLoader::ClearMemoryCaches() {
    surfaceIndex.clear();
    surfaceLru.clear();
    std::lock_guard<std::mutex> lock(pixelMutex);
    pixels.clear();
    pixelOrder.clear();
    folderTiles.clear();
}

void IconLoader::SetNotifyTarget(HWND window, UINT message) {
    notifyMessage.exchange(message);
    notifyWindow.exchange(window);
}

size_t IconLoader::QueuedCount() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.size();
}

// GetIconSurface uses this to skip the disk probe for keys a worker will fill.
bool IconLoader::IsPending(const std::wstring& key) {
    std::lock_guard<std::mutex> lock(queueMutex);
    return pendingKeys.count(key) != 0;
}

size_t IconLoader::PendingCount() {
    std::lock_guard<std::mutex> lock(queueMutex);
    // Counts every key in pendingKeys; QueuedCount counts only the requests still in the queue.
    return pendingKeys.size();
}
