// The terminal backend on a real pseudo-terminal: a child process opens it
// and reports what it reads, the test plays the terminal on the other side
// (writes what keys send, reads what the screen gets, resizes the window).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/term/probe.h"
#include "support/patience.h"

using platform::Attr;
using platform::Backend;
using platform::Grid;
using platform::InputEvent;
using platform::MouseKind;
using platform::VKey;

namespace {

// How the child reports: one line per event.
std::string Describe(const InputEvent& ev) {
    std::string s;
    switch (ev.type) {
    case InputEvent::Type::None: return "none";
    case InputEvent::Type::Char: s = "char " + std::to_string(ev.ch); break;
    case InputEvent::Type::Key: s = "key " + std::to_string(static_cast<int>(ev.key)); break;
    case InputEvent::Type::Mouse:
        s = "mouse " + std::to_string(static_cast<int>(ev.mouse)) + " " + std::to_string(ev.x) + "," +
            std::to_string(ev.y);
        break;
    case InputEvent::Type::Resize: s = "resize"; break;
    case InputEvent::Type::Lacking: s = "lacking " + std::to_string(static_cast<unsigned>(ev.lacking)); break;
    }
    if (ev.alt) s += " alt";
    if (ev.shift) s += " shift";
    if (ev.ctrl) s += " ctrl";
    return s;
}

std::string KeyLine(VKey key, const char* mods = "") {
    return "key " + std::to_string(static_cast<int>(key)) + mods;
}

// The child's side: the backend and a line-based report to the parent.
struct Child {
    int report = -1;
    void Say(const std::string& line) const {
        const std::string l = line + "\n";
        (void)!::write(report, l.data(), l.size());
    }
};

// A child process on a new pseudo-terminal of 80x24.
class PtySession {
public:
    PtySession(const std::vector<std::pair<const char*, const char*>>& env,
               const std::function<void(const Child&)>& body, bool stdoutNotTty = false) {
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        winsize ws{};
        ws.ws_row = 24;
        ws.ws_col = 80;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            ::close(pipeFds[0]);
            // The signals that the tests send or type come with their default
            // actions, also when the test program was started with them
            // ignored (as a shell starts a job in the background) or blocked.
            for (const int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGUSR1}) std::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const auto& [name, value] : env) {
                if (value == nullptr) {
                    ::unsetenv(name);
                } else {
                    ::setenv(name, value, 1);
                }
            }
            if (stdoutNotTty) {
                int devnull = ::open("/dev/null", O_WRONLY);
                ::dup2(devnull, STDOUT_FILENO);
            }
            Child child{pipeFds[1]};
            body(child);
            child.Say("end");
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        report_ = pipeFds[0];
        // Writes to the terminal never block: see Send.
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        reader_ = std::thread([this] { ReadScreen(); });
    }

    ~PtySession() {
        if (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) ::close(master_);
        if (report_ >= 0) ::close(report_);
    }

    // Types what a terminal sends for keys.  A long input fills the
    // terminal's buffer and goes in as the child reads it: the writes never
    // block (a wait for room that no wake-up ends would hang the test), and
    // the reports that come meanwhile are kept for Next, so that the child
    // never waits for the test to read them.  Gives up after a long time
    // without room.
    void Send(const std::string& bytes) {
        std::size_t done = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvero_test::kPatienceMs);
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvero_test::kPatienceMs);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the terminal took no more input";
                return;
            }
            pollfd fds[2] = {{master_, POLLOUT, 0}, {report_, POLLIN, 0}};
            ::poll(fds, 2, 20);
            if ((fds[1].revents & POLLIN) && !ReadReport()) return;
        }
    }

    // The next report line; "" after a long time without one.
    std::string Next() {
        for (;;) {
            const auto nl = pending_.find('\n');
            if (nl != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return line;
            }
            pollfd fd{report_, POLLIN, 0};
            if (::poll(&fd, 1, talvero_test::kPatienceMs) <= 0 || !ReadReport()) return "";
        }
    }

    void Resize(int cols, int rows) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }

    // Everything the child wrote to its terminal so far.
    std::string Screen() {
        std::lock_guard lock(mutex_);
        return screen_;
    }

    // Closes the terminal's side, as when the terminal window is closed.
    void Signal(int sig) const { ::kill(pid_, sig); }

    // Waits until the child has written text to its terminal and then sleeps
    // in the kernel (its wait for input) at two looks 20 ms apart: a signal
    // sent then meets the program's wait, not the middle of its first drawing.
    bool WaitUntilIdle(const std::string& text) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(talvero_test::kPatienceMs);
        int sleeping = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            sleeping = Screen().find(text) != std::string::npos && ChildSleeps() ? sleeping + 1 : 0;
            if (sleeping == 2) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void HangUp() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        ::close(master_);
        master_ = -1;
    }

    // The pty's line settings as the child left them.
    termios Settings() const {
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }

    // Waits for the child to end and for all that it wrote to be read; a
    // child that has not ended after a long time is killed (-1).
    int Wait() {
        int status = 0;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(talvero_test::kPatienceMs);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the child did not end";
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        if (reader_.joinable()) reader_.join();  // it ends when the terminal closes
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

private:
    // Whether the child's state in /proc is S (asleep in the kernel).
    bool ChildSleeps() const {
        const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        if (n <= 0) return false;
        buf[n] = '\0';
        const char* paren = std::strrchr(buf, ')');  // the name may hold spaces
        return paren != nullptr && paren[1] == ' ' && paren[2] == 'S';
    }

    // What the report pipe holds now, kept for Next; false at its end.
    bool ReadReport() {
        char buf[4096];
        const ssize_t n = ::read(report_, buf, sizeof buf);
        if (n <= 0) return false;
        pending_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    void ReadScreen() {
        while (!stop_) {
            pollfd fd{master_, POLLIN, 0};
            const int rc = ::poll(&fd, 1, 50);
            if (rc == 0) continue;
            if (rc < 0) break;
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) break;
            std::lock_guard lock(mutex_);
            screen_.append(buf, static_cast<std::size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int report_ = -1;
    std::string pending_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string screen_;
};

// The child's usual start: open the backend and say so.
std::unique_ptr<Backend> OpenOrSay(const Child& child) {
    auto backend = platform::MakeTerminalBackend();
    std::string error;
    if (!backend->Open(error)) {
        child.Say("error " + error);
        return nullptr;
    }
    child.Say("open " + std::to_string(backend->Width()) + "x" + std::to_string(backend->Height()));
    return backend;
}

// Reports every event until n have come.
void ReportEvents(const Child& child, Backend& backend, int n) {
    for (int i = 0; i < n;) {
        InputEvent ev;
        if (!backend.WaitInput(ev, 10000)) {
            child.Say("timeout");
            return;
        }
        child.Say(Describe(ev));
        ++i;
    }
}

// Opens the backend, shows an empty screen (mouse reporting is on from here)
// and reports every event until the end.
void ShowAndReport(const Child& child) {
    auto backend = OpenOrSay(child);
    if (!backend) return;
    Grid grid(backend->Width(), backend->Height());
    backend->Present(grid, -1, -1);
    child.Say("shown");
    ReportEvents(child, *backend, 100000);
}

// Opens the backend (with a title) and waits for input until the end.
// Waits as the program's loop does, with its signal handlers, until a
// termination signal; then gives the terminal back and ends with 128 + it.
void OpenAndWait(const Child& child, const char* title = nullptr) {
    platform::InstallSignalHandlers();
    auto backend = OpenOrSay(child);
    if (!backend) return;
    if (title != nullptr) backend->SetTitle(title);
    InputEvent ev;
    while (platform::TerminationSignal() == 0) backend->WaitInput(ev, -1);
    backend->Close();
    ::_exit(128 + platform::TerminationSignal());
}

const std::vector<std::pair<const char*, const char*>> kXterm = {
    {"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}, {"NO_COLOR", nullptr}, {"ESCDELAY", nullptr}};

TEST(TerminalProbe, TypesAreLookedUpWithoutTakingTheTerminal) {
    std::string error;
    EXPECT_TRUE(platform::term::ProbeTerminal("xterm-256color", STDOUT_FILENO, error)) << error;
    EXPECT_FALSE(platform::term::ProbeTerminal("xyz-no-such-terminal", STDOUT_FILENO, error));
    EXPECT_EQ(error, "unknown terminal type 'xyz-no-such-terminal'");
    EXPECT_FALSE(platform::term::ProbeTerminal("dumb", STDOUT_FILENO, error));
    EXPECT_EQ(error, "terminal type 'dumb' cannot place the cursor");
}

TEST(TerminalPty, StartUpFailuresGiveOneLineReasons) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        bool stdoutNotTty;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{{"TERM", "xterm-256color"}}, true, "error standard output is not a terminal"},
        {{{"TERM", "xyz-no-such-terminal"}}, false, "error unknown terminal type 'xyz-no-such-terminal'"},
        {{{"TERM", nullptr}}, false, "error the terminal type is not set (TERM)"},
        {{{"TERM", "dumb"}}, false, "error terminal type 'dumb' cannot place the cursor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        PtySession pty(c.env, [](const Child& child) { OpenOrSay(child); }, c.stdoutNotTty);
        EXPECT_EQ(pty.Next(), c.expected);
        EXPECT_EQ(pty.Next(), "end");
        EXPECT_EQ(pty.Wait(), 0);
    }
}

TEST(TerminalPty, KeysEscAloneAltAndTheMouse) {
    PtySession pty(kXterm, ShowAndReport);
    ASSERT_EQ(pty.Next(), "open 80x24");
    ASSERT_EQ(pty.Next(), "shown");

    const std::vector<std::pair<std::string, std::string>> steps = {
        {"\033", KeyLine(VKey::Esc)},               // Esc alone, after the delay
        {"\033f", "char 102 alt"},                   // Alt+F as a terminal sends it
        {"\033 ", "char 32 alt"},                    // Alt+Space
        {"\033\033OS", KeyLine(VKey::F4, " alt")},   // Alt+F4 as Esc + the F4 sequence
        {"\033\033", KeyLine(VKey::Esc)},            // two Escs are two Escs
        {"", KeyLine(VKey::Esc)},
        {"\033[1;3S", KeyLine(VKey::F4, " alt")},    // xterm's own Alt+F4
        {"\033OP", KeyLine(VKey::F1)},
        {"\033[21~", KeyLine(VKey::F10)},
        {"\033[Z", KeyLine(VKey::BackTab)},
        {"\033[A", KeyLine(VKey::Up)},
        {"\033OH", KeyLine(VKey::Home)},
        {"\033[1~", KeyLine(VKey::Home)},
        {"\033[4~", KeyLine(VKey::End)},
        {"\033[6~", KeyLine(VKey::PageDown)},
        {"\033[3~", KeyLine(VKey::Delete)},
        {"\r", KeyLine(VKey::Enter)},
        {"\t", KeyLine(VKey::Tab)},
        {"\177", KeyLine(VKey::Backspace)},
        {"\034", "char 92 ctrl"},                   // Ctrl+\ arrives: the quit signal is off
        {"\037", "char 47 ctrl"},                   // Ctrl+/ as a terminal sends it
        {"\xc3\xa9", "char 130"},                    // é in UTF-8: code page 850 0x82
        {"\xe2\x82\xac", "lacking 8364"},            // € has no place in code page 850: not typed, but told
        {"a", "char 97"},
        // Two clicks on the same cell at once: a press, then a double click.
        {"\033[<0;5;3M\033[<0;5;3m\033[<0;5;3M\033[<0;5;3m", "mouse 0 4,2"},
        {"", "mouse 1 4,2"},
        {"\033[<64;5;3M", "mouse 2 4,2"},
        {"\033[<65;5;3M", "mouse 3 4,2"},
    };
    for (const auto& [bytes, expected] : steps) {
        SCOPED_TRACE(expected);
        pty.Send(bytes);
        EXPECT_EQ(pty.Next(), expected);
    }

    // A paste: every character, in order, with the Esc-prefixed key inside it.
    std::string paste(2000, 'x');
    paste.replace(1000, 3, "\033OP");
    pty.Send(paste);
    int chars = 0;
    for (int i = 0; i < 1998; ++i) {
        const std::string line = pty.Next();
        if (i == 1000) {
            EXPECT_EQ(line, KeyLine(VKey::F1));
        } else if (line == "char 120") {
            ++chars;
        }
    }
    EXPECT_EQ(chars, 1997);
}

// The linux console's description names \E^I for Shift+Tab and nothing for
// ESC [ Z, which tmux and most terminals send: both are Shift+Tab.
TEST(TerminalPty, ShiftTabIsEscBracketZWhateverTheDescriptionSays) {
    PtySession pty({{"TERM", "linux"}, {"LC_ALL", "C.UTF-8"}, {"NO_COLOR", nullptr}, {"ESCDELAY", nullptr}},
                   ShowAndReport);
    ASSERT_EQ(pty.Next(), "open 80x24");
    ASSERT_EQ(pty.Next(), "shown");
    for (const auto& [bytes, expected] : std::vector<std::pair<std::string, std::string>>{
             {"\033[Z", KeyLine(VKey::BackTab)},
             {"\033\t", KeyLine(VKey::BackTab)},
             {"\033[A", KeyLine(VKey::Up)},
             {"\033", KeyLine(VKey::Esc)},
             {"\033f", "char 102 alt"}}) {
        SCOPED_TRACE(expected);
        pty.Send(bytes);
        EXPECT_EQ(pty.Next(), expected);
    }
}

// Garbage from the terminal (every byte but the few that the line discipline
// turns into signals or flow control, broken and overlong sequences among
// them), then a click far beyond the screen and a key: the backend lives
// through it, reports the click as it came and the key after it.
TEST(TerminalPty, GarbageAndAClickBeyondTheScreenAreSurvived) {
    PtySession pty(kXterm, ShowAndReport);
    ASSERT_EQ(pty.Next(), "open 80x24");
    ASSERT_EQ(pty.Next(), "shown");
    // A byte that is not UTF-8 costs that byte alone, not what came with it.
    pty.Send("a\xff" "b\xc3" "c\x80" "d\xc3\xa9");
    for (const char* expected : {"char 97", "char 98", "char 99", "char 100", "char 130"})
        EXPECT_EQ(pty.Next(), expected);
    std::string garbage;
    unsigned state = 12345;
    while (garbage.size() < 20000) {
        state = state * 1103515245u + 12345u;
        const auto b = static_cast<char>((state >> 16) & 0xFF);
        if (std::strchr("\x03\x0f\x11\x13\x16\x19\x1a\x1cQ", b) == nullptr || b == '\0') garbage += b;
        if (garbage.size() % 997 == 0) garbage += "\033[" + std::string(40, '9') + ";\033O\033[<0;1;";
    }
    // Plain characters and two Escs close whatever the garbage left open.
    garbage += "zzzz\033\033";
    pty.Send(garbage + "\033[<0;60000;99999MQ");
    bool click = false;
    bool key = false;
    for (int i = 0; i < 40000 && !key; ++i) {
        const std::string line = pty.Next();
        ASSERT_NE(line, "") << "the backend stopped reporting";
        click = click || line == "mouse 0 59999,99998";
        key = line == "char 81";
    }
    EXPECT_TRUE(click);
    EXPECT_TRUE(key);
}

TEST(TerminalPty, WakeTimeoutResizeTitleAndRestore) {
    PtySession pty(kXterm, [](const Child& child) {
        auto backend = OpenOrSay(child);
        if (!backend) return;
        InputEvent ev;
        child.Say(backend->WaitInput(ev, 30) ? "input" : "timeout");
        std::thread waker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            backend->Wake();
        });
        child.Say(backend->WaitInput(ev, -1) ? "input" : "woken");
        waker.join();
        child.Say("resize now");
        if (backend->WaitInput(ev, 10000)) {
            child.Say(Describe(ev) + " " + std::to_string(backend->Width()) + "x" +
                      std::to_string(backend->Height()));
        }
        Grid grid(backend->Width(), backend->Height());
        grid.At(0, 0) = platform::Cell{0xC9, Attr::TitleActive};  // ╔
        grid.At(1, 0) = platform::Cell{0x8E, Attr::TitleActive};  // Ä
        backend->Present(grid, 3, 0);
        backend->SetTitle("OS2 INI File Management\033]0;evil\007");
        backend->Close();
        termios t{};
        ::tcgetattr(STDIN_FILENO, &t);
        child.Say((t.c_lflag & ICANON) && (t.c_lflag & ECHO) ? "restored" : "raw");
    });
    ASSERT_EQ(pty.Next(), "open 80x24");
    EXPECT_EQ(pty.Next(), "timeout");
    EXPECT_EQ(pty.Next(), "woken");
    ASSERT_EQ(pty.Next(), "resize now");
    pty.Resize(100, 30);
    EXPECT_EQ(pty.Next(), "resize 100x30");
    EXPECT_EQ(pty.Next(), "restored");
    EXPECT_EQ(pty.Next(), "end");
    EXPECT_EQ(pty.Wait(), 0);

    const std::string screen = pty.Screen();
    EXPECT_NE(screen.find("\xe2\x95\x94"), std::string::npos);  // ╔ in UTF-8
    EXPECT_NE(screen.find("\xc3\x84"), std::string::npos);      // Ä
    // The title, with the control characters inside it taken out.
    EXPECT_NE(screen.find("\033]0;OS2 INI File Management]0;evil\007"), std::string::npos);
    EXPECT_NE(screen.find("\033[44m"), std::string::npos);      // the blue of the title bar
    // The mouse reports were asked for and, at the end, turned off again.
    const auto on = screen.find("\033[?1006h");
    const auto off = screen.find("\033[?1006l");
    EXPECT_NE(on, std::string::npos);
    EXPECT_NE(off, std::string::npos);
    EXPECT_LT(on, off);
}

TEST(TerminalPty, AHangUpEndsTheWaitEvenWhenHangUpsAreIgnored) {
    // A terminal that has gone is not waited on for ever: the wait ends as a
    // hang-up ends it, also when hang-ups are ignored.
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "ignored" : "not ignored");
        PtySession pty(kXterm, [ignored](const Child& child) {
            if (ignored) std::signal(SIGHUP, SIG_IGN);
            OpenAndWait(child);
        });
        ASSERT_EQ(pty.Next(), "open 80x24");
        pty.HangUp();
        EXPECT_EQ(pty.Wait(), 128 + SIGHUP);
    }
}

