// What the files of the profile calls share: the profiles held in memory,
// the one layer that holds them under its mutex, and the steps that several
// calls take (resolving a handle, loading, saving, the checks of a write).
// The calls are split by what they do: prf_handles.cpp (open, close, save),
// prf_data.cpp (queries and writes of entries), prf_groups.cpp (the program
// groups), prf_copy.cpp (a whole profile into another), prf_startup.cpp (the
// user and system profiles) and prf_testing.cpp (calls that only tests use,
// kept out of the program).  Private to src/platform/profile.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/failure.h"
#include "platform/prf.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/storage.h"

namespace platform::prf_internal {

using platform::profile::Profile;

struct LoadedProfile {
    std::string hostPath;   // canonical, so that two names of one file meet here
    std::string shownPath;  // as messages name it (code page 850)
    Profile data;
    platform::profile::ProfileFile file;  // open and locked while the profile is loaded
    bool dirty = false;
    int handles = 0;      // open handles from PrfOpenProfile
    bool pinned = false;  // the user or the system profile
    // Loaded by a read-only open: without the file's lock, never written.
    bool readOnly = false;
    // Open handles of platform::PrfOpenCopyTarget.  While there is one, only
    // its close writes the profile: a copy in progress never reaches the disk.
    int copyHolds = 0;
    // Where the last query found its application, and the key after the one
    // it found: callers read an application's keys in order, so each query
    // tries these first.
    std::size_t queriedApp = 0;
    std::size_t nextKey = 0;
    // Created by its load (an absent file written at once, as the start-up
    // makes the starter desktop).
    bool created = false;
    // The profile that a whole copy made this one an exact copy of, when that
    // one held its file's bytes as they are saved: unless either changes, a
    // save may copy the file's bytes instead of laying them out.  Cleared
    // by every change.
    const LoadedProfile* copyOf = nullptr;
    // Held to be replaced whole (a restore): the file locked and seen, its
    // content not read (data is empty, which is not the file's).  Only
    // PrfReplaceAndSave writes it; every other write, copy or read of its
    // content is refused, and no save writes it.
    bool unread = false;
};

struct Layer {
    std::mutex mutex;
    std::vector<std::unique_ptr<LoadedProfile>> profiles;
    std::unordered_map<HINI, LoadedProfile*> handles;
    LoadedProfile* user = nullptr;
    LoadedProfile* system = nullptr;
    HINI nextHandle = 1;  // never reused, so a stale handle never reaches another profile
    // The handle resolved last, and its profile: calls come in runs on one
    // handle (a copy reads one and writes another).  Forgotten when it closes.
    HINI lastHandles[2] = {0, 0};
    LoadedProfile* lastProfiles[2] = {nullptr, nullptr};
    std::unordered_set<HINI> copyHandles;  // the handles of PrfOpenCopyTarget
};


void ForgetHandle(Layer& layer, HINI hini);

Layer& TheLayer();

platform::Failure& FailureSlot();

void Fail(platform::Failure failure);
// A failure of the kind, about the file, with the lower layer's detail.
platform::Failure FailureOf(platform::FailureKind kind, std::string file = {}, std::string detail = {});
// The same with the storage's fault: the host's errno, or its words.
platform::Failure FailureOf(platform::FailureKind kind, std::string file, const platform::profile::StorageFault& fault);

LoadedProfile* Resolve(Layer& layer, HINI hini);

// A profile that may be written and one only read are never the same: the
// one holds the file's lock, the other does not.
LoadedProfile* FindLoaded(Layer& layer, const std::string& canonical, bool readOnly = false);

// False, after saying so, for a profile that was opened only to be read.
bool Writable(const LoadedProfile& p);

// A host path as a message shows it: in code page 850, with a ? for each
// character (or byte that is not UTF-8) that the code page cannot hold.
std::string ShownHostPath(const std::string& hostPath);

// The message of a save that did not happen; the file is named as `named`.
platform::Failure SaveFailure(platform::profile::SaveStatus status, const std::string& named,
                              const platform::profile::StorageFault& reason);

// Writes a changed profile.  One that a copy is going into is passed by (and
// stays changed) until the copy's own close.
// keepOld: the file the save replaces is kept under that name (SaveFile).
bool Save(LoadedProfile& p, const std::string* keepOld = nullptr);

void Forget(Layer& layer, LoadedProfile* p);

// Reads the profile file at a canonical host path into data, creating the file
// when absent (empty, or with the starter content).  The message names the
// file as `named`.  A profile only read takes no lock and removes nothing.
// A p.unread profile is not read, only locked and seen.
bool LoadOrCreate(const std::string& canonical, const std::string& named, Profile (*starter)(), LoadedProfile& p,
                  platform::Failure& failure, bool* absent = nullptr);

// True when the canonical host path lies below drive C:'s root.
bool OnDrive(const std::string& canonical);

// The profile of a handle, the user and system profiles included; null when
// it is not open.  The layer is locked.
const LoadedProfile* ProfileOf(const Layer& layer, HINI hini);

// The checks of a write's names and value.
bool CheckEntry(std::string_view app, std::string_view key, std::string_view bytes);

// The checks and the write of PrfWriteProfileData, the layer locked.
bool WriteEntry(LoadedProfile& p, std::string_view app, std::string_view key, std::string_view bytes);

platform::Failure ValueTooLong(std::size_t length);

// Puts content, which has passed the checks of a write, in the place of the
// profile's data (the layer locked).
void InstallContent(LoadedProfile& p, Profile& content);

// The checks of a write, for every name and value of content.
bool SoundContent(const Profile& content);

}  // namespace platform::prf_internal
