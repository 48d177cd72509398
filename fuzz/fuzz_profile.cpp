// Arbitrary bytes read as a profile file.  Whatever parses is written out in
// the usual layout, read back and compared: the two must hold the same
// applications, keys and values in the same order, and a second write must
// give the same bytes; its text form must read back the same too, and its
// diff with itself and with that text read back must be empty.  The bytes
// are also read as a text form, which reads or names a place, and round-trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "textform/diff.h"
#include "textform/text_form.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"

using platform::profile::Profile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a text form: read or refused with a place, never a crash;
    // what reads dumps to a text that reads back the same.
    {
        Profile fromText;
        talvero::text::Fault fault;
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        if (talvero::text::Load(text, fromText, fault)) {
            Profile again;
            if (!talvero::text::Load(talvero::text::Dump(fromText), again, fault) || !(again == fromText))
                std::abort();
        } else if (fault.line == 0 || fault.column == 0 || fault.reason.empty()) {
            std::abort();
        }
    }
    Profile first;
    std::string fault;
    const bool parsed = Profile::Parse(std::vector<char>(data, data + size), first, fault);
    // The quick reading of files in the writers' order and the careful one
    // of any file agree: the same profile, or the same fault.
    Profile careful;
    std::string carefulFault;
    const auto* chars = reinterpret_cast<const char*>(data);
    if (Profile::ParseCarefully(platform::profile::ByteBuffer(chars, size), careful, carefulFault) != parsed ||
        carefulFault != fault || !(careful == first) || careful.SerialisedSize() != first.SerialisedSize())
        std::abort();
    if (!parsed) {
        if (fault.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::vector<char> bytes;
    if (!first.Serialise(bytes)) std::abort();
    if (bytes.size() != first.SerialisedSize()) std::abort();
    Profile second;
    if (!Profile::Parse(bytes, second, fault)) std::abort();
    if (!(first == second)) std::abort();
    // Its text form reads back as the same profile, which dumps to the same
    // text and saves to the same bytes.
    {
        const std::string dumped = talvero::text::Dump(first);
        Profile back;
        talvero::text::Fault textFault;
        if (!talvero::text::Load(dumped, back, textFault) || !(back == first)) std::abort();
        std::vector<char> saved;
        if (talvero::text::Dump(back) != dumped || !back.Serialise(saved) || saved != bytes) std::abort();
        // The diff of the profile with itself, and with its dump read back, is empty.
        const auto differ = [](std::string_view) { std::abort(); };
        if (talvero::text::Difference(first, first, differ) || talvero::text::Difference(first, back, differ))
            std::abort();
    }
    std::vector<char> again;
    if (!second.Serialise(again) || again != bytes) std::abort();

    // The program list read from whatever the bytes hold.
    for (const auto& group : platform::profile::Groups(first)) {
        std::vector<platform::profile::ProgramEntry> programs;
        platform::profile::Programs(first, group.handle, programs);
        for (const auto& p : programs) {
            const std::string_view block = platform::profile::Definition(first, p.handle);
            if (platform::profile::ReadProgramDetails(block.data(), block.size(), nullptr) != block.size())
                std::abort();
        }
    }
    // A change of the parsed profile keeps it sound.
    if (second.Write("Fuzz", "Key",
                     std::string_view(reinterpret_cast<const char*>(data), size < 100 ? size : 100)) ==
        Profile::WriteResult::tooLarge)
        return 0;
    if (!second.Serialise(again)) std::abort();
    Profile third;
    if (!Profile::Parse(again, third, fault) || !(third == second)) std::abort();
    return 0;
}
