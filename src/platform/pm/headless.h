// The in-memory backend for tests: input comes from a queue that a harness
// fills, the presented grid and the terminal title are kept, and the harness
// can tell when the program is idle (waiting for input with nothing queued
// and no wake-up pending).  A HeadlessLink is shared between the backend
// (program thread) and the harness (test thread); all of it is thread-safe.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os2def.h"
#include "platform/screen.h"

namespace platform {

// The window tree as the program left it when it last went idle.
struct HeadlessView {
    HWND activeDialog = 0;     // innermost modal dialog or message box
    USHORT activeDialogId = 0; // its template id; message boxes carry ID_MESSAGEBOX
    HWND focus = 0;
    USHORT focusId = 0;
    std::string statusLeft;    // the status line's left text (code page 850)
};

class HeadlessLink {
public:
    HeadlessLink(int width, int height);

    // Harness side.
    void Push(const InputEvent& event);
    void PushResize(int width, int height);
    // Runs task on the program thread at its next wait for input.
    void Post(std::function<void()> task);
    // True once the program is idle or has ended; false after timeoutMs.
    bool WaitIdle(int timeoutMs);
    void MarkEnded();
    bool Ended() const;
    bool WaitEnded(int timeoutMs);
    Grid Screen() const;
    int CursorX() const;
    int CursorY() const;
    std::string Title() const;
    HeadlessView View() const;
    bool Opened() const;   // the window system took the backend

private:
    friend class HeadlessBackend;
    bool IdleLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<InputEvent> input_;
    std::deque<std::function<void()>> tasks_;
    bool wake_ = false;
    bool waiting_ = false;
    bool ended_ = false;
    bool opened_ = false;
    int width_;
    int height_;
    Grid grid_;
    int cursorX_ = -1;
    int cursorY_ = -1;
    std::string title_;
    HeadlessView view_;
};

std::unique_ptr<Backend> MakeHeadlessBackend(std::shared_ptr<HeadlessLink> link);

// Ends the window system if a program left it running (a test helper).
void ResetWindowSystem();

}  // namespace platform
