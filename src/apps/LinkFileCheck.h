#pragma once
// The one check every shortcut file passes before the shell is handed it (to
// read, draw or start): the shell trusts the sizes inside a link and commits
// what they claim, gigabytes for a link of a hundred bytes. The verdict is
// kept per file stamp (path, size, last write time), so a bad link costs one
// read of its bytes however often it is drawn or started. Safe on any thread.

#include <string>

// A link is judged by what it is, not by how its name is spelled: false for a
// file named as a link (its name as the file system opens it ends in ".lnk")
// or beginning as one, that cannot be read, is over 1 MiB or fails
// LinkBytesAreSound; for a folder named as a link; and for names the file
// system opens otherwise than they read (streams, a trailing dot or space,
// "C:name" relative to a drive's current folder). True for everything else
// (other files, shell names, application ids, paths that name nothing).
bool IsLinkFileSound(const std::wstring& path);

// Named as a shortcut, as the file system opens the name ("a.lnk." and
// "a.lnk::$DATA" are a.lnk).
bool IsShortcutPath(const std::wstring& path);
