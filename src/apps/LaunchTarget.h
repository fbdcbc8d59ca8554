#pragma once
// How a stored target reads once it is to be started or followed. Below both
// the launching and the following of shortcut chains, which expand targets
// alike.

#include <string>

// A stored target as it is started: a leading braced known-folder id and
// %environment% variables expanded (a shortcut's raw target may hold either).
// The stored text stays what is shown and keyed.
std::wstring ExpandLaunchTarget(const std::wstring& target);
