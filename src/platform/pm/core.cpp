// The window table, classes, focus, texts, the message queue and the loop.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/cp850.h"
#include "platform/pm.h"
#include "platform/pm/system.h"
#include "platform/signals.h"

namespace platform {

namespace {
// Keeps the process-wide state behind the window calls: window records by handle, classes,
// z-order, focus, caret, and a mutex-guarded queue of posted messages. A sent message runs the
// window's procedure at once; a posted one waits until WinGetMsg takes it, and when the queue is
// empty that loop runs the idle hook, renders and waits for backend input. A backend has to be
// installed before WinInitialize, which takes it over, and classes can be registered only after
// that. Code that goes on using a window after a send looks its handle up again, because a
// procedure may destroy windows.
std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
std::string& StartupError() {
    static std::string error;
    return error;
}
ResourceProvider& Resources() {
    static ResourceProvider resources;
    return resources;
}
using IdleWork = void (*)();
IdleWork& IdleHook() {
    static IdleWork idle = nullptr;
    return idle;
}
using LackingChar = void (*)(char32_t);
LackingChar& LackingHook() {
    static LackingChar lacking = nullptr;
    return lacking;
}
}  // namespace

// Ownership passes in here and on to System when WinInitialize takes the backend; a second call
// before that replaces the first backend.
void InstallBackend(std::unique_ptr<Backend> backend) { Installed() = std::move(backend); }

std::string BackendUnusable() {
    const std::unique_ptr<Backend>& backend = Installed();
    return backend ? backend->Unusable() : std::string();
}
void InstallResources(const ResourceProvider& resources) { Resources() = resources; }
void InstallIdleHook(void (*idle)()) { IdleHook() = idle; }
void InstallLackingCharHook(void (*lacking)(char32_t)) { LackingHook() = lacking; }

// WinInitialize clears this text when it begins an attempt, so it tells of the latest one; a call
// made while already initialised leaves it alone.
const std::string& LastStartupError() { return StartupError(); }

}  // namespace platform

namespace platform::pm {

void TellLackingChar(char32_t character) {
    if (platform::LackingChar lacking = platform::LackingHook()) lacking(character);
}

namespace {
// Handles are never reused within a process, so a stale handle stays invalid.
std::atomic<HWND> nextHandle{0x10000};
// One session and one queue exist per process, so fixed nonzero values serve as their handles; 0
// reports failure.
constexpr HAB kHab = 1;
constexpr HMQ kHmq = 1;
}  // namespace

System& Sys() {
    static System system;
    return system;
}

// WinPostMsg works on this object alone, under its mutex. The window table is used without a lock,
// so posting must not start to read it.
PostQueue& Queue() {
    static PostQueue queue;
    return queue;
}

// The table owns the record, and the pointer holds until that handle is erased; adding other
// windows does not move it. Handles start at 0x10000, so 0 gives null.
Window* Find(HWND hwnd) {
    System& s = Sys();
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second.get();
}

void MarkDirty() { Sys().dirty = true; }

const DlgTemplate* FindDialogTemplate(USHORT id) {
    const ResourceProvider& r = Resources();
    return r.dialog ? r.dialog(id) : nullptr;
}
const MenuTemplate* FindMenuTemplate(USHORT id) {
    const ResourceProvider& r = Resources();
    return r.menu ? r.menu(id) : nullptr;
}
const char* FindStringResource(USHORT id) {
    const ResourceProvider& r = Resources();
    return r.string ? r.string(id) : nullptr;
}

int ScreenWidth() { return Sys().grid.Width(); }
// The desktop that windows are placed on: the screen above the status line.
int ScreenHeight() {
    const System& s = Sys();
    // With a status line a grid of 25 rows gives 24; a grid of a single row keeps it, so the
    // desktop never shrinks to nothing on its account.
    return s.desk.statusLine && s.grid.Height() > 1 ? s.grid.Height() - 1 : s.grid.Height();
}

FrameData* FrameOf(HWND hwnd) {
    Window* w = Find(hwnd);
    // The type of the attached data decides, not the class name: a dialog's record also carries
    // WC_FRAME but is given DialogData.
    return w ? dynamic_cast<FrameData*>(w->data.get()) : nullptr;
}

DialogData* DialogOf(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? dynamic_cast<DialogData*>(w->data.get()) : nullptr;
}

// Sends no message; callers attach their data first and send WM_CREATE themselves where it is
// wanted.
HWND CreateWindowRecord(HWND parent, const std::string& className, ULONG style, USHORT id,
                        const std::string& text, HWND owner, CellRect rect) {
    System& s = Sys();
    auto w = std::make_unique<Window>();
    w->hwnd = nextHandle++;
    w->className = className;
    auto cls = s.classes.find(className);
    // The procedure is copied, so registering the class again affects later windows only. An
    // unknown class leaves null, and WinSendMsg then uses WinDefWindowProc.
    w->proc = cls == s.classes.end() ? nullptr : cls->second.proc;
    w->style = style;
    w->id = id;
    w->parent = parent;
    w->owner = owner;
    w->rect = rect;
    w->text = text;
    HWND hwnd = w->hwnd;
    s.windows.emplace(hwnd, std::move(w));
    // A parent that is not in the table makes this a top-level window, placed at the end of the
    // z-order, which is its top.
    if (Window* p = Find(parent)) {
        p->children.push_back(hwnd);
    } else {
        s.zorder.push_back(hwnd);
    }
    MarkDirty();
    return hwnd;
}

bool IsVisible(HWND hwnd) {
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return false;
    }
    // The loop does not run for an unknown handle, so this keeps such a handle from counting as
    // visible.
    return Find(hwnd) != nullptr;
}