// Every signal that ends the process gives the terminal back first: the line
// settings, the mouse reports and the title are as before the program.
TEST(TerminalPty, AFatalSignalGivesTheTerminalBack) {
    for (const int sig : {SIGUSR1, SIGPIPE, SIGQUIT, SIGABRT, SIGTERM, SIGRTMIN + 1}) {
        SCOPED_TRACE(sig);
        PtySession pty(kXterm, [](const Child& child) { OpenAndWait(child, "Talvero"); });
        ASSERT_EQ(pty.Next(), "open 80x24");
        ASSERT_TRUE(pty.WaitUntilIdle("Talvero"));
        EXPECT_FALSE(pty.Settings().c_lflag & ICANON);
        pty.Signal(sig);
        // A termination signal ends the wait (the program then saves and
        // ends); the others end the process as they do by default.
        EXPECT_EQ(pty.Wait(), sig == SIGTERM ? 128 + sig : 1000 + sig);
        const termios restored = pty.Settings();
        EXPECT_TRUE(restored.c_lflag & ICANON);
        EXPECT_TRUE(restored.c_lflag & ECHO);
        const std::string screen = pty.Screen();
        EXPECT_NE(screen.find("\033[?1000l"), std::string::npos);  // no more mouse reports
        EXPECT_NE(screen.find("\033[?1049l"), std::string::npos);  // out of the alternate screen
    }
}

