// Headless sessions: a program thread against the in-memory backend.
#include "support/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/pm/headless.h"

namespace talvero_test {

namespace {
// Runs an entry routine on its own thread and lets the test thread drive it through a shared
// HeadlessLink. Start lays out the session's directory, sets the environment, installs the backend
// and only then launches the thread. Input goes one way, pushed on the link and followed by
// WaitIdle, and what the program shows comes back through the link's screen and view. WaitUntil
// and OnProgramThread post work to the program thread instead. The thread marks the link ended as
// its last act, on which Wait and the destructor rely before they join it. The environment belongs
// to the whole process, so the destructor puts it back.
constexpr int kIdleTimeoutMs = kPatienceMs;

// Turns a byte offset in a row into a screen column, by skipping UTF-8 continuation bytes
// (10xxxxxx). Text found after "│ " starts at byte 4, as the line character takes three bytes, but
// at column 2.
std::size_t CodePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}
}  // namespace

struct HeadlessSession::Impl {
    int width;
    int height;
    std::string dir;
    std::map<std::string, std::string> env;
    // What each changed variable held before the session; nullopt means that it did not exist, so
    // that RestoreEnv removes it rather than leaving it empty.
    std::map<std::string, std::optional<std::string>> savedEnv;
    // Null until Start; the readers below test it and give an empty or default answer before then.
    std::shared_ptr<platform::HeadlessLink> link;
    std::thread thread;
    int result = -1;