bool IsEnabledTree(HWND hwnd) {
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->style & WS_DISABLED) return false;
    }
    return Find(hwnd) != nullptr;
}

// A window counts as inside itself.
bool IsInside(HWND hwnd, HWND ancestor) {
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->hwnd == ancestor) return true;
    }
    return false;
}

HWND TopLevelOf(HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && Find(w->parent)) w = Find(w->parent);
    return w ? w->hwnd : 0;
}

void SetFocusTo(HWND hwnd) {
    System& s = Sys();
    if (hwnd == s.focus) return;
    HWND old = s.focus;
    // The new focus is stored before either message goes out, so both procedures already see it
    // through HasFocus.
    s.focus = hwnd;
    MarkDirty();
    if (old && Find(old)) WinSendMsg(old, WM_SETFOCUS, hwnd, FALSE);
    // The procedure that lost the focus may have moved it on or destroyed the new window, hence
    // the second look before telling the gainer.
    if (hwnd && s.focus == hwnd && Find(hwnd)) WinSendMsg(hwnd, WM_SETFOCUS, old, TRUE);
}

// The size includes the terminator: "abcdef" into 4 bytes stores "abc" and returns 3.
std::size_t CopyText(std::string_view text, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return 0;
    const std::size_t n = std::min(text.size(), size - 1);
    // An empty view may hold a null pointer, as for an unknown window in WinQueryWindowText, and
    // memcpy must not be given one even for no bytes.
    if (n > 0) std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

bool HasFocus(HWND hwnd) { return hwnd != 0 && Sys().focus == hwnd; }

void SetCaret(HWND hwnd, int x, int y) {
    System& s = Sys();
    // A negative x takes the caret away, but only from the window that has it, so a window cannot
    // remove another's caret.
    if (x < 0) {
        if (s.caretWindow == hwnd) s.caretWindow = 0;
        return;
    }
    s.caretWindow = hwnd;
    s.caretX = x;
    s.caretY = y;
}

namespace {

void DestroyTree(HWND hwnd) {
    if (!Find(hwnd)) return;
    // The window hears of its end while its children still exist.
    WinSendMsg(hwnd, WM_DESTROY, 0, 0);
    Window* w = Find(hwnd);
    if (!w) return;
    // A copy, because each destroyed child erases itself from the parent's own list.
    std::vector<HWND> children = w->children;
    for (HWND child : children) DestroyTree(child);
    System& s = Sys();
    // The procedures that just ran may have destroyed this window already.
    w = Find(hwnd);
    if (!w) return;
    if (Window* p = Find(w->parent)) std::erase(p->children, hwnd);
    std::erase(s.zorder, hwnd);
    // Shared state must let go of the handle before the record is erased, and CloseMenu still
    // finds the frame in the table.
    if (s.focus == hwnd) s.focus = 0;
    if (s.caretWindow == hwnd) s.caretWindow = 0;
    if (s.activeFrame == hwnd) s.activeFrame = 0;
    if (s.menu.frame == hwnd) CloseMenu();
    s.windows.erase(hwnd);
    MarkDirty();
}

// Drops the records without sending WM_DESTROY, so WinTerminate destroys the window trees first.
// The handle counter is left running, which keeps handles of an earlier session unknown in the
// next.
void ResetState() {
    System& s = Sys();
    s.windows.clear();
    s.classes.clear();
    s.zorder.clear();
    s.modals.clear();
    s.focus = s.activeFrame = s.caretWindow = 0;
    s.menu = MenuState{};
    s.desk = DeskState{};
    s.dirty = true;
    s.initialised = false;
}

}  // namespace

}  // namespace platform::pm

