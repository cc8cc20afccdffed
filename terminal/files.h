#pragma once
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

namespace af {

class Collider;

// The file hidden in an arc: touched by the avatar, it brings up the download screen.
class file_script final : public Behaviour {
public:
    Ref<SceneObject> Download;  // the object named "DownloadScreen", found before the first frame

    void start() override;
    // Our run's colliders are triggers, so a touch arrives either way.
    void onCollisionEnter(Collider& other) override;
    void onTriggerEnter(Collider& other) override;

private:
    void touched(Collider& other);
};

// The download screen: if the avatar lives through the wait, the file is the player's.
class Download final : public Behaviour {
public:
    Ref<Text> text;
    Ref<SceneObject> ziku;  // the avatar, by the tag "Player"
    int FilesCount = 0;     // "Files" when the download began

    static constexpr float kShortest = 10, kLongest = 20;  // seconds of game time

    void start() override;
    void update() override;

private:
    Routine Downloading();
};

// The row of downloaded files, an icon for each: the first "Files" icons show.
class FilesProgress final : public Behaviour {
public:
    std::vector<Ref<SceneObject>> Files{Ref<SceneObject>()};
    int lvl = 0;

    void start() override;
    void ShowFiles();
    void ActivateAllFiles();  // kept by the rules; nothing binds it
};

// The row of progress levels, 0 to "Playerlvl"; the last file opens the second act.
class lvlProgress final : public Behaviour {
public:
    Ref<SceneObject> Act2;
    std::vector<Ref<SceneObject>> lvls{Ref<SceneObject>()};
    int lvl = 0;
    int AllFiles = 0;  // how many files the arcs hide

    void start() override;
    void ShowLevels();
};

// Shows its object until the second act has begun.
class Act2 final : public Behaviour {
public:
    Ref<SceneObject> ToSetActive;

    void awake() override;
};

// Hides the map's objects of a deleted branch, every frame.
class branch_deleter final : public Behaviour {
public:
    std::string LvlTag;  // the branch code: the objects' tag and the deletion key
    std::vector<Ref<SceneObject>> Lvls;
    bool activation = false;

    void start() override;
    void lateUpdate() override;
};

// At most one message each time its screen opens: modules first, then the first file
// (which grants admin level 1), then the current level's, each only once.
class tutorial final : public Behaviour {
public:
    std::vector<Ref<SceneObject>> Messages{Ref<SceneObject>()};
    int lvl = 0;
    Ref<SceneObject> FilesTutorial;
    Ref<SceneObject> ModulesTutorial;

    void awake() override;
};

}  // namespace af
