#include "app/reply_handlers.h"

namespace {

// By kind code 1..16; null until a kind's handler exists.
constexpr ReplyHandler kReplyHandlers[kRequestKindCount + 1] = {};

}  // namespace

ReplyHandler ReplyHandlerFor(RequestKind kind) {
  const int code = static_cast<int>(kind);
  return IsValidRequestKind(code) ? kReplyHandlers[code] : nullptr;
}