using namespace platform::pm;

// ---- Start and end ----

HAB WinInitialize(ULONG) {
    System& s = Sys();
    if (s.initialised) return kHab;
    std::string& error = platform::StartupError();
    error.clear();
    // Moved out before it is opened, so a failed attempt uses the backend up and another must be
    // installed before the next try.
    std::unique_ptr<platform::Backend> backend = std::move(platform::Installed());
    if (!backend) {
        error = "no terminal backend";
        return 0;
    }
    if (!backend->Open(error)) {
        if (error.empty()) error = "the terminal cannot be used";
        return 0;
    }
    ResetState();
    s.backend = std::move(backend);
    s.grid.Resize(std::max(1, s.backend->Width()), std::max(1, s.backend->Height()));
    {
        PostQueue& q = Queue();
        // The lock covers all three fields, so a poster sees the queue either closed or open with
        // its backend.
        std::lock_guard lock(q.mutex);
        q.messages.clear();
        q.backend = s.backend.get();
        q.open = true;
    }
    // Has to come before the registrations, since WinRegisterClass refuses while this is false.
    s.initialised = true;
    RegisterBuiltInClasses();
    return kHab;
}

HMQ WinCreateMsgQueue(HAB, LONG) { return Sys().initialised ? kHmq : 0; }

// Discards what is waiting but leaves the queue open, so later posts still succeed.
BOOL WinDestroyMsgQueue(HMQ) {
    PostQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    q.messages.clear();
    return TRUE;
}

BOOL WinTerminate(HAB) {
    System& s = Sys();
    if (!s.initialised) return FALSE;
    {
        PostQueue& q = Queue();
        std::lock_guard lock(q.mutex);
        // Closed first: from here posts fail, also those made by WM_DESTROY handlers, and no
        // thread can wake the backend that is about to go.
        q.open = false;
        q.backend = nullptr;
        q.messages.clear();
    }
    // DestroyTree erases from the z-order, so the loop walks a copy.
    std::vector<HWND> tops = s.zorder;
    for (HWND top : tops) DestroyTree(top);
    if (s.backend) s.backend->Close();
    s.backend.reset();
    ResetState();
    return TRUE;
}

// ---- Classes and windows ----

BOOL WinRegisterClass(HAB, const char* className, PFNWP proc, ULONG classStyle, USHORT) {
    if (!className || !*className || !proc || !Sys().initialised) return FALSE;
    Sys().classes[className] = ClassInfo{proc, classStyle};
    return TRUE;
}

BOOL WinDestroyWindow(HWND hwnd) {
    if (!Find(hwnd)) return FALSE;
    DestroyTree(hwnd);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

// Answers with the calling process and thread, whichever window is asked about.
BOOL WinQueryWindowProcess(HWND hwnd, PID* pid, TID* tid) {
    if (!Find(hwnd)) return FALSE;
    if (pid) *pid = static_cast<PID>(getpid());
    if (tid) *tid = static_cast<TID>(syscall(SYS_gettid));
    return TRUE;
}

// Looks one level deep and returns the first match; for the desktop that is the lowest window in
// the z-order.
HWND WinWindowFromID(HWND parent, USHORT id) {
    if (parent == HWND_DESKTOP) {
        for (HWND top : Sys().zorder) {
            if (Find(top)->id == id) return top;
        }
        return 0;
    }
    Window* p = Find(parent);
    if (!p) return 0;
    for (HWND child : p->children) {
        if (Find(child)->id == id) return child;
    }
    return 0;
}

HWND WinQueryWindow(HWND hwnd, LONG code) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (code == QW_PARENT) return Find(w->parent) ? w->parent : HWND_DESKTOP;
    if (code == QW_OWNER) return w->owner;
    return 0;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = Find(hwnd);
    return w && index == QWS_ID ? w->id : 0;
}

// The pointer is only kept for the caller; nothing here frees it.
BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* pointer) {
    Window* w = Find(hwnd);
    if (!w || index != QWL_USER) return FALSE;
    w->user = pointer;
    return TRUE;
}

void* WinQueryWindowPtr(HWND hwnd, LONG index) {
    Window* w = Find(hwnd);
    return w && index == QWL_USER ? w->user : nullptr;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* w = Find(hwnd);
    return w && index == QWL_STYLE ? w->style : 0;
}

LONG WinQueryClassName(HWND hwnd, LONG bufferSize, char* buffer) {
    Window* w = Find(hwnd);
    if (!w || bufferSize <= 0) return 0;
    return static_cast<LONG>(CopyText(w->className, buffer, static_cast<std::size_t>(bufferSize)));
}

