/*
 * Builds the lounge scene in one call: camera, drifting lights, slowed-down music, and a canvas
 * with the texts, a row of file icons and the button back to the map. Parents are made before
 * their children, and each behaviour gets its targets as soon as it is added: LVLID_ the id text,
 * FilesProgress the six icons. The settings come last because they are handed the camera, the
 * lights' parent and the canvas.
 */
#include "scenes/lounge.h"

#include <string>
#include <vector>

#include "scenes/anim_kit.h"
#include "scenes/kit.h"
#include "scenes/run_sounds.h"
#include "scenes/settings_kit.h"
#include "terminal/files.h"
#include "terminal/level_labels.h"
#include "terminal/settings.h"

namespace af {

namespace {
namespace ui = kit::ui;
namespace pal = palette;
}  // namespace

void buildLounge(Engine& e) {
    kit::Scope s(e);
    auto sounds = runSounds();
    SceneObject& cam = s.add(kit::Node{.name = "Main Camera", .at = {0, 0, -10}});
    cam.add<Camera>().background = {0.03f, 0.01f, 0.06f, 1};
    cam.add<PostEffect>();

    // Slow lights drifting behind the glass.
    std::vector<kit::Piece> lights;
    // The layout comes from the index, so it is the same on each build. Radius repeats after 4
    // lights, green after 5 and height after 7, which keeps neighbours different: light 7 sits at
    // x = -8 + 1.45 * 7 = 2.15, y = -3, with radius 0.55.
    for (int i = 0; i < 12; ++i)
        lights.push_back(kit::Shape{.name = "Light", .kind = ShapeKind::Circle, .radius = 0.25f + 0.1f * (i % 4),
                                    .color = {0.9f, 0.3f + 0.05f * (i % 5), 0.8f, 0.25f}, .order = layer::kMid,
                                    .at = {-8 + 1.45f * static_cast<float>(i), -3.0f + 0.55f * (i % 7), 0}});
    AnimClip drift = anim::clip(12, true);
    // The empty path means the animated object itself, so the parent moves and carries all twelve
    // lights. Equal first and last keys keep the loop free of a jump.
    drift.tracks.push_back(anim::track("", AnimProperty::PosY, {{0, -0.3f}, {6, 0.3f}, {12, -0.3f}}));
    SceneObject& room = s.add(kit::Node{.name = "Lights",
                                        .animator = kit::Animator{.states = {{"drift", kit::share(std::move(drift))}},
                                                                  .defaultState = "drift"},
                                        .children = std::move(lights)});

    SceneObject& music = s.add(kit::Node{.name = "Music", .audio = kit::Audio{.clip = sounds->music, .volume = 1,
                                                                              .pitch = 0.6f, .loop = true,
                                                                              .playOnAwake = true}});
    music.add<MusicScript>();

    SceneObject& canvas = s.add(ui::Rect{.name = "Canvas", .anchor = ui::Anchor::Stretch}).object();
    s.add(ui::Text{.name = "Title", .anchor = ui::Anchor::Top, .at = {0, -90}, .box = {800, 80},
                   .text = tr("LOUNGE", "ЛАУНЖ"), .fontSize = 64, .color = pal::kAward},
          &canvas);
    Text& id = s.add(ui::Text{.name = "RoomId", .anchor = ui::Anchor::Top, .at = {0, -150}, .box = {300, 36},
                              .text = same(""), .fontSize = 24, .color = pal::kTextDim},
                     &canvas);
    LVLID_& lid = id.object().add<LVLID_>();
    lid.LVLID1 = &id;
    lid.PRFX = "L";
    s.add(ui::Text{.name = "About", .at = {0, 110}, .box = {900, 80},
                   .text = tr("A quiet room above the corridor.\nYour files hum in the dark.",
                              "Тихая комната над коридором.\nТвои файлы гудят в темноте."),
                   .fontSize = 26, .color = pal::kText},
          &canvas);

    SceneObject& row = s.add(ui::Rect{.name = "FileRow", .at = {0, 20}, .box = {400, 40}}, &canvas).object();
    std::vector<Ref<SceneObject>> icons;
    for (int i = 0; i < 6; ++i) {
        // Six icons 60 apart run from x = -150 to 150, centred on the row. They start inactive and
        // go to FilesProgress in order, so index 0 is File1.
        Image& icon = s.add(ui::Image{.name = "File" + std::to_string(i + 1), .at = {-150 + 60.0f * i, 0},
                                      .box = {36, 36}, .color = pal::kGray, .raycast = false, .active = false},
                            &row);
        icons.emplace_back(&icon.object());
    }
    row.add<FilesProgress>().Files = icons;

    Button& map = s.add(ui::Button{.name = "MapButton", .at = {0, -150}, .box = {320, 80},
                                   .label = tr("TO THE MAP", "НА КАРТУ"), .fontSize = 34},
                        &canvas);
    map.onClick.push_back([&e] { e.loadScene("MainMenu"); });
    kit::addSettings(s, cam, &room, canvas);
}

}  // namespace af
