#pragma once
// The configuration file as one run of the program knows it: what the file
// held when the run last read or wrote it, whether another program has
// written it since, whether it may be replaced, and what the user is to be
// told about it.

#include "config/DockConfig.h"
#include "platform/FileStamp.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

class ConfigStore {
public:
    // LoadConfigFile, remembering what stood in for a file that could not be
    // read or parsed.
    DockConfig Load(const std::wstring& path);
    const std::wstring& Path() const { return path_; }

    // Before a save: the file on disk with the changes `live` made to what
    // this run last knew of it (MergeConfigChanges), when it is no longer
    // that file: the start could not read it, or another program wrote it
    // since. Lists too long to be written are cut from the file's own
    // entries. The other program's file is kept as a dated copy. The caller
    // makes the result its live configuration and saves it. Nothing when
    // the file is still this run's, cannot be read, or does not parse (then
    // kept as a dated copy, and replaced by the save).
    std::optional<DockConfig> TakeFileChanges(const DockConfig& live);

    // SaveConfig, refused while the file on disk holds what no dated copy
    // keeps yet (it was found broken, cut or unreadable and the copy could
    // not be made).
    bool Save(const DockConfig& config);

    // After a refused save, how long to wait before trying again: 1 s,
    // doubling with every refusal, up to a minute; 0 after a save that went
    // through.
    UINT RetryDelayMs() const;
    // Why the last save was refused, when the user can do something about
    // it; empty for a file another program holds.
    const std::wstring& Refusal() const { return refusal_; }

    // Once: what the user should know about the file (it could not be read,
    // lists were cut, another program's file was merged, and the copy that
    // holds it whole); empty when nothing.
    std::wstring TakeNotice() { return std::exchange(notice_, {}); }

private:
    // Another program wrote the file since this run last read or wrote it.
    bool WrittenByAnother() const;
    void Tell(std::wstring_view what, const std::wstring& copy, bool kept);

    std::wstring path_;
    // What the file held when this run last read or wrote it, or what stood
    // in for it: the run's changes are what the live configuration differs by.
    DockConfig known_;
    // The file could not be read at start: `known_` is the stand-in.
    bool unread_ = false;
    std::optional<platform::FileStamp> stamp_;
    // The file on disk holds what no dated copy keeps yet.
    bool keepFirst_ = false;
    unsigned refusals_ = 0;
    std::wstring refusal_;
    std::wstring notice_;
};
