// Names that come from outside the profiles, file names above all: on this
// host any bytes but '/' and NUL, not always UTF-8, and free to hold control
// characters.  Here they are made fit for the terminal and for JSON.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace talvero::cli {

// The name as a line of output shows it: UTF-8, with a stand-in, U+FFFD, for
// each byte that is no part of a UTF-8 character and for each character that
// would steer the terminal (C1 controls, the bidirectional marks and
// overrides, the line and paragraph separators), and the C0 controls and DEL
// as the glyphs the program's screen shows for them.  No name can send the
// terminal a control sequence or turn the text around it.
std::string ShownName(std::string_view bytes);

// A file that a command was given, as its output names it: "standard
// input" for "-", else ShownName of the path.
std::string ShownFile(const std::string& path);

// Puts a name into a JSON object as `field`: the name itself when it is
// UTF-8 (JSON escapes its control characters), else the name with U+FFFD for
// each byte that is no part of a UTF-8 character, and beside it
// `field`_hex, the name's bytes in hexadecimal, from which a script gets the
// name back whole.
void PutName(nlohmann::json& object, const std::string& field, std::string_view bytes);

// A JSON value as the command line writes it: indented by two, never
// failing on a text that is not UTF-8 (U+FFFD stands in), and with the
// characters that ShownName replaces written as \u escapes, so that JSON on
// a terminal is as safe as text.  Ends with a newline.
std::string JsonText(const nlohmann::json& value);

// A JSON array written an element at a time, as JsonText lays out a whole
// one, so that a long list (a diff of large profiles) is never held whole.
// Each piece goes to write; false once a write failed.
class JsonArray {
public:
    explicit JsonArray(std::function<bool(std::string_view)> write) : write_(std::move(write)) {}
    bool Add(const nlohmann::json& element);
    // Closes the array ("[]" when nothing was added).
    bool End();

private:
    std::function<bool(std::string_view)> write_;
    bool started_ = false;
};

}  // namespace talvero::cli
