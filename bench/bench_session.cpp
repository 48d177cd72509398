/*
 * Feeds one key into the window system's input path, drains the message queue on the calling
 * thread, then draws the screen.
 */
#include "bench_session.h"

#include <mutex>

#include "platform/pm.h"
#include "platform/pm/system.h"

namespace bench {

void DeliverKeyAndRender(platform::VKey key) {
    platform::InputEvent event;
    event.type = platform::InputEvent::Type::Key;
    event.key = key;
    platform::pm::HandleInput(event);
    // Everything the key caused, as the message loop would dispatch it.
    for (;;) {
        QMSG msg;
        {
            // The lock ends before the dispatch, so a handler can post to this queue; the loop
            // drains those messages too.
            platform::pm::PostQueue& q = platform::pm::Queue();
            std::lock_guard lock(q.mutex);
            if (q.messages.empty()) break;
            msg = q.messages.front();
            q.messages.pop_front();
        }
        WinDispatchMsg(0, &msg);
    }
    platform::pm::MarkDirty();
    platform::pm::Render();
}

}  // namespace bench