BOOL WinSetWindowText(HWND hwnd, const char* text) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // A null text becomes empty. It is stored before the message, so the procedure reads the new
    // text.
    w->text = text ? text : "";
    MarkDirty();
    WinSendMsg(hwnd, WM_TEXTCHANGED, 0, 0);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, char* buffer) {
    if (bufferSize <= 0) return 0;
    Window* w = Find(hwnd);
    const std::string_view text = w ? std::string_view(w->text) : std::string_view();
    return static_cast<LONG>(CopyText(text, buffer, static_cast<std::size_t>(bufferSize)));
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    bool was = !(w->style & WS_DISABLED);
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
    }
    // WM_ENABLE goes out only on a real change; repeating the same state is silent.
    if (was != static_cast<bool>(enable)) {
        MarkDirty();
        WinSendMsg(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return TRUE;
}

// Looks at the window's own bit; IsEnabledTree takes the ancestors in as well.
BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WinSetFocus(HWND, HWND hwnd) {
    if (hwnd == 0 || hwnd == HWND_DESKTOP) {
        SetFocusTo(0);
        return TRUE;
    }
    if (!Find(hwnd)) return FALSE;
    SetFocusTo(hwnd);
    return TRUE;
}

HWND WinQueryFocus(HWND) { return Sys().focus; }

// Window and rectangle are ignored: any request marks the whole screen.
BOOL WinInvalidateRect(HWND, const RECTL*, BOOL) {
    MarkDirty();
    return TRUE;
}

BOOL WinUpdateWindow(HWND) {
    if (!Sys().initialised) return FALSE;
    Render();
    return TRUE;
}

// ---- Messages ----

BOOL WinPostMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    PostQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    if (!q.open) return FALSE;
    // The handle is not checked here; WinDispatchMsg drops messages whose window is gone by then.
    q.messages.push_back(QMSG{hwnd, msg, mp1, mp2, 0, POINTL{0, 0}});
    // Done under the lock, so WinTerminate cannot take the backend away between the test and the
    // call.
    if (q.backend) q.backend->Wake();
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    PFNWP proc = w->proc;
    return proc ? proc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The window and the message range are ignored: messages come in posting order for all windows,
// and WM_QUIT ends the caller's loop whatever its handle.
BOOL WinGetMsg(HAB, QMSG* msg, HWND, USHORT, USHORT) {
    System& s = Sys();
    PostQueue& q = Queue();
    for (;;) {
        // A termination signal ends every loop, the outermost too, at its
        // next turn (platform/signals.h).
        if (platform::TerminationSignal() != 0) {
            *msg = QMSG{0, WM_QUIT, 0, 0, 0, POINTL{0, 0}};
            return FALSE;
        }
        {
            // Released before the idle work and the wait, so other threads can post meanwhile.
            std::lock_guard lock(q.mutex);
            if (!q.messages.empty()) {
                *msg = q.messages.front();
                q.messages.pop_front();
                return msg->msg == WM_QUIT ? FALSE : TRUE;
            }
        }
        // After WinTerminate there is no backend to wait on, so a loop still running is told to
        // quit.
        if (!s.initialised || !s.backend) {
            *msg = QMSG{0, WM_QUIT, 0, 0, 0, POINTL{0, 0}};
            return FALSE;
        }
        // Idle: the program's idle work (its saves), then show the screen and wait.
        if (platform::IdleWork idle = platform::IdleHook()) idle();
        Render();
        platform::InputEvent event;
        // Handling input may post messages; the next turn takes them all before the screen is
        // rendered again.
        if (s.backend->WaitInput(event, -1)) HandleInput(event);
    }
}

MRESULT WinDispatchMsg(HAB, const QMSG* msg) {
    if (!msg || !Find(msg->hwnd)) return 0;
    MarkDirty();
    return WinSendMsg(msg->hwnd, msg->msg, msg->mp1, msg->mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CHAR:
        // An unused key goes up to the parent (a dialog takes Tab, Enter, Esc).
        if (Find(w->parent)) return WinSendMsg(w->parent, msg, mp1, mp2);
        return FALSE;
    case WM_SYSCOMMAND:
        // A client leaves system commands to its frame; a parent without frame data is not asked.
        if (FrameOf(w->parent)) return WinSendMsg(w->parent, msg, mp1, mp2);
        return 0;
    case WM_CLOSE:
        // A window that does not handle WM_CLOSE thereby ends the running message loop.
        WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    default:
        return 0;
    }
}
