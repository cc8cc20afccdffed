#pragma once
#include <functional>
#include <string>

#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace af {

class Engine;
class Store;
class Text;

// A line over every scene while the save cannot be written (read-only file, full or
// failing disk): the game plays on from memory, and the player is told that progress is
// not being kept yet. It goes once a save succeeds.
class SaveNotice {
public:
    static constexpr const char* kName = "SaveNotice";
    static constexpr const char* kTextName = "SaveNoticeText";

    SaveNotice(Engine& engine, const Store& store) : engine_(engine), store_(store) {}
    // Which language to speak; English until set.
    std::function<bool()> english;

    // Once a frame: shows, updates or hides the line. Builds only when what it says changes.
    void update();
    bool shown() const;

private:
    std::string message() const;

    Engine& engine_;
    const Store& store_;
    Ref<SceneObject> notice_;
    Ref<Text> text_;
    std::string shownProblem_;
    bool shownEnglish_ = true;
};

}  // namespace af
