/*
 * Turns the failure records and reports of the lower layers into the English a user reads. Why
 * supplies the cause, FilePredicate words it as something said of a file, and FailureText builds a
 * whole sentence from either; FailureReason gives a shorter form for places that have already
 * named the file. The texts for copies, backups and transfers are built on these. An empty string
 * means that there is nothing to say, and several functions here test for it, so a new failure
 * kind needs words of its own to be seen.
 */
#include "words/words.h"

#include <cstdint>
#include <cstring>

namespace {

using platform::Failure;
using platform::FailureKind;

// The lower layer's detail, else the host's words for its error.
std::string Why(const Failure& f) {
    if (!f.detail.empty()) return f.detail;
    // With neither a detail nor an error number the result is empty, and a sentence that ends in
    // ": " plus this stops after the colon. strerror's buffer may be reused by a later call;
    // returning a std::string copies it at once.
    return f.error != 0 ? std::strerror(f.error) : std::string();
}

std::string Number(std::uint64_t n) { return std::to_string(n); }

// "The WHAT needs N bytes, M were given".
std::string Room(const char* what, const Failure& f) {
    // Only for a singular noun, because of "needs". A list with number 300 and given 100 reads
    // "The list needs 300 bytes, 100 were given".
    return std::string("The ") + what + " needs " + Number(f.number) + " bytes, " + Number(f.given) + " were given";
}

}  // namespace

// The words follow a file's name or "it", without a full stop. An empty result means that the kind
// has no such form, and callers must test for that. A kind added here changes FailureText and
// BackupFailureText at once.
std::string FilePredicate(const Failure& f) {
    switch (f.kind) {
    case FailureKind::absent:
        return "does not exist";
    case FailureKind::notProfile:
        return "is not a profile: " + Why(f);
    case FailureKind::inUse:
        return "is in use by another program";
    case FailureKind::changedOutside:
        // The detail has to be a predicate itself here, such as "was changed by ...", since the
        // file's name is put directly before it.
        return Why(f) + "; nothing was written to it";
    case FailureKind::deletedOutside:
        return Why(f) + "; nothing was written, and it was not created again";
    case FailureKind::notFlushed:
        // Unlike its neighbours this one reports a file whose new content was written; only its
        // directory entry may still be lost.
        return "was written, but its directory could not be flushed (" + Why(f) + "); it may not survive a power cut";
    case FailureKind::readOnly:
        return "was opened for reading only";
    case FailureKind::beingCopiedInto:
        return "is being copied into; it is written when the copy ends";
    default:
        return {};
    }
}

// Tries the predicate first, then a sentence for the kind, and last the bare cause. For the kind
// none the result is empty, which CopyShortfallText and TransferFailureText use to choose other
// words.
std::string FailureText(const Failure& f) {
    const std::string& file = f.file;
    // A kind that has a predicate returns here and never reaches the switch, so a case for it
    // below would have no effect.
    if (const std::string predicate = FilePredicate(f); !predicate.empty()) return file + " " + predicate;
    switch (f.kind) {
    case FailureKind::none:
        return {};
    case FailureKind::noFileNamed:
        return "No profile file was named";
    case FailureKind::notOnDrive:
        return "Cannot open " + file + ": not a valid path on drive C:";
    case FailureKind::cannotResolve:
        return "Cannot open " + file + ": " + Why(f);
    case FailureKind::leadsOffDrive:
        return "Cannot open " + file + ": it leads outside drive C:";
    case FailureKind::isLink:
        return "Cannot back up into " + file + ": it is a symbolic link, which a backup does not follow";
    case FailureKind::cannotRead:
        return "Could not read " + file + ": " + Why(f);
    case FailureKind::cannotCreate:
        return "Could not create " + file + ": " + Why(f);
    case FailureKind::cannotSave:
        return "Could not save " + file + ": " + Why(f);
    case FailureKind::noMemoryToOpen:
        return "Not enough memory to open " + file;
    case FailureKind::noMemoryToSave:
        return "Not enough memory to save " + file;
    case FailureKind::noMemoryToWrite:
        return "Not enough memory to write into " + file;
    case FailureKind::userNotLoaded:
        return "The user profile is not loaded";
    case FailureKind::systemNotLoaded:
        return "The system profile is not loaded";
    case FailureKind::handleNotOpen:
        // Shown as a signed number, so that a negative handle reads as one: with all 64 bits set
        // it prints -1, not a number of twenty digits.
        return "The profile handle " + std::to_string(static_cast<std::int64_t>(f.number)) + " is not open";
    case FailureKind::staysOpen:
        return "The user and system profiles stay open";
    case FailureKind::noApplication:
        return "The profile has no application \"" + f.app + "\"";
    case FailureKind::noKey:
        return "The application \"" + f.app + "\" has no key \"" + f.key + "\"";
    case FailureKind::noGroup:
        return "The profile has no group " + Number(f.number);
    case FailureKind::noProgram:
        return "The profile has no program " + Number(f.number);
    case FailureKind::programsDiffer:
        return "The profile's groups hold different programs as program " + Number(f.number);
    case FailureKind::noSizeGiven:
        return "No size was given";
    case FailureKind::noApplicationName:
        return "No application name was given";
    case FailureKind::noValueGiven:
        return "No value was given";
    case FailureKind::noGroupTitle:
        return "No group title was given";
    case FailureKind::listRoom:
        return Room("list", f);
    case FailureKind::valueRoom:
        return Room("value", f);
    case FailureKind::titlesRoom:
        // Room does not fit a plural noun, so the sentence is written out with "need".
        return "The program titles need " + Number(f.number) + " bytes, " + Number(f.given) + " were given";
    case FailureKind::definitionRoom:
        return Room("program definition", f);
    case FailureKind::listTooLarge:
        return "The list is larger than 4 GB";
    case FailureKind::applicationNameTooLong:
        return "An application name has at most 65,534 characters";
    case FailureKind::keyNameTooLong:
        return "A key name has at most 65,534 characters";
    case FailureKind::badName:
        return "A name must have at most 65,534 characters and no NUL";
    case FailureKind::valueTooLong:
        return "A value holds at most 65,535 bytes, not " + Number(f.number);
    case FailureKind::profileTooLarge:
        return "The profile would grow past 4 GB";
    case FailureKind::badDefinition:
        return "The program definition is not valid";
    case FailureKind::refused:
        return Why(f);
    case FailureKind::namedFileAbsent:
        // In this case and the next, detail is not a cause but a part of the sentence: here what
        // named the file, there which profile is absent. That is why it is read directly and not
        // through Why.
        return f.detail + " names " + file + ", which does not exist";
    case FailureKind::noProfileThere:
        return "There is no " + f.detail + " profile at " + file + (f.advice.empty() ? "" : "; " + f.advice);
    case FailureKind::cannotMakeDirectory:
        return "Could not create the directory " + file + ": " + Why(f);
    case FailureKind::cannotOpen:
        return "Could not open " + file + ": " + Why(f);
    case FailureKind::noHome:
        return "Cannot find the profiles: set USER_INI and SYSTEM_INI, or HOME";
    case FailureKind::pathTooLong:
        return "The directory's name is too long.";
    default:
        break;
    }
    // Kinds without a sentence above still show their detail or the host's error text, and nothing
    // if they carry neither.
    return Why(f);
}

