// The terminal backend: ncursesw shows the grid and reads keys and the mouse.
//
// Input waits in poll() on standard input and a self-pipe: Wake writes 'w'
// to the pipe, the SIGWINCH handler 'r'.  The mouse reports (xterm's SGR
// form) are read by our own decoder: ncurses merges reports that arrive
// together and loses clicks.  The terminal is restored by Close,
// at exit, and on the signals that end the process (platform/signals.h,
// whose termination signals wake the wait through the same pipe).

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp850.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/term/keys.h"
#include "platform/term/look.h"
#include "platform/term/probe.h"

#include <curses.h>  // last: its macros would spoil the headers above

namespace platform {
namespace {

using term::KeyCode;

constexpr int kDefaultEscDelayMs = 25;
constexpr int kDoubleClickMs = 400;
constexpr std::size_t kMaxCodesPerRead = 512;
constexpr std::size_t kDecodeWindow = 64;  // longer than any sequence the decoder waits for

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ValidString(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); }

void WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// What the signal handlers and the exit hook need; one terminal at a time.
std::atomic<bool> g_screenActive{false};
std::atomic<int> g_wakeFd{-1};
struct sigaction g_oldWinch {};
struct sigaction g_oldTstp {};
std::atomic<bool> g_titlePushed{false};
std::atomic<bool> g_mouseOn{false};

const char kTitlePop[] = "\033[23;0t";
// Button presses and releases and the wheel, reported in the SGR form.
const char kMouseOn[] = "\033[?1000h\033[?1006h";
const char kMouseOff[] = "\033[?1006l\033[?1000l";

// Gives the terminal back; safe to call more than once.
void RestoreTerminal() {
    if (!g_screenActive.exchange(false)) return;
    if (g_mouseOn) {
        (void)!::write(STDOUT_FILENO, kMouseOff, sizeof kMouseOff - 1);
        g_mouseOn = false;
    }
    endwin();
    if (g_titlePushed) {
        (void)!::write(STDOUT_FILENO, kTitlePop, sizeof kTitlePop - 1);
        g_titlePushed = false;
    }
}

bool IsHandler(const struct sigaction& sa) {
    return (sa.sa_flags & SA_SIGINFO) || (sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN);
}

void CallHandler(const struct sigaction& sa, int sig) {
    if (!IsHandler(sa)) return;
    if (sa.sa_flags & SA_SIGINFO) {
        sa.sa_sigaction(sig, nullptr, nullptr);
    } else {
        sa.sa_handler(sig);
    }
}

// Ctrl+Z: ncurses gives the terminal back, stops and takes it again on
// resumption; the mouse reports that it does not know of go off and on
// around it, or the shell would receive them.
extern "C" void OnTstp(int sig) {
    const int savedErrno = errno;
    if (g_mouseOn) (void)!::write(STDOUT_FILENO, kMouseOff, sizeof kMouseOff - 1);
    CallHandler(g_oldTstp, sig);
    if (g_mouseOn && g_screenActive) (void)!::write(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
    errno = savedErrno;
}

extern "C" void OnWinch(int sig) {
    const int savedErrno = errno;
    CallHandler(g_oldWinch, sig);
    const int fd = g_wakeFd.load();
    if (fd >= 0) (void)!::write(fd, "r", 1);
    errno = savedErrno;
}

void AtExitRestore() { RestoreTerminal(); }

attr_t CursesFlags(unsigned flags) {
    attr_t a = A_NORMAL;
    if (flags & term::kBold) a |= A_BOLD;
    if (flags & term::kReverse) a |= A_REVERSE;
    if (flags & term::kUnderline) a |= A_UNDERLINE;
    if (flags & term::kDim) a |= A_DIM;
    return a;
}

class TerminalBackend final : public Backend {
public:
    ~TerminalBackend() override { Close(); }

    bool Open(std::string& error) override;
    std::string Unusable() const override;
    void Close() override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Present(const Grid& grid, int cursorX, int cursorY) override;
    bool WaitInput(InputEvent& event, int timeoutMs) override;
    void Wake() override;
    void SetTitle(const std::string& title) override;

private:
    bool StartScreen(const std::string& termName, std::string& error);
    void SetModes();
    void SetUpColours();
    void SetUpExtendedKeys();
    void SetUpGlyphs();
    void InstallSignalHandlers();
    void RemoveSignalHandlers();
    bool ReadAvailable();
    bool ReadMore(int waitMs);
    // Drains the pipe; true when Wake was called.
    bool DrainPipe();
    void Finish(InputEvent& event);
    void DrawCell(int x, int y, const Cell& cell);

    bool open_ = false;
    bool handlersInstalled_ = false;
    bool tstpInstalled_ = false;
    SCREEN* screen_ = nullptr;
    int wakePipe_[2] = {-1, -1};
    int width_ = 0;
    int height_ = 0;
    int escDelayMs_ = kDefaultEscDelayMs;
    bool titleCapable_ = false;
    bool titleStack_ = false;
    bool mouse_ = false;
    int cursorVisible_ = -1;
    term::Palette palette_ = term::Palette::Mono;
    std::array<attr_t, static_cast<std::size_t>(Attr::Count)> attrs_{};
    std::array<short, static_cast<std::size_t>(Attr::Count)> pairs_{};
    std::array<wchar_t, 256> glyphs_{};
    Grid last_;
    bool fullRedraw_ = true;
    term::KeyDecoder decoder_;
    bool utf8Locale_ = true;
    term::Utf8Assembler utf8_;
    term::ClickTracker clicks_{kDoubleClickMs};
    std::deque<KeyCode> pending_;
};

// Why the terminal cannot be taken now; empty when it can.
std::string TerminalUnusable() {
    if (!::isatty(STDOUT_FILENO)) return "standard output is not a terminal";
    if (!::isatty(STDIN_FILENO)) return "standard input is not a terminal";
    const char* termEnv = std::getenv("TERM");
    if (termEnv == nullptr || *termEnv == '\0') return "the terminal type is not set (TERM)";
    if (g_screenActive.load()) return "the terminal is already in use";
    return {};
}

std::string TerminalBackend::Unusable() const {
    std::string why = TerminalUnusable();
    if (why.empty()) term::ProbeTerminal(std::getenv("TERM"), STDOUT_FILENO, why);
    return why;
}

bool TerminalBackend::Open(std::string& error) {
    if (open_) return true;
    error = TerminalUnusable();
    if (!error.empty()) return false;
    const std::string termName = std::getenv("TERM");

    // Wide characters in and out need the locale's character type.
    std::setlocale(LC_CTYPE, "");

    // The type is looked up first: a failed newterm would keep memory.
    if (!term::ProbeTerminal(termName, STDOUT_FILENO, error)) return false;
    if (!StartScreen(termName, error)) return false;
    SetModes();
    // xterm and the terminals that follow it report the mouse and take a title.
    const bool xtermLike = StartsWith(termName, "xterm") || StartsWith(termName, "tmux") ||
                           StartsWith(termName, "screen") || StartsWith(termName, "rxvt");
    mouse_ = xtermLike || ValidString(tigetstr("kmous"));

    SetUpColours();
    SetUpExtendedKeys();
    SetUpGlyphs();

    titleCapable_ = xtermLike || (termName != "linux" && termName != "dumb" && ValidString(tigetstr("tsl")));
    // The title stack (CSI 22 t keeps the title, CSI 23 t gives it back):
    // xterm's, which tmux has as well; GNU screen passes over it.
    titleStack_ = StartsWith(termName, "xterm") || StartsWith(termName, "tmux") || StartsWith(termName, "screen");

    getmaxyx(stdscr, height_, width_);
    fullRedraw_ = true;
    last_ = Grid();
    cursorVisible_ = -1;
    pending_.clear();

    if (mouse_) {
        WriteAll(STDOUT_FILENO, kMouseOn);
        g_mouseOn = true;
    }
    g_wakeFd = wakePipe_[1];
    InstallSignalHandlers();
    static bool atExitInstalled = false;
    if (!atExitInstalled) {
        std::atexit(AtExitRestore);
        atExitInstalled = true;
    }
    return true;
}

// The wake-up pipe and the curses screen on the terminal.
bool TerminalBackend::StartScreen(const std::string& termName, std::string& error) {
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    // newterm reports a failure with NULL instead of ending the process.
    screen_ = newterm(termName.c_str(), stdout, stdin);
    if (screen_ == nullptr) {
        error = "terminal type '" + termName + "' cannot be used";
        Close();
        return false;
    }
    set_term(screen_);
    open_ = true;
    g_screenActive = true;
    return true;
}

// Input character by character, no echo, keys decoded here, the escape delay.
void TerminalBackend::SetModes() {
    cbreak();
    // Ctrl+\ is a key (deselect all), not the signal that would end the
    // program with a core dump; Ctrl+C still interrupts.  Saved as the
    // program's mode, so that it holds after a suspend as well.
    if (struct termios tio{}; tcgetattr(STDIN_FILENO, &tio) == 0) {
        tio.c_cc[VQUIT] = _POSIX_VDISABLE;
        tcsetattr(STDIN_FILENO, TCSANOW, &tio);
        def_prog_mode();
    }
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    if (const char* delay = std::getenv("ESCDELAY"); delay != nullptr && *delay != '\0') {
        const int ms = std::atoi(delay);
        if (ms >= 0 && ms <= 1000) escDelayMs_ = ms;
    }
    set_escdelay(escDelayMs_);
    // The reports come through as characters for our decoder.
    keyok(KEY_MOUSE, FALSE);
}

void TerminalBackend::SetUpColours() {
    const bool noColor = std::getenv("NO_COLOR") != nullptr;
    const bool hasColours = !noColor && has_colors();
    if (hasColours) start_color();
    const int colours = hasColours ? COLORS : 0;
    palette_ = term::ChoosePalette(noColor, hasColours, colours, hasColours ? COLOR_PAIRS : 0);
    for (std::size_t i = 0; i < attrs_.size(); ++i) {
        const term::CellStyle style = term::StyleFor(static_cast<Attr>(i), palette_);
        attrs_[i] = CursesFlags(style.flags);
        pairs_[i] = 0;
        if (palette_ != term::Palette::Mono) {
            const auto pair = static_cast<short>(i + 1);
            init_pair(pair, style.fg, style.bg);
            pairs_[i] = pair;
        }
    }
}

void TerminalBackend::SetUpExtendedKeys() {
    // Shift+Tab is ESC [ Z from tmux, xterm and the others, whatever the
    // terminal's description calls it: linux names \E^I Shift+Tab and ESC [ Z
    // an extended key (kcbt2) that would reach us as a code of no meaning.
    if (const int code = key_defined("\033[Z"); code > 0) {
        decoder_.AddKey(code, term::KeyInfo{VKey::BackTab});
    } else {
        define_key("\033[Z", KEY_BTAB);
    }
    for (const std::string& name : term::ExtendedKeyNames()) {
        const char* sequence = tigetstr(name.c_str());
        if (!ValidString(sequence)) continue;
        const int code = key_defined(sequence);
        term::KeyInfo info;
        if (code > 0 && term::KeyFromExtendedName(name, info)) decoder_.AddKey(code, info);
    }
}

void TerminalBackend::SetUpGlyphs() {
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    utf8Locale_ = utf8;
    utf8_.Reset();
    for (int ch = 0; ch < 256; ++ch) {
        const auto byte = static_cast<std::uint8_t>(ch);
        const char32_t glyph = ch == 0 ? U' ' : Cp850Glyph(byte);
        const auto wide = static_cast<wchar_t>(glyph);
        if (utf8 && ::wcwidth(wide) == 1) {
            glyphs_[byte] = wide;
        } else {
            glyphs_[byte] = static_cast<wchar_t>(term::AsciiFallback(byte));
        }
    }
}

void TerminalBackend::InstallSignalHandlers() {
    handlersInstalled_ = true;
    // The signals that end the program give the terminal back first and
    // wake the wait (the handlers are platform/signals.cpp's).
    SetTerminalRestore(RestoreTerminal);
    SetSignalWakeFd(wakePipe_[1]);
    struct sigaction winch {};
    sigemptyset(&winch.sa_mask);
    winch.sa_handler = OnWinch;
    winch.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &winch, &g_oldWinch);
    tstpInstalled_ = false;
    struct sigaction old {};
    if (sigaction(SIGTSTP, nullptr, &old) == 0 && IsHandler(old)) {
        struct sigaction tstp = old;
        tstp.sa_flags &= ~SA_SIGINFO;
        tstp.sa_handler = OnTstp;
        g_oldTstp = old;
        sigaction(SIGTSTP, &tstp, nullptr);
        tstpInstalled_ = true;
    }
}

void TerminalBackend::RemoveSignalHandlers() {
    if (!handlersInstalled_) return;
    handlersInstalled_ = false;
    SetSignalWakeFd(-1);
    SetTerminalRestore(nullptr);
    sigaction(SIGWINCH, &g_oldWinch, nullptr);
    if (tstpInstalled_) sigaction(SIGTSTP, &g_oldTstp, nullptr);
}

void TerminalBackend::Close() {
    if (open_) {
        RemoveSignalHandlers();
        g_wakeFd = -1;
        RestoreTerminal();
        delscreen(screen_);
        screen_ = nullptr;
        open_ = false;
    } else if (screen_ != nullptr) {
        delscreen(screen_);
        screen_ = nullptr;
    }
    for (int& fd : wakePipe_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TerminalBackend::DrawCell(int x, int y, const Cell& cell) {
    auto role = static_cast<std::size_t>(cell.attr);
    if (role >= attrs_.size()) role = 0;
    const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs_[role], pairs_[role], nullptr);
    mvwadd_wch(stdscr, y, x, &cc);
}

void TerminalBackend::Present(const Grid& grid, int cursorX, int cursorY) {
    if (!open_) return;
    const bool full = fullRedraw_ || last_.Width() != grid.Width() || last_.Height() != grid.Height();
    if (full) werase(stdscr);
    const int w = std::min(grid.Width(), width_);
    const int h = std::min(grid.Height(), height_);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Cell& cell = grid.At(x, y);
            if (!full && last_.At(x, y) == cell) continue;
            DrawCell(x, y, cell);
        }
    }
    last_ = grid;
    fullRedraw_ = false;

