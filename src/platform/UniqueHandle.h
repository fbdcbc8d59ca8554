#pragma once
// The one owner of a kernel handle: closes it once, when the owner goes or is
// given another. Functions that make handles disagree on what "none" is (most
// give nullptr, CreateFile and its kin INVALID_HANDLE_VALUE), so both count as
// empty. Other closers (FindClose, FindCloseChangeNotification) are a template
// argument away. A registry key, which is no kernel handle, has UniqueRegKey;
// memory the system hands out to be freed with CoTaskMemFree, UniqueCoTaskMem.

#include <windows.h>

#include <objbase.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

struct CloseKernelHandle {
    bool operator()(HANDLE handle) const { return CloseHandle(handle) != FALSE; }
};

template <typename Closer>
class BasicUniqueHandle {
public:
    BasicUniqueHandle() = default;
    explicit BasicUniqueHandle(HANDLE handle) : handle_(handle) {}
    BasicUniqueHandle(const BasicUniqueHandle&) = delete;
    BasicUniqueHandle& operator=(const BasicUniqueHandle&) = delete;
    BasicUniqueHandle(BasicUniqueHandle&& other) noexcept : handle_(other.release()) {}
    BasicUniqueHandle& operator=(BasicUniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~BasicUniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return Holds(handle_); }

    // Gives the handle up without closing it.
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr) {
        const HANDLE old = std::exchange(handle_, handle);
        if (Holds(old)) Closer()(old);
    }
    // Closes now; false when the system refused, which for a file written
    // through a cache can mean the data never reached it. Empty closes fine.
    bool close() {
        const HANDLE old = std::exchange(handle_, nullptr);
        return !Holds(old) || Closer()(old);
    }

private:
    static bool Holds(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

    HANDLE handle_ = nullptr;
};

using UniqueHandle = BasicUniqueHandle<CloseKernelHandle>;

// An open registry key, closed once when its owner goes.
struct CloseRegistryKey {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueRegKey = std::unique_ptr<std::remove_pointer_t<HKEY>, CloseRegistryKey>;

// The key at `path` below `parent`, opened for `access`; empty when it cannot be.
inline UniqueRegKey OpenRegKey(HKEY parent, const wchar_t* path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path, 0, access, &key) != ERROR_SUCCESS) return {};
    return UniqueRegKey(key);
}

// What a call hands out through a pointer to free with CoTaskMemFree (a known
// folder's path, a display name, an item id list, an array of values), freed
// once when its owner goes. `Pointer` is the pointer type the call writes,
// such as PWSTR, so put() is what the call takes.
template <typename Pointer>
class UniqueCoTaskMem {
    static_assert(std::is_pointer_v<Pointer>);

public:
    UniqueCoTaskMem() = default;
    UniqueCoTaskMem(const UniqueCoTaskMem&) = delete;
    UniqueCoTaskMem& operator=(const UniqueCoTaskMem&) = delete;
    ~UniqueCoTaskMem() { CoTaskMemFree(memory_); }

    Pointer get() const { return memory_; }
    explicit operator bool() const { return memory_ != nullptr; }
    // Frees what it holds and gives the place for a call to write the next.
    Pointer* put() {
        CoTaskMemFree(std::exchange(memory_, nullptr));
        return &memory_;
    }

private:
    Pointer memory_ = nullptr;
};

}  // namespace platform
