/*
 * Holds waiting messages in two queues and a quit flag, and hands them out one at a time through
 * TakeNext. Each queue keeps its own order, but a translated message waits until no posted message
 * or quit is left.
 */
#include "platform/x11/message_queue.h"

#include <algorithm>

namespace vorlash {

void MessageQueue::Post(const Message& message) { posted_.push_back(message); }

// Kept as a flag, not queued: a second call before delivery only replaces the exit code, and
// DropWindow cannot remove it.
void MessageQueue::PostQuit(int exitCode) {
  quitPosted_ = true;
  exitCode_ = exitCode;
}

void MessageQueue::PushTranslated(const Message* messages, int count) {
  for (int i = 0; i < count; ++i) translated_.push_back(messages[i]);
}

bool MessageQueue::TakeNext(Message* out) {
  if (!posted_.empty()) {
    *out = posted_.front();
    posted_.pop_front();
    return true;
  }
  if (quitPosted_) {
    // Cleared so that one quit is delivered once.
    quitPosted_ = false;
    *out = Message{kNoWindow, MessageKind::Quit, static_cast<uintptr_t>(exitCode_), 0, 0};
    return true;
  }
  if (!translated_.empty()) {
    *out = translated_.front();
    translated_.pop_front();
    return true;
  }
  return false;
}

void MessageQueue::DropWindow(WindowHandle window) {
  auto ofWindow = [window](const Message& m) { return m.window == window; };
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(), ofWindow), posted_.end());
  translated_.erase(std::remove_if(translated_.begin(), translated_.end(), ofWindow),
                    translated_.end());
}

}  // namespace vorlash