    const bool show = cursorX >= 0 && cursorY >= 0 && cursorX < width_ && cursorY < height_;
    if (show) wmove(stdscr, cursorY, cursorX);
    if (cursorVisible_ != (show ? 1 : 0)) {
        curs_set(show ? 1 : 0);
        cursorVisible_ = show ? 1 : 0;
    }
    wnoutrefresh(stdscr);
    doupdate();
}

bool TerminalBackend::ReadAvailable() {
    bool any = false;
    // Bytes, not wide characters: the wide read throws away all the input
    // that came with a byte that is not UTF-8; our own assembly drops that byte.
    for (std::size_t n = 0; n < kMaxCodesPerRead; ++n) {
        const int code = wgetch(stdscr);
        if (code == ERR) break;
        any = true;
        if (code >= KEY_MIN) {
            utf8_.Reset();
            if (code == KEY_MOUSE) {
                MEVENT me{};
                if (getmouse(&me) == OK) pending_.push_back(KeyCode::Mouse(me.x, me.y, me.bstate));
            } else {
                pending_.push_back(KeyCode::Key(code));
            }
        } else if (utf8Locale_) {
            char32_t ch = 0;
            if (utf8_.Feed(static_cast<std::uint8_t>(code), ch)) pending_.push_back(KeyCode::Char(ch));
        } else if (const wint_t wide = ::btowc(code); wide != WEOF) {
            pending_.push_back(KeyCode::Char(static_cast<char32_t>(wide)));  // a one-byte character set
        }
    }
    return any;
}

