// The text form's whole-text load, which only tests and the fuzzers use, in
// a library of its own (talvero_textform_testing) that the program does not
// link: the program reads a text form as it arrives (Reader).
#include "textform/text_form.h"

namespace talvero::text {

bool Load(std::string_view text, platform::profile::Profile& out, Fault& fault) {
    Reader reader(out);
    return reader.Text(text, fault) && reader.End(fault);
}

}  // namespace talvero::text