// A signal that the program was started with ignored (as nohup and a shell's
// background jobs start it) stays ignored: it neither ends the program nor
// takes the terminal from it; a SIGTERM after it ends the program as ever.
TEST(TerminalPty, ASignalIgnoredFromTheStartStaysIgnored) {
    for (const int sig : {SIGUSR1, SIGPIPE, SIGQUIT, SIGRTMIN + 1}) {
        SCOPED_TRACE(sig);
        PtySession pty(kXterm, [sig](const Child& child) {
            std::signal(sig, SIG_IGN);
            OpenAndWait(child, "Talvero");
        });
        ASSERT_EQ(pty.Next(), "open 80x24");
        ASSERT_TRUE(pty.WaitUntilIdle("Talvero"));
        pty.Signal(sig);
        ::usleep(50000);
        EXPECT_FALSE(pty.Settings().c_lflag & ICANON) << "the terminal is still the program's";
        pty.Signal(SIGTERM);
        EXPECT_EQ(pty.Wait(), 128 + SIGTERM);
    }
}

TEST(TerminalPty, CtrlCGivesTheTerminalBackAndEnds) {
    PtySession pty(kXterm, [](const Child& child) { OpenAndWait(child, "Talvero"); });
    ASSERT_EQ(pty.Next(), "open 80x24");
    ASSERT_TRUE(pty.WaitUntilIdle("Talvero"));
    const termios raw = pty.Settings();
    EXPECT_FALSE(raw.c_lflag & ICANON);
    pty.Send("\003");
    EXPECT_EQ(pty.Wait(), 128 + SIGINT);
    const termios restored = pty.Settings();
    EXPECT_TRUE(restored.c_lflag & ICANON);
    EXPECT_TRUE(restored.c_lflag & ECHO);
    const std::string screen = pty.Screen();
    EXPECT_NE(screen.find("\033[?1000l"), std::string::npos);  // no more mouse reports
    EXPECT_NE(screen.find("\033[23;0t"), std::string::npos);   // the old title back
}

TEST(TerminalPty, NoColorAndAsciiLocale) {
    PtySession pty({{"TERM", "xterm-256color"}, {"LC_ALL", "C"}, {"NO_COLOR", "1"}}, [](const Child& child) {
        auto backend = OpenOrSay(child);
        if (!backend) return;
        Grid grid(backend->Width(), backend->Height());
        const std::string text = "\xC9\xCD\xBB \x8E\x82 \xB3";  // ╔═╗ Äé │
        for (std::size_t i = 0; i < text.size(); ++i) {
            grid.At(static_cast<int>(i), 0) = {static_cast<std::uint8_t>(text[i]), Attr::TitleActive};
        }
        backend->Present(grid, -1, -1);
        backend->Close();
        child.Say("done");
    });
    ASSERT_EQ(pty.Next(), "open 80x24");
    ASSERT_EQ(pty.Next(), "done");
    EXPECT_EQ(pty.Wait(), 0);
    const std::string screen = pty.Screen();
    EXPECT_NE(screen.find("+-+ Ae |"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\033[44m"), std::string::npos);  // no colours
    EXPECT_EQ(screen.find("\033[34m"), std::string::npos);
    EXPECT_NE(screen.find(";7m"), std::string::npos);      // but reverse video
}

}  // namespace