// For notOnDrive FailureText says "Cannot open X: not a valid path on drive C:", and this only
// what follows the name. Kinds not listed fall back to the full sentence, which may name the file
// once more.
std::string FailureReason(const Failure& f) {
    switch (f.kind) {
    case FailureKind::absent:
    case FailureKind::namedFileAbsent:
        return "does not exist";
    case FailureKind::inUse:
        return "in use by another program";
    case FailureKind::notOnDrive:
        return "not a valid path on drive C:";
    case FailureKind::leadsOffDrive:
        return "it leads outside drive C:";
    case FailureKind::isLink:
        return "it is a symbolic link";
    case FailureKind::noMemoryToOpen:
        return "not enough memory";
    case FailureKind::notProfile:
    case FailureKind::cannotResolve:
    case FailureKind::cannotRead:
    case FailureKind::cannotOpen:
        return Why(f);
    default:
        return FailureText(f);
    }
}

std::string CopyShortfallText(const CopyShortfall& c) {
    // The count decides, not the failure. It can be above 1 while app and key name a single pair.
    if (c.missed == 0) return {};
    // The names are quoted, so that an empty one shows as "".
    const std::string why = FailureText(c.failure);
    std::string text = c.unread ? "Could not read the list of applications"
                                : "Could not write \"" + c.app + "\" / \"" + c.key + "\"";
    // With a cause the text ends as FailureText ends it; only the form without one gets its full
    // stop here.
    return text + (why.empty() ? "." : ": " + why);
}

std::string SelfBackupText(const SelfBackup& refusal) {
    return refusal.file + " is the " + (refusal.system ? "system" : "user") +
           " profile itself; a backup cannot go over the profiles it backs up. Nothing was written.";
}

