// Start-up that fails: the exit status is 1 and one line on standard error
// says why; start-up that succeeds ends with 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/appstate.h"
#include "platform/pm.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/session.h"

namespace {

namespace fs = std::filesystem;
using platform::VKey;
using talvero_test::HeadlessSession;

using talvero_test::ReadBytes;

std::size_t Lines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) {
        n += c == '\n';
    }
    return n;
}

TEST(Startup, ANormalEndHasStatusZero) {
    HeadlessSession session;
    testing::internal::CaptureStderr();
    session.Start(TalveroMain);
    ASSERT_TRUE(session.Running());
    session.Alt('f');
    session.Char('x');
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The main window cannot be created: the user sees "Window creation failed!"
// in a box, and no frame is returned.
TEST(Startup, AWindowThatCannotBeCreatedIsReportedInABox) {
    struct Case {
        const char* what;
        const char* clientClass;
        USHORT menu;
    };
    const Case cases[] = {
        {"an unknown client class", "NOSUCHCLASS", 1},
        {"a menu the program does not have", "TALVERO", 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessSession session;
        HWND frame = 1;
        HWND client = 1;
        session.Start([&] {
            app = AppState{};
            platform::InstallResources(ProgramResources());
            app.hab = WinInitialize(0);
            app.hmq = WinCreateMsgQueue(app.hab, 0);
            if (!RegisterMainClass()) {
                return 2;
            }
            frame = CreateMainWindow(HWND_DESKTOP, 0x43F, c.clientClass, "OS2 INI File Management", c.menu, 0, 0,
                                     0, 0, &client, 0, SWP_SHOW);
            WinDestroyMsgQueue(app.hmq);
            WinTerminate(app.hab);
            return frame == 0 ? 1 : 0;
        });
        ASSERT_TRUE(session.Running());
        EXPECT_TRUE(session.MessageBoxUp());
        EXPECT_TRUE(session.Shows("Window creation failed!")) << session.Screen();
        session.Key(VKey::Enter);
        EXPECT_EQ(session.Wait(), 1);
        EXPECT_EQ(frame, 0u);
    }
}

// The real binary, in a directory of its own with its own profiles; stdout
// and stdin either a pipe or a terminal (a pty) with the given TERM.
struct BinaryRun {
    int status = -1;
    std::string err;
};

BinaryRun RunBinary(bool withTerminal, const char* term) {
    const fs::path dir = fs::temp_directory_path() / ("talvero-startup-" + std::to_string(::getpid()));
    fs::create_directories(dir / "config");
    int errPipe[2];
    if (::pipe(errPipe) != 0) {
        return {};
    }
    int master = -1;
    pid_t pid = withTerminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
    if (pid == 0) {
        ::dup2(errPipe[1], 2);
        if (!withTerminal) {
            const int devnull = ::open("/dev/null", O_RDONLY);
            ::dup2(devnull, 0);
            ::dup2(errPipe[1], 1);  // standard output: a pipe
        }
        ::close(errPipe[0]);
        ::chdir(dir.c_str());
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::unsetenv("USER_INI");
        ::unsetenv("SYSTEM_INI");
        ::setenv("TERM", term, 1);
        // Under the leak checker: ncurses keeps what it allocated for a
        // terminal it could not set up.  That is the library's, and this test
        // is about the status and the message.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        ::execl(TALVERO_BINARY, TALVERO_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(errPipe[1]);
    BinaryRun run;
    char buffer[512];
    for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;) {
        run.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(errPipe[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    if (master >= 0) {
        ::close(master);
    }
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    fs::remove_all(dir);
    return run;
}

TEST(Startup, WithoutAUsableTerminalTheProgramSaysWhyAndEndsWithOne) {
    struct Case {
        const char* what;
        bool withTerminal;
        const char* term;
    };
    const Case cases[] = {
        {"standard output a pipe", false, "xterm"},
        {"an unknown TERM", true, "no-such-terminal-type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BinaryRun run = RunBinary(c.withTerminal, c.term);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("talvero: ", 0), 0u) << run.err;
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
    }
}

}  // namespace
