#pragma once
// A shortcut file's own bytes, read without the shell: whether its sections
// fit the file, and the application user model id of its property-store
// extra-data block, for where the shell link object's property store cannot
// give it.

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

// The bytes with which every shell link begins: its header size (0x4C) and the
// shell link's class id, in its first kShellLinkHeadBytes.
inline constexpr size_t kShellLinkHeadBytes = 20;
bool BeginsAsShellLink(std::span<const uint8_t> bytes);

// True when the bytes begin as a shell link and every section the link's header announces (item id list, LinkInfo,
// strings, extra-data blocks) lies within the bytes. The shell trusts those
// sizes and allocates what they claim before it reads.
bool LinkBytesAreSound(std::span<const uint8_t> bytes);

// The raw id (not normalised), or empty when the bytes hold none or are malformed.
std::wstring AppUserModelIdFromLinkBytes(std::span<const uint8_t> bytes);