    void SetVar(const std::string& name, const std::string& value) {
        // Only the first change of a name records the old value. Start may set USER_INI twice, for
        // a planted profile and then for the test's own value, and the second must not save the
        // first as the original.
        if (!savedEnv.count(name)) {
            const char* old = std::getenv(name.c_str());
            savedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    void UnsetVar(const std::string& name) {
        // Called only to record the old value; the empty value it sets is removed at once.
        SetVar(name, "");
        unsetenv(name.c_str());
    }
    void RestoreEnv() {
        for (auto& [name, value] : savedEnv) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        savedEnv.clear();
    }
};

HeadlessSession::HeadlessSession(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->width = width;
    impl_->height = height;
    std::string base = std::filesystem::temp_directory_path().string() + "/talvero-session-XXXXXX";
    // mkdtemp replaces the six X's in place, so base holds the real directory name afterwards.
    if (!mkdtemp(base.data())) {
        ADD_FAILURE() << "cannot create a session directory";
    }
    impl_->dir = base;
}

HeadlessSession::~HeadlessSession() {
    Impl& s = *impl_;
    if (s.thread.joinable()) {
        // Close the way a user would (each Alt+F4 closes the innermost dialog
        // or, last, the main window), then insist.
        for (int i = 0; i < 6 && !s.link->Ended(); ++i) {
            // Up to six rounds of at most a second each; the loop stops as soon as the program has
            // ended, and a session that needs one Alt+F4 gets only one.
            platform::InputEvent e;
            e.type = platform::InputEvent::Type::Key;
            e.key = platform::VKey::F4;
            e.alt = true;
            s.link->Push(e);
            s.link->WaitEnded(1000);
        }
        // Posts the quit message again every 250 ms, for at most about five seconds in all.
        for (int i = 0; i < 20 && !s.link->Ended(); ++i) {
            WinPostMsg(0, WM_QUIT, 0, 0);
            s.link->WaitEnded(250);
        }
        // A join on a thread that has not ended could block the test run for good, while
        // destroying a joinable std::thread terminates the process; hence the failure and the
        // detach.
        if (s.link->Ended()) {
            s.thread.join();
        } else {
            ADD_FAILURE() << "the program thread did not end";
            s.thread.detach();
        }
    }
    if (!s.thread.joinable()) platform::ResetWindowSystem();
    s.RestoreEnv();
    // With an error code remove_all reports a failure to delete without throwing, which a
    // destructor must not do.
    std::error_code ec;
    if (!s.dir.empty()) std::filesystem::remove_all(s.dir, ec);
}

std::string HeadlessSession::TempDir() const { return impl_->dir; }

// Only stores the value; the process environment changes at the next Start.
void HeadlessSession::SetEnv(const std::string& name, const std::string& value) { impl_->env[name] = value; }

void HeadlessSession::Start(std::function<int()> entry) {
    Impl& s = *impl_;
    // The thread stays joinable until Wait has joined it, even when the entry routine has already
    // returned.
    if (s.thread.joinable()) {
        ADD_FAILURE() << "session already started";
        return;
    }
    std::string root = s.dir + "/root";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(s.dir + "/config");
    // A profile that the test put in the session's directory (OS2.INI,
    // OS2SYS.INI) is named by USER_INI or SYSTEM_INI; otherwise the variable
    // is unset and the first start makes the starter desktop at the default
    // location, below config/.  A USER_INI or SYSTEM_INI of the test's own is
    // used as it is.
    for (const auto& [variable, file] : {std::pair{"USER_INI", "/OS2.INI"}, std::pair{"SYSTEM_INI", "/OS2SYS.INI"}}) {
        if (std::filesystem::exists(s.dir + file)) {
            s.SetVar(variable, s.dir + file);
        } else {
            s.UnsetVar(variable);
        }
    }
    s.SetVar("XDG_CONFIG_HOME", s.dir + "/config");
    // Comes after the session's own settings so that the test's values win, XDG_CONFIG_HOME
    // included. All variables are set before the thread starts, as setenv must not run while
    // another thread reads the environment.
    for (const auto& [name, value] : s.env) s.SetVar(name, value);
    platform::SetDriveRoot(root);
    s.link = std::make_shared<platform::HeadlessLink>(s.width, s.height);
    platform::InstallBackend(platform::MakeHeadlessBackend(s.link));
    // The thread holds its own reference, so the link lasts until MarkEnded has been called.
    std::shared_ptr<platform::HeadlessLink> link = s.link;
    int* result = &s.result;
    s.thread = std::thread([entry = std::move(entry), link, result] {
        // An exception that left the thread function would terminate the whole test process;
        // caught here, it becomes a test failure and the result -1, and MarkEnded is still
        // reached.
        try {
            *result = entry();
        } catch (const std::exception& ex) {
            ADD_FAILURE() << "the program threw: " << ex.what();
            *result = -1;
        } catch (...) {
            ADD_FAILURE() << "the program threw";
            *result = -1;
        }
        link->MarkEnded();
    });
    WaitIdle();
}

void HeadlessSession::WaitIdle() {
    if (!impl_->link) return;
    if (!impl_->link->WaitIdle(kIdleTimeoutMs)) ADD_FAILURE() << "the program did not become idle";
}

namespace {
platform::InputEvent KeyEvent(platform::VKey key, bool alt, bool shift, bool ctrl) {
    platform::InputEvent e;
    e.type = platform::InputEvent::Type::Key;
    e.key = key;
    e.alt = alt;
    e.shift = shift;
    e.ctrl = ctrl;
    return e;
}
platform::InputEvent MouseEvent(platform::MouseKind kind, int x, int y) {
    platform::InputEvent e;
    e.type = platform::InputEvent::Type::Mouse;
    e.mouse = kind;
    e.x = x;
    e.y = y;
    return e;
}
}  // namespace

void HeadlessSession::Key(platform::VKey key, bool alt, bool shift, bool ctrl) {
    if (!Running()) return;
    impl_->link->Push(KeyEvent(key, alt, shift, ctrl));
    WaitIdle();
}

void HeadlessSession::Char(char ch, bool alt, bool ctrl) {
    if (!Running()) return;
    platform::InputEvent e;
    e.type = platform::InputEvent::Type::Char;
    // Through unsigned, so that the upper half of the code page keeps its value where char is
    // signed: 0x81 arrives as 129, not -127.
    e.ch = static_cast<std::uint8_t>(ch);
    e.alt = alt;
    e.ctrl = ctrl;
    impl_->link->Push(e);
    WaitIdle();
}

void HeadlessSession::Lacking(char32_t character) {
    if (!Running()) return;
    platform::InputEvent e;
    e.type = platform::InputEvent::Type::Lacking;
    e.lacking = character;
    impl_->link->Push(e);
    WaitIdle();
}

// Waits for idle after each character; if one of them ends the program, the rest are dropped.
void HeadlessSession::Type(std::string_view text) {
    for (char ch : text) Char(ch);
}

void HeadlessSession::Click(int x, int y) {
    if (!Running()) return;
    impl_->link->Push(MouseEvent(platform::MouseKind::Press, x, y));
    WaitIdle();
}

void HeadlessSession::DoubleClick(int x, int y) {
    if (!Running()) return;
    // As a terminal reports it: the first press, then the double click.
    impl_->link->Push(MouseEvent(platform::MouseKind::Press, x, y));
    impl_->link->Push(MouseEvent(platform::MouseKind::DoubleClick, x, y));
    WaitIdle();
}

// Sends one event per line: -3 gives three WheelUp events, 2 gives two WheelDown, and 0 sends none
// and just waits.
void HeadlessSession::Wheel(int x, int y, int lines, bool shift) {
    if (!Running()) return;
    platform::MouseKind kind = lines < 0 ? platform::MouseKind::WheelUp : platform::MouseKind::WheelDown;
    platform::InputEvent e = MouseEvent(kind, x, y);
    e.shift = shift;
    for (int i = 0; i < std::abs(lines); ++i) impl_->link->Push(e);
    WaitIdle();
}

void HeadlessSession::Resize(int width, int height) {
    if (!Running()) return;
    impl_->link->PushResize(width, height);
    WaitIdle();
}

// Clicks on the first character of the match. True means that the text was found; Click itself
// does nothing once the program has ended.
bool HeadlessSession::ClickText(std::string_view utf8, bool doubleClick) {
    int x = 0, y = 0;
    if (!Find(utf8, x, y)) return false;
    if (doubleClick) {
        DoubleClick(x, y);
    } else {
        Click(x, y);
    }
    return true;
}

// Once the program has ended, f is not run at all.
void HeadlessSession::OnProgramThread(const std::function<void()>& f) {
    if (!Running()) return;
    impl_->link->Post(f);
    WaitIdle();
}

// Each round posts one evaluation of pred, waits for its answer, and tries again 2 ms after a
// false one until the deadline. A true answer counts even if it comes after the deadline.
bool HeadlessSession::WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    // The predicate runs on the program thread between two messages, so that
    // it may read what the program writes (AppState, a test's log) even while
    // a worker keeps waking the program.
    struct Check {
        std::mutex mutex;
        std::condition_variable done;
        bool started = false;
        bool finished = false;
        // Set when the waiter gives up on an evaluation that has not begun. The posted call may
        // still run later, when what pred refers to may be gone, so it must return without calling
        // it.
        bool cancelled = false;
        bool value = false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // No program thread is left to run pred, so the caller evaluates it once, and that answer
        // is final.
        if (!Running()) return pred();
        // Shared with the posted call, which can outlive this round.
        auto check = std::make_shared<Check>();
        std::function<bool()> p = pred;
        impl_->link->Post([check, p] {
            {
                std::lock_guard lock(check->mutex);
                if (check->cancelled) return;
                check->started = true;
            }
            // Evaluated without the mutex, so that the waiter can go on checking meanwhile;
            // started already keeps it from leaving.
            bool value = p();
            std::lock_guard lock(check->mutex);
            check->value = value;
            check->finished = true;
            check->done.notify_all();
        });
        {
            std::unique_lock lock(check->mutex);
            while (!check->finished) {
                // Wakes every 20 ms because nobody notifies when the program ends or the deadline
                // passes.
                if (check->done.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout) {
                    if (!impl_->link || impl_->link->Ended() || std::chrono::steady_clock::now() >= deadline) {
                        // An evaluation under way is waited for even past the deadline, since pred
                        // may be using the caller's variables.
                        if (!check->started) break;
                    }
                }
            }
            if (!check->finished) {
                check->cancelled = true;
                lock.unlock();
                if (!Running()) return pred();
                return false;
            }
            if (check->value) {
                lock.unlock();
                WaitIdle();
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string HeadlessSession::Screen() const { return impl_->link ? impl_->link->Screen().Text() : std::string(); }

std::string HeadlessSession::Row(int y) const {
    return impl_->link ? impl_->link->Screen().RowText(y) : std::string();
}

bool HeadlessSession::Shows(std::string_view utf8) const {
    int x = 0, y = 0;
    return Find(utf8, x, y);
}

// Searches one copy of the screen from the top row down and gives the leftmost match in the first
// row that has one. Text that runs over two rows is not found, and x and y stay untouched on
// failure.
bool HeadlessSession::Find(std::string_view utf8, int& x, int& y) const {
    if (!impl_->link || utf8.empty()) return false;
    platform::Grid grid = impl_->link->Screen();
    for (int row = 0; row < grid.Height(); ++row) {
        std::string text = grid.RowText(row);
        std::size_t at = text.find(utf8);
        if (at != std::string::npos) {
            x = static_cast<int>(CodePoints(std::string_view(text).substr(0, at)));
            y = row;
            return true;
        }
    }
    return false;
}

// A place outside the grid, or a session not yet started, gives Desktop too, just as a real
// desktop cell does.
platform::Attr HeadlessSession::AttrAt(int x, int y) const {
    if (!impl_->link) return platform::Attr::Desktop;
    platform::Grid grid = impl_->link->Screen();
    return grid.Contains(x, y) ? grid.At(x, y).attr : platform::Attr::Desktop;
}

std::string HeadlessSession::TerminalTitle() const { return impl_->link ? impl_->link->Title() : std::string(); }

HWND HeadlessSession::ActiveDialog() const { return impl_->link ? impl_->link->View().activeDialog : 0; }
USHORT HeadlessSession::ActiveDialogId() const { return impl_->link ? impl_->link->View().activeDialogId : 0; }
bool HeadlessSession::MessageBoxUp() const { return ActiveDialogId() == ID_MESSAGEBOX; }
bool HeadlessSession::AnswerNewFile(bool yes) {
    // The title is checked as well, so that another message box is not answered by mistake.
    if (!MessageBoxUp() || !Shows(" New file ")) return false;  // the question's title
    Char(yes ? 'y' : 'n');
    return true;
}
std::string HeadlessSession::StatusLeft() const {
    return impl_->link ? platform::Cp850ToUtf8(impl_->link->View().statusLeft) : std::string();
}
HWND HeadlessSession::Focus() const { return impl_->link ? impl_->link->View().focus : 0; }
USHORT HeadlessSession::FocusId() const { return impl_->link ? impl_->link->View().focusId : 0; }
int HeadlessSession::CursorX() const { return impl_->link ? impl_->link->CursorX() : -1; }
int HeadlessSession::CursorY() const { return impl_->link ? impl_->link->CursorY() : -1; }

// False both before Start and after the end; the input calls depend on it to avoid a null link.
bool HeadlessSession::Running() const { return impl_->link && !impl_->link->Ended(); }

// -1 can mean not started, timed out, an exception, or the entry routine's own result. After a
// time-out the thread runs on and Wait can be called again.
int HeadlessSession::Wait(int timeoutMs) {
    Impl& s = *impl_;
    if (!s.link) return -1;
    if (!s.link->WaitEnded(timeoutMs)) return -1;
    // The join comes before result is read, so the program thread's write to it is complete and
    // visible here.
    if (s.thread.joinable()) s.thread.join();
    return s.result;
}

}  // namespace talvero_test
