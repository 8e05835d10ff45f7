// The messages that wait besides the X connection's own events: posted
// ones, the quit, and the rest of an X event that became two messages.
#pragma once

#include <deque>

#include "platform/platform.h"

namespace vorlash {

class MessageQueue {
 public:
  void Post(const Message& message);
  void PostQuit(int exitCode);
  void PushTranslated(const Message* messages, int count);
  // Posted messages first, then the quit, then translated ones.
  bool TakeNext(Message* out);
  // A destroyed window's messages are never delivered.
  void DropWindow(WindowHandle window);

 private:
  std::deque<Message> posted_;
  std::deque<Message> translated_;
  bool quitPosted_ = false;
  int exitCode_ = 0;
};

}  // namespace vorlash
