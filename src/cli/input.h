// What a command reads: a profile or a text, named by a path or by "-" for
// standard input.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace talvero::cli {

// "-", which stands for standard input where a command reads.
bool IsStandardInput(const std::string& path);

// Reads the file at path (- is standard input) to its end, handing take each
// piece as it comes, until take says to stop (false); false after saying why
// it could not.  A read gives up, saying so, on Ctrl+C, SIGTERM or SIGHUP,
// from a terminal, a pipe, a FIFO or a file alike.
bool ReadInput(const std::string& path, const std::function<bool(const char* data, std::size_t n)>& take);

// Standard input kept in a file of its own, so that the profile layer opens
// it as any profile file, only to read; the file is removed at the end of
// the scope.  Standard input is read once in a run: a second Keep fails.
class KeptInput {
public:
    KeptInput() = default;
    KeptInput(const KeptInput&) = delete;
    KeptInput& operator=(const KeptInput&) = delete;
    ~KeptInput();

    // Reads standard input to its end into the file; false after saying why.
    bool Keep();
    // The file's host path; "" before Keep.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace talvero::cli
