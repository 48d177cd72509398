// The manual page: groff reads it without a warning, and it describes every
// command that `talvero --help` lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/command.h"

namespace {

// Standard output and error of a shell command.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return "cannot run " + command;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

const std::string kPage = TALVERO_SOURCE_DIR "/docs/talvero.1";

TEST(Manual, GroffReadsItWithoutAWarning) {
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
    EXPECT_EQ(Output("groff -man -ww -z -Tutf8 " + kPage), "");
}

TEST(Manual, DescribesEveryCommandOfTheHelp) {
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
    const std::string page = Output("groff -man -Tutf8 -P-cbou " + kPage);
    const talvero_test::CommandResult help = talvero_test::RunTalvero({"--help"}, {});
    ASSERT_EQ(help.status, 0);
    const std::size_t commands = help.out.find("Commands:\n");
    ASSERT_NE(commands, std::string::npos) << help.out;
    int seen = 0;
    for (std::size_t at = commands; (at = help.out.find("\n  ", at)) != std::string::npos; ++at) {
        const std::string name = help.out.substr(at + 3, help.out.find(' ', at + 3) - at - 3);
        ++seen;
        // A command's entry in COMMANDS: its name at the start of a tagged paragraph.
        EXPECT_NE(page.find("\n       " + name + " "), std::string::npos) << name;
    }
    EXPECT_GE(seen, 9);
    for (const char* part : {"INTERACTIVE USE", "Alt+F4", "\n       F1 ", "Ctrl+/", "status line", "THE TEXT FORM",
                             "EXIT STATUS", "USER_INI", "--system"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
}

}  // namespace
