// Headless sessions: the real program (or any entry routine) runs on its own
// thread against the in-memory backend, driven by scripted input.  Every input
// call returns once the program is idle again (waiting for input with an empty
// message queue), so the screen, the window tree and AppState can be read
// between the steps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os2def.h"
#include "platform/screen.h"
#include "support/patience.h"

namespace talvero_test {

class HeadlessSession {
public:
    explicit HeadlessSession(int width = 80, int height = 25);
    ~HeadlessSession();  // a session still running is ended (Alt+F4, then forced)
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // Runs entry on the program thread with the headless backend installed and
    // returns once it is idle (or has ended).
    void Start(std::function<int()> entry);

    // Input; each waits for idle afterwards.
    void Key(platform::VKey key, bool alt = false, bool shift = false, bool ctrl = false);
    void Char(char ch, bool alt = false, bool ctrl = false);  // a code page 850 character
    void Alt(char ch) { Char(ch, true); }
    void Ctrl(char ch) { Char(ch, false, true); }
    void Type(std::string_view text);       // code page 850 characters, one by one
    void Lacking(char32_t character);       // a character code page 850 lacks, as the terminal reports it
    void Click(int x, int y);
    void DoubleClick(int x, int y);
    void Wheel(int x, int y, int lines, bool shift = false);  // positive: down; with Shift: right
    void Resize(int width, int height);
    // Clicks the first place where text shows on the screen; false when it is not there.
    bool ClickText(std::string_view utf8, bool doubleClick = false);

    // Runs f on the program thread while it is idle, then waits for idle again.
    void OnProgramThread(const std::function<void()>& f);
    void WaitIdle();
    // Waits until pred is true (then for idle); false after timeoutMs.  pred runs on
    // the program thread between two messages, so it may read what the program writes.
    bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = kPatienceMs);

    // The screen as the user sees it.
    std::string Screen() const;             // UTF-8 rows ended by '\n'
    std::string Row(int y) const;
    bool Shows(std::string_view utf8) const;
    bool Find(std::string_view utf8, int& x, int& y) const;
    platform::Attr AttrAt(int x, int y) const;
    std::string TerminalTitle() const;

    // The window tree.
    HWND ActiveDialog() const;              // the innermost modal dialog, 0 when none
    USHORT ActiveDialogId() const;          // its template id, 0 when none
    bool MessageBoxUp() const;              // the innermost modal window is a message box
    // Dialog 102 asks before it makes a file that does not exist: when that
    // question is up, answers it (Yes, or No) and returns true.
    bool AnswerNewFile(bool yes = true);
    std::string StatusLeft() const;         // the status line's left text, UTF-8
    HWND Focus() const;
    USHORT FocusId() const;

    bool Running() const;
    int Wait(int timeoutMs = kPatienceMs);  // the entry routine's result; -1 after a time-out

    // The session's own directory, holding root/ (drive C:) and config/
    // (XDG_CONFIG_HOME, where the profiles are made with the starter desktop
    // at the first start).  An OS2.INI or OS2SYS.INI put here before Start is
    // the user or system profile.
    std::string TempDir() const;
    // Sets an environment variable for the program; call before Start.  USER_INI
    // and SYSTEM_INI set here replace the session's own.
    void SetEnv(const std::string& name, const std::string& value);
    // Where the text cursor shows; negative when hidden.
    int CursorX() const;
    int CursorY() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace talvero_test
