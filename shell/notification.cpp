#include "shell/notification.h"

#include "platform/render/components.h"

namespace af {

void Notification_script::Notification(const std::string& message) {
    if (!NotificationObject) return;
    Engine& e = engine();
    SceneObject* copy = nullptr;
    // Keeps the template's own local placement under this object.
    e.build([&] {
        copy = &NotificationObject(e);
        copy->setParent(&object(), false);
    });
    if (Text* t = copy->getInChildren<Text>()) t->text = message;
}

}  // namespace af