bool TerminalBackend::ReadMore(int waitMs) {
    if (ReadAvailable()) return true;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, waitMs) <= 0) return false;
    return ReadAvailable();
}

bool TerminalBackend::DrainPipe() {
    bool woken = false;
    char buf[64];
    for (;;) {
        const ssize_t n = ::read(wakePipe_[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) woken = woken || buf[i] == 'w';
    }
    return woken;
}

void TerminalBackend::Finish(InputEvent& event) {
    if (event.type == InputEvent::Type::Resize) {
        getmaxyx(stdscr, height_, width_);
        fullRedraw_ = true;
    } else if (event.type == InputEvent::Type::Char && event.ctrl && !event.alt && event.ch == 'l') {
        // Ctrl+L: something else wrote over the screen (a console message, say);
        // the next Present clears it and draws every cell anew.
        clearok(curscr, TRUE);
        fullRedraw_ = true;
    } else if (event.type == InputEvent::Type::Mouse) {
        if (event.mouse == MouseKind::Press && clicks_.Press(event.x, event.y, NowMs())) {
            event.mouse = MouseKind::DoubleClick;
        }
    }
}

bool TerminalBackend::WaitInput(InputEvent& event, int timeoutMs) {
    if (!open_) return false;
    const std::int64_t deadline = timeoutMs >= 0 ? NowMs() + timeoutMs : -1;
    for (;;) {
        if (!pending_.empty()) {
            // An event takes a few codes at the most: a window of them will
            // do, and a long paste is not copied once for every key in it.
            const auto window = static_cast<std::ptrdiff_t>(std::min(pending_.size(), kDecodeWindow));
            std::vector<KeyCode> codes(pending_.begin(), pending_.begin() + window);
            InputEvent decoded;
            std::size_t used = decoder_.Decode(codes, false, decoded);
            if (used == 0) {
                // An Esc or part of a sequence: what follows within the
                // escape delay belongs to it.
                if (ReadMore(escDelayMs_)) continue;
                used = decoder_.Decode(codes, true, decoded);
            }
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
            if (decoded.type != InputEvent::Type::None) {
                Finish(decoded);
                event = decoded;
                return true;
            }
            continue;
        }
        if (ReadAvailable()) continue;

        int waitMs = -1;
        if (deadline >= 0) {
            const std::int64_t left = deadline - NowMs();
            if (left <= 0) return false;
            waitMs = static_cast<int>(left);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int rc = ::poll(fds, 2, waitMs);
        if (rc < 0 && errno != EINTR) return false;
        if (fds[1].revents & POLLIN) {
            if (DrainPipe()) return false;  // woken
        }
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !ReadAvailable()) {
            // The terminal has gone: nothing can be shown or read any more,
            // and waiting on it would only spin.  The program ends as a
            // hang-up ends it (saving what it holds), also when hang-ups are
            // ignored.
            RestoreTerminal();
            RequestTermination(SIGHUP);
            return false;
        }
        // Input, a resize (ncurses reports it as KEY_RESIZE) or a signal: read.
    }
}

void TerminalBackend::Wake() {
    const int fd = wakePipe_[1];
    if (fd >= 0) (void)!::write(fd, "w", 1);
}

void TerminalBackend::SetTitle(const std::string& title) {
    if (!open_ || !titleCapable_) return;
    std::string clean;
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto b = static_cast<unsigned char>(title[i]);
        if (b < 0x20 || b == 0x7F) continue;  // no control characters inside the sequence
        if (b >= 0x80 && !utf8Locale_) {
            if ((b & 0xC0) != 0x80) clean += '?';
            continue;
        }
        if (b == 0xC2 && i + 1 < title.size()) {  // C1 controls U+0080-U+009F
            const auto next = static_cast<unsigned char>(title[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                ++i;
                continue;
            }
        }
        clean += static_cast<char>(b);
    }
    std::string out;
    if (titleStack_ && !g_titlePushed) {
        out += "\033[22;0t";  // keep the old title to give it back at the end
        g_titlePushed = true;
    }
    out += "\033]0;" + clean + "\007";
    WriteAll(STDOUT_FILENO, out);
}

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend() { return std::make_unique<TerminalBackend>(); }

}  // namespace platform