// The tests go from the target never touched, through not opened or not saved, to saved with items
// missing. copy is looked at only for a target that was opened and saved; an empty result means a
// whole backup.
std::string BackupFailureText(const BackupTargetOutcome& target) {
    const std::string& file = target.file;
    const Failure& f = target.failure;
    const bool named = f.file == file;  // the failure's words name the target as the box does
    // A file of the target's name that is not a profile was never written:
    // the open refused it.
    if (!target.opened && named && f.kind == FailureKind::notProfile)
        return file + " exists and is not a profile (" + Why(f) + "): the backup left it as it is.";
    if (!target.opened || !target.saved) {
        // The box names the file once, with what the backup could not do to
        // it (a target that is there and cannot be read was not created).
        const char* could = f.kind == FailureKind::cannotCreate ? "create"
                            : f.kind == FailureKind::cannotSave ? "save"
                            : f.kind == FailureKind::cannotRead ? "read"
                                                                : nullptr;
        if (named && could != nullptr) return std::string("The backup could not ") + could + " " + file + ": " + Why(f) + ".";
        // "it" stands in for the file's name, so this needs a failure about the target itself:
        // "The backup could not write X: it is in use by another program."
        if (const std::string predicate = FilePredicate(f); named && !predicate.empty())
            return "The backup could not write " + file + ": it " + predicate + ".";
        // Takes what has no shorter form, or a failure that names another file, so the full
        // sentence follows with its own name. A link that was not opened gives "The backup could
        // not create X. Cannot back up into X: it is a symbolic link, ...".
        return std::string("The backup could not ") + (target.opened ? "save" : "create") + " " + file + ". " +
               FailureText(f);
    }
    if (target.copy.missed != 0) {
        // Only the shortfall text is cut, to 159 characters, so long application or key names
        // cannot push the count out of the box.
        return "The backup in " + file + " is incomplete: " + std::to_string(target.copy.missed) +
               " item(s) could not be copied. " + CopyShortfallText(target.copy).substr(0, 159);
    }
    return {};
}

namespace {

// Appends to text, keeping it below `limit` characters: a message box of a
// transfer lists at most a few names, however long they are.
void AppendBounded(std::string& text, const std::string& more, std::size_t limit) {
    // Also keeps the subtraction below from wrapping round, as the sizes are unsigned. With limit
    // 10 and 7 characters present, 2 more are taken, which makes 9; a full text ignores further
    // calls.
    if (text.size() + 1 >= limit) return;
    text += more.substr(0, limit - 1 - text.size());
}

}  // namespace

// Empty when the report is whole. title and targetName must not be null, as they are added to
// strings. A foreign application and a group not created each end the text early; otherwise missed
// items and a failed save are reported one after the other, and both can appear.
std::string TransferFailureText(const TransferReport& report, const char* title, const char* targetName) {
    constexpr std::size_t kMessageLimit = 1400;
    if (report.foreignApplication) {
        std::string text;
        AppendBounded(text,
                      std::string("Group \"") + title + "\" was not written to " + targetName + ":\n" + targetName +
                          " holds an application \"" + title +
                          "\" that is none of its groups; the group's settings would be written over its keys.",
                      kMessageLimit);
        return text;
    }
    if (!report.created) {
        std::string text;
        AppendBounded(text, std::string("Group \"") + title + "\" was not written to " + targetName + ":\n" +
                                FailureText(report.groupFailure), kMessageLimit);
        return text;
    }
    if (report.Whole()) return {};
    std::string text;
    // A save that failed wrote nothing at all: the file on disk is as it was.
    AppendBounded(text,
                  report.saved ? std::string("Not everything of group \"") + title + "\" could be written to " +
                                     targetName + "."
                               : std::string("Nothing of group \"") + title + "\" was written to " + targetName + ".",
                  kMessageLimit);
    // lines stops at 1023 characters, which leaves at least 376 of the 1399 for the opening, the
    // heading, the count of the rest and the save failure.
    if (!report.missed.empty()) {
        constexpr std::size_t kListed = 8;
        std::string lines;
        for (std::size_t i = 0; i < report.missed.size() && i < kListed; ++i) {
            const TransferMiss& m = report.missed[i];
            const char* what = m.what == TransferMiss::What::keyList                               ? "the keys of application"
                               : m.what == TransferMiss::What::keyValue || m.what == TransferMiss::What::key ? "key"
                                                                                                        : "program";
            // A miss of the kind key gets no reason, only its name. A definition miss named Edit
            // reads: - program "Edit": its definition could not be read.
            const char* why = m.what == TransferMiss::What::keyList      ? ": the key list could not be read"
                              : m.what == TransferMiss::What::keyValue   ? ": its value could not be read"
                              : m.what == TransferMiss::What::repeated   ? ": a program of the same title was written already"
                              : m.what == TransferMiss::What::definition ? ": its definition could not be read"
                                                                         : "";
            AppendBounded(lines, std::string("\n- ") + what + " \"" + m.name + "\"" + why, 1024);
        }
        AppendBounded(text, "\nNot written:" + lines, kMessageLimit);
        // With 11 misses, 8 are listed and the line says "and 3 more". The number comes from the
        // report, not from how many names fitted into lines.
        if (report.missed.size() > kListed)
            AppendBounded(text, "\n- and " + std::to_string(report.missed.size() - kListed) + " more", kMessageLimit);
    }
    if (!report.saved) {
        const std::string why = FailureText(report.saveFailure);
        // Built by appending: g++ 12 at -O3 takes "..." + string for an overlapping copy.
        std::string line = "\n";
        // Without a cause the target's name still makes a whole sentence, so the box does not end
        // in an empty line.
        line += why.empty() ? std::string(targetName) + " could not be saved." : why;
        AppendBounded(text, line, kMessageLimit);
    }
    return text;
}
