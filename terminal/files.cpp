/*
 * Carries a hidden file from the avatar's touch into the store, and shows stored progress back on
 * the menus. file_script switches the screen on, and Download waits before it raises the count and
 * marks the arc. The rows and the tutorial read those keys when they start, so the store is what
 * links the two sides.
 */
#include "terminal/files.h"

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

namespace {
void show(const Ref<SceneObject>& o) {
    if (SceneObject* p = o.get()) p->setActive(true);
}
}  // namespace

// ---------------------------------------------------------------- the file

void file_script::start() {
    Download = nullptr;
    for (const auto& o : engine().objects()) {
        // Whether the screen is active is not tested, as touched() is what switches it on.
        if (o->destroyed() || o->hidden() || o->name() != "DownloadScreen") continue;
        Download = o.get();
        break;
    }
}

void file_script::touched(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    SceneObject* screen = Download.get();
    if (!screen) return;
    screen->setActive(true);
    object().setActive(false);
}

void file_script::onCollisionEnter(Collider& other) { touched(other); }
void file_script::onTriggerEnter(Collider& other) { touched(other); }

// ---------------------------------------------------------------- the download

void Download::start() {
    ziku = engine().findWithTag("Player");
    FilesCount = prefs().get(keys::kFiles);
    startRoutine(Downloading());
}

void Download::update() {
    // With no avatar found at start, the first update ends the download too.
    const SceneObject* avatar = ziku.get();
    if (avatar && !avatar->destroyed()) return;
    stopAllRoutines();  // the avatar is gone: so is the download, even at the end of a wait
    engine().destroy(object());
}

Routine Download::Downloading() {
    co_await waitSeconds{random().range(kShortest, kLongest)};
    if (Text* t = text.get()) t->text = "Download completed!";
    co_await waitSeconds{1};
    Store& s = prefs();
    // Written only after the one-second message, so losing the avatar during it still forfeits the
    // file. The count comes from the start of the download: 3 then gives 4 now.
    s.set(keys::kFiles, FilesCount + 1);
    const std::string arc = s.get(keys::kCurrentArc);
    // The same mark is read by ExplorerFile::downloaded, which unlocks the arc's entry.
    s.set(keys::grayKey(arc), 1);
    engine().destroy(object());
}

// ---------------------------------------------------------------- rows

void FilesProgress::start() { ShowFiles(); }

void FilesProgress::ShowFiles() {
    lvl = prefs().get(keys::kFiles);
    // A count of 2 shows icons 0 and 1. The signed casts keep a negative count from turning into a
    // huge unsigned one.
    for (std::size_t i = 0; i < Files.size(); ++i)
        if (static_cast<long long>(lvl) >= static_cast<long long>(i) + 1) show(Files[i]);
}

void FilesProgress::ActivateAllFiles() {
    // Stored first, because ShowFiles reads the count back from the store.
    prefs().set(keys::kFiles, static_cast<int>(Files.size()));
    ShowFiles();
}

void lvlProgress::start() { ShowLevels(); }

void lvlProgress::ShowLevels() {
    const Store& s = prefs();
    lvl = s.get(keys::kPlayerLevel);
    // Inclusive, unlike the file row: level 2 shows entries 0, 1 and 2.
    for (std::size_t i = 0; i < lvls.size(); ++i)
        if (static_cast<long long>(i) <= static_cast<long long>(lvl)) show(lvls[i]);
    if (s.get(keys::kFiles) == AllFiles) show(Act2);  // more than all does not open it
}

void Act2::awake() {
    if (prefs().get(keys::kAct2) != 1) show(ToSetActive);
}

// ---------------------------------------------------------------- branches

void branch_deleter::start() {
    std::vector<SceneObject*> found;
    engine().findAllWithTag(LvlTag, found);
    Lvls.assign(found.begin(), found.end());
}

void branch_deleter::lateUpdate() {
    // The key is read every frame, so a branch deleted while the scene runs goes at once; the
    // objects are those found at start.
    if (Lvls.empty() || prefs().getInt(LvlTag) != 1) return;
    for (const Ref<SceneObject>& o : Lvls)
        if (SceneObject* p = o.get()) p->setActive(activation);
}

// ---------------------------------------------------------------- tutorial

void tutorial::awake() {
    Store& s = prefs();
    // Each message has its own seen mark, and the returns keep it to one per awake: with modules
    // and files both pending, the files message waits for the next opening.
    if (s.get(keys::kModulesOpened) == 1 && s.get(keys::kModulesOpenedChecked) == 0) {
        s.set(keys::kModulesOpenedChecked, 1);
        show(ModulesTutorial);
        return;
    }
    if (s.get(keys::kFiles) >= 1 && s.get(keys::kFilesChecked) == 0) {
        show(FilesTutorial);
        s.set(keys::kFilesChecked, 1);
        s.set(keys::kAdminLevel, 1);
        return;
    }
    const int level = s.get(keys::kPlayerLevel);
    // Below level 1, lvl keeps the value it was given, 0 by default.
    if (level >= 1) lvl = level;
    // This range check guards the index into Messages below; a level without a message leaves no
    // mark.
    if (lvl < 0 || static_cast<std::size_t>(lvl) >= Messages.size()) return;
    const keys::ComposedInt key = keys::playerLevelKey(lvl);
    if (s.getInt(key) != 0) return;
    show(Messages[static_cast<std::size_t>(lvl)]);
    s.setInt(key, 1);
}

}  // namespace af
