#pragma once
// Why the key prompt's "连接" stays grey: the one line shown under the key
// field while what is typed there is no key the network can take.

#include <string>

// Empty for an empty field and for a usable key; otherwise the first thing
// that has to change: characters the key cannot hold (more typing would not
// help), then its length.
std::wstring WifiKeyHint(const std::wstring& key);
