// Headless sessions (being built).
#include "support/session.h"

namespace talvero_test {
HeadlessSession::HeadlessSession(int, int) {}
HeadlessSession::~HeadlessSession() = default;
void HeadlessSession::Start(std::function<int()>) {}
void HeadlessSession::Key(platform::VKey, bool, bool, bool) {}
void HeadlessSession::Char(char, bool) {}
void HeadlessSession::Type(std::string_view) {}
void HeadlessSession::Click(int, int) {}
void HeadlessSession::DoubleClick(int, int) {}
void HeadlessSession::Wheel(int, int, int) {}
void HeadlessSession::Resize(int, int) {}
bool HeadlessSession::ClickText(std::string_view, bool) { return false; }
void HeadlessSession::OnProgramThread(const std::function<void()>&) {}
void HeadlessSession::WaitIdle() {}
bool HeadlessSession::WaitUntil(const std::function<bool()>&, int) { return false; }
std::string HeadlessSession::Screen() const { return {}; }
std::string HeadlessSession::Row(int) const { return {}; }
bool HeadlessSession::Shows(std::string_view) const { return false; }
bool HeadlessSession::Find(std::string_view, int&, int&) const { return false; }
platform::Attr HeadlessSession::AttrAt(int, int) const { return platform::Attr::Desktop; }
std::string HeadlessSession::TerminalTitle() const { return {}; }
HWND HeadlessSession::ActiveDialog() const { return 0; }
USHORT HeadlessSession::ActiveDialogId() const { return 0; }
HWND HeadlessSession::Focus() const { return 0; }
USHORT HeadlessSession::FocusId() const { return 0; }
bool HeadlessSession::Running() const { return false; }
int HeadlessSession::Wait(int) { return -1; }
}  // namespace talvero_test
