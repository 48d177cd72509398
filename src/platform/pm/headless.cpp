// The in-memory backend.
#include "platform/pm/headless.h"

#include <chrono>

#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform {

// Connects a harness thread to the window system without a terminal. Harness calls queue events
// and tasks in the link, and the backend's WaitInput takes them out on the program thread. Present
// and SetTitle store output in the link, where the harness reads copies. One mutex guards the
// shared state, and one condition variable announces changes in both directions.
HeadlessLink::HeadlessLink(int width, int height) : width_(width), height_(height) {}

void HeadlessLink::Push(const InputEvent& event) {
    std::lock_guard lock(mutex_);
    input_.push_back(event);
    // Program and harness threads wait on the same condition variable with different predicates,
    // so notify_one could wake only a waiter that has nothing to do.
    changed_.notify_all();
}

void HeadlessLink::PushResize(int width, int height) {
    InputEvent e;
    e.type = InputEvent::Type::Resize;
    e.x = width;
    e.y = height;
    Push(e);
}

void HeadlessLink::Post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
}

// The caller must hold mutex_. waiting_ alone is not enough: after a Push it stays true until the
// program thread wakes, and the non-empty queue is what keeps WaitIdle from succeeding too early.
bool HeadlessLink::IdleLocked() const {
    return ended_ || (waiting_ && input_.empty() && tasks_.empty() && !wake_);
}

bool HeadlessLink::WaitIdle(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return IdleLocked(); });
}

void HeadlessLink::MarkEnded() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

bool HeadlessLink::Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

bool HeadlessLink::WaitEnded(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return ended_; });
}

Grid HeadlessLink::Screen() const {
    std::lock_guard lock(mutex_);
    return grid_;
}

int HeadlessLink::CursorX() const {
    std::lock_guard lock(mutex_);
    return cursorX_;
}

int HeadlessLink::CursorY() const {
    std::lock_guard lock(mutex_);
    return cursorY_;
}

std::string HeadlessLink::Title() const {
    std::lock_guard lock(mutex_);
    return title_;
}

HeadlessView HeadlessLink::View() const {
    std::lock_guard lock(mutex_);
    return view_;
}

bool HeadlessLink::Opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(std::shared_ptr<HeadlessLink> link) : link_(std::move(link)) {}

    bool Open(std::string&) override {
        std::lock_guard lock(link_->mutex_);
        link_->opened_ = true;
        return true;
    }
    // Leaves opened_ set, so Opened() still returns true after closing.
    void Close() override {}
    int Width() const override {
        std::lock_guard lock(link_->mutex_);
        return link_->width_;
    }
    int Height() const override {
        std::lock_guard lock(link_->mutex_);
        return link_->height_;
    }
    void Present(const Grid& grid, int cursorX, int cursorY) override {
        std::lock_guard lock(link_->mutex_);
        link_->grid_ = grid;
        link_->cursorX_ = cursorX;
        link_->cursorY_ = cursorY;
    }
    // Handles at most one item per call: a task first, then a wake-up, then an event. Only an
    // event returns true; a timeout returns false. A negative timeoutMs waits without limit.
    bool WaitInput(InputEvent& event, int timeoutMs) override {
        // Taken before locking, since it reads the window tree, which the link's mutex does not
        // guard.
        const HeadlessView snapshot = Snapshot();
        std::unique_lock lock(link_->mutex_);
        HeadlessLink& l = *link_;
        l.view_ = snapshot;
        auto ready = [&] { return !l.tasks_.empty() || l.wake_ || !l.input_.empty(); };
        if (!ready()) {
            l.waiting_ = true;
            // Lets WaitIdle recheck; it can proceed once the wait below releases the mutex.
            l.changed_.notify_all();
            if (timeoutMs < 0) {
                l.changed_.wait(lock, ready);
            } else {
                l.changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
            }
            l.waiting_ = false;
        }
        if (!l.tasks_.empty()) {
            std::function<void()> task = std::move(l.tasks_.front());
            l.tasks_.pop_front();
            // The task may call Push or Post, which lock this non-recursive mutex. waiting_ is
            // false meanwhile, so the program does not count as idle.
            lock.unlock();
            task();
            pm::MarkDirty();
            return false;
        }
        if (l.wake_) {
            // Several Wake calls before this point collapse into one return.
            l.wake_ = false;
            return false;
        }
        if (l.input_.empty()) return false;
        event = l.input_.front();
        l.input_.pop_front();
        // The size changes only when the event is taken: after PushResize(100, 40), Width() keeps
        // its old value until then, and returns 100 when the program handles the resize.
        if (event.type == InputEvent::Type::Resize) {
            l.width_ = event.x;
            l.height_ = event.y;
        }
        return true;
    }
    void Wake() override {
        std::lock_guard lock(link_->mutex_);
        link_->wake_ = true;
        link_->changed_.notify_all();
    }
    void SetTitle(const std::string& title) override {
        std::lock_guard lock(link_->mutex_);
        link_->title_ = title;
    }

private:
    // The window tree as it stands; read on the program thread.
    static HeadlessView Snapshot() {
        pm::System& s = pm::Sys();
        HeadlessView view;
        if (!s.modals.empty()) {
            view.activeDialog = s.modals.back()->hwnd;
            // The id stays 0 if the handle no longer finds a window.
            if (pm::Window* w = pm::Find(view.activeDialog)) view.activeDialogId = w->id;
        }
        view.focus = s.focus;
        if (pm::Window* w = pm::Find(s.focus)) view.focusId = w->id;
        view.statusLeft = s.desk.statusLeft;
        return view;
    }

    std::shared_ptr<HeadlessLink> link_;
};

std::unique_ptr<Backend> MakeHeadlessBackend(std::shared_ptr<HeadlessLink> link) {
    return std::make_unique<HeadlessBackend>(std::move(link));
}

void ResetWindowSystem() {
    // Termination runs while the backend is still installed.
    if (pm::Sys().initialised) WinTerminate(1);
    InstallBackend(nullptr);
}

}  // namespace platform
