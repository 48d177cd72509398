// The restore: both backup files checked, then each profile kept beside
// itself and replaced by its backup's copy.
#include "jobs/restore.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/prf.h"
#include "platform/profile/profile_format.h"

namespace {

constexpr HINI kProfiles[2] = {HINI_USERPROFILE, HINI_SYSTEMPROFILE};

// A handle closed at the end of its scope.
class Handle {
public:
    explicit Handle(HINI hini = 0) : hini_(hini) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINI get() const { return hini_; }
    void Reset(HINI hini) {
        Close();
        hini_ = hini;
    }
    bool Close() {
        const bool saved = hini_ == 0 || PrfCloseProfile(hini_) != FALSE;
        hini_ = 0;
        return saved;
    }

private:
    HINI hini_;
};

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void Failed(RestoreReport& report, RestoreTrouble kind, int profile, const std::string& file, bool withReason = true) {
    report.failure.kind = kind;
    report.failure.profile = profile;
    report.failure.file = file;
    if (withReason) report.failure.failure = platform::PrfLastFailure();
}

// Writes the profile `from` (a handle) into the profile file at hostPath,
// as an exact copy reaching the disk whole; false (the layer's failure set)
// when it could not.  A symbolic link at hostPath is refused, not followed:
// what it leads to (the other profile, say) is no kept file.
bool CopyInto(HINI from, const std::string& hostPath) {
    Handle target(platform::PrfOpenHostProfile(hostPath, platform::HostOpen::backupTarget));
    if (target.get() == 0) return false;
    platform::PrfCopyShortfall shortfall;
    const bool copied = platform::PrfCopyProfile(from, target.get(), shortfall) != FALSE && shortfall.missed == 0;
    // The close writes what was copied; a copy cut short is still closed.
    return target.Close() && copied;
}

}  // namespace

std::string KeptProfilePath(const std::string& profileHostPath) { return profileHostPath + kKeptSuffix; }

namespace {

// Both backup files, and what the kept files are, before anything is
// written: false, with the report's failure, when the restore cannot go
// ahead; else backups holds the backup files, opened to be read.
bool CheckSources(const std::string (&sources)[2], RestoreReport& report, Handle (&backups)[2]) {
    for (int i = 0; i < 2; ++i) {
        report.profiles[i] = platform::PrfHostPath(kProfiles[i]);
        report.kept[i] = KeptProfilePath(report.profiles[i]);
    }
    // Each profile is replaced once, and its kept file replaces neither.
    if (report.profiles[0] == report.profiles[1]) {
        Failed(report, RestoreTrouble::oneFile, 0, report.profiles[0], false);
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (report.kept[i] == report.profiles[1 - i]) {
            Failed(report, RestoreTrouble::keptIsProfile, i, report.kept[i], false);
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        struct stat st {};
        if (::stat(sources[i].c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
            Failed(report, RestoreTrouble::missing, i, sources[i], false);
            return false;
        }
        for (int p = 0; p < 2; ++p) {
            if (platform::PrfIsFileOf(kProfiles[p], sources[i])) {
                Failed(report, RestoreTrouble::isProfile, p, sources[i], false);
                report.failure.backup = i;
                return false;
            }
        }
        backups[i].Reset(platform::PrfOpenHostProfile(sources[i], platform::HostOpen::readOnly));
        if (backups[i].get() == 0) {
            Failed(report, RestoreTrouble::notProfile, i, sources[i]);
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        struct stat st {};
        if (::lstat(report.kept[i].c_str(), &st) != 0) continue;  // made by the restore
        // An undo restores from the kept files themselves: read and checked
        // above as its backup, by the same name.
        if (report.kept[i] == sources[i]) continue;
        Handle kept(platform::PrfOpenHostProfile(report.kept[i], platform::HostOpen::readOnly));
        if (kept.get() == 0) {
            Failed(report, RestoreTrouble::keep, i, report.kept[i]);
            return false;
        }
    }
    return true;
}

}  // namespace

// Whether the last failure is a save that wrote its file but could not
// flush its directory: the profile is restored then, and the failure told.
bool WrittenUnflushed() { return platform::PrfLastFailure().kind == platform::FailureKind::notFlushed; }

RestoreReport RestoreProfiles(const std::string (&sources)[2]) {
    RestoreReport report;
    Handle backups[2];
    if (!CheckSources(sources, report, backups)) return report;
    for (int i = 0; i < 2; ++i) {
        // The save keeps the file it replaces under the kept name: the
        // profile's own file, not a copy.
        bool written = platform::PrfReplaceAndSave(kProfiles[i], backups[i].get(), report.kept[i]) != FALSE;
        if (!written && !WrittenUnflushed() && platform::PrfLastFailure().kind != platform::FailureKind::cannotSave) {
            Failed(report, RestoreTrouble::write, i, report.profiles[i]);  // changed outside, in use...
            return report;
        }
        if (!written && !WrittenUnflushed()) {
            // A file system without hard links, say: the profile is copied
            // to the kept file first.  An undo restores from the kept file,
            // which the copy replaces: its backup stays in memory, read,
            // until the profile is written.
            const bool keptIsBackup = SameFile(report.kept[i], sources[i]);
            // The profile is held without being read: it is read now, to
            // be copied (a profile damaged within cannot be, and is kept
            // as it is).
            if (!platform::PrfDiscardChanges(kProfiles[i]) || !CopyInto(kProfiles[i], report.kept[i])) {
                Failed(report, RestoreTrouble::keep, i, report.kept[i]);
                return report;
            }
            report.keptWritten[i] = true;
            written = platform::PrfReplaceAndSave(kProfiles[i], backups[i].get()) != FALSE;
            if (!written && !WrittenUnflushed()) {
                Failed(report, RestoreTrouble::write, i, report.profiles[i]);
                if (keptIsBackup) report.keptBack = CopyInto(backups[i].get(), report.kept[i]);
                return report;
            }
        }
        report.keptWritten[i] = report.restored[i] = true;
        platform::PrfReadContent(kProfiles[i], [&](const platform::profile::Profile& p) {
            report.applications[i] = p.AppCount();
            report.keys[i] = p.TotalKeys();
        });
        if (!written) {
            // Its file is the backup's copy, which a power cut may undo: the
            // restore stops there, and says so.
            Failed(report, RestoreTrouble::notFlushed, i, report.profiles[i]);
            return report;
        }
    }
    return report;
}

RestoreReport PreviewRestore(const std::string (&sources)[2], platform::profile::Profile (&after)[2]) {
    RestoreReport report;
    Handle backups[2];
    if (!CheckSources(sources, report, backups)) return report;
    for (int i = 0; i < 2; ++i) {
        if (!platform::PrfReadContent(backups[i].get(),
                                      [&](const platform::profile::Profile& content) { after[i] = content; })) {
            Failed(report, RestoreTrouble::notProfile, i, sources[i]);
            return report;
        }
    }
    return report;
}
