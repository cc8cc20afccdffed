#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace af {

// Pops up a notification: a fresh copy of the template under this object, whose first
// active text (the copy itself first, then depth first) shows the message.
class Notification_script final : public Behaviour {
public:
    Template NotificationObject;

    void Notification(const std::string& message);  // kept by the rules; nothing binds it
};

}  // namespace af
