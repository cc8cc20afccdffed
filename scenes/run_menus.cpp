/*
 * Builds two pieces of a run's interface: the room choice inside the pause panel and the notice
 * shown while a file downloads. In the menu each room button has a SetRoom, and all of them point
 * to one MenuScript on the play button. A tap on a room goes to its SetRoom, a tap on PLAY to that
 * MenuScript. The play button is therefore made before the rooms.
 */
#include "scenes/run_menus.h"

#include <string>

#include "scenes/anim_kit.h"
#include "scenes/kit.h"
#include "run/pause.h"
#include "terminal/files.h"
#include "terminal/rooms.h"

namespace af {

namespace {
namespace ui = kit::ui;
namespace pal = palette;

// Scenes without a title here show their own name in both languages, so a new entry in kRooms
// still gets a label.
TextPair roomLabel(const std::string& scene) {
    if (scene == "MainMenu") return tr("MAP", "КАРТА");
    if (scene == "Lounge") return tr("LOUNGE", "ЛАУНЖ");
    return same(scene);
}
}  // namespace

void addRoomMenu(kit::Scope& s, SceneObject& panel, pause& p) {
    Button& resume = s.add(ui::Button{.name = "ResumeButton", .at = {0, -40}, .box = {320, 90},
                                      .label = tr("PLAY", "ИГРАТЬ"), .fontSize = 40},
                           &panel);
    // Escape (B) resumes, as it paused; the one button stays the avatar's, as before.
    panel.add<UiGroup>().back = &resume;
    // The one meeting point of the menu: it holds the pause, and every SetRoom below holds it.
    MenuScript& menu = resume.object().add<MenuScript>();
    menu.PauseScr = &p;
    resume.onClick.push_back(calls(menu, &MenuScript::OnPlayTap));

    s.add(ui::Text{.name = "RoomsTitle", .at = {0, -130}, .box = {600, 36},
                   .text = tr("ROOMS: choose one, then PLAY", "КОМНАТЫ: выбери, затем ИГРАТЬ"), .fontSize = 22,
                   .color = pal::kTextDim},
          &panel);
    // "Not enough units", faded in and out on unscaled time: the pause has stopped the clock.
    Text& toast = s.add(ui::Text{.name = "RoomError", .at = {0, -290}, .box = {600, 40}, .order = 5,
                                 .text = tr("Not enough units", "Недостаточно единиц"), .fontSize = 26,
                                 .color = {pal::kHostileLaser.r, pal::kHostileLaser.g, pal::kHostileLaser.b, 0}},
                        &panel);
    Animator& err = toast.object().add<Animator>();
    err.unscaledTime = true;
    AnimClip fade = anim::clip(1.6f, false);
    // The fade begins and ends at alpha 0, like the text's own colour, so the toast can stay
    // active and unseen between uses. It is fully visible from 0.15 to 1.2 s.
    fade.tracks.push_back(anim::track("", AnimProperty::ColorA, {{0, 0}, {0.15f, 1}, {1.2f, 1}, {1.6f, 0}}));
    err.addState("Toaster_fading", std::move(fade));

    // Buttons are 300 wide and 340 apart, so two rooms sit centred at -170 and 170. A third would
    // land at 510; to centre three, start at -340.
    float x = -170;
    for (const RoomOffer& r : kRooms) {
        const std::string scene = r.scene;
        Button& b = s.add(ui::Button{.name = "Room_" + scene, .at = {x, -200}, .box = {300, 70},
                                     .label = roomLabel(scene), .fontSize = 30},
                          &panel);
        // The price reads under the button, on the panel.
        s.add(ui::Text{.name = "Price", .at = {x, -250}, .box = {300, 26},
                       .text = same(std::to_string(static_cast<int>(r.price))), .fontSize = 20, .color = pal::kAward},
              &panel);
        x += 340;
        SetRoom& room = b.object().add<SetRoom>();
        room.Menu = &menu;
        room.Price = r.price;
        room.RoomName = scene;
        // All rooms share the one toast.
        room.Error = &err;
        b.onClick.push_back(calls(room, &SetRoom::OnTap));
    }
}

SceneObject& addDownloadScreen(kit::Scope& s, SceneObject& canvas) {
    SceneObject& screen =
        s.add(ui::Image{.name = "DownloadScreen", .anchor = ui::Anchor::Top, .at = {0, -130}, .box = {560, 110},
                        .order = 15, .color = Color{0.02f, 0.1f, 0.05f, 0.9f}, .raycast = false,
                        .children = {ui::Text{.name = "DownloadTitle", .at = {0, 24}, .box = {520, 34},
                                              .text = tr("FILE FOUND", "НАЙДЕН ФАЙЛ"), .fontSize = 24,
                                              .color = pal::kGray}}},
              &canvas)
            .object();
    Text& status = s.add(ui::Text{.name = "DownloadText", .at = {0, -18}, .box = {520, 40},
                                  .text = tr("Downloading... stay alive", "Загрузка... не погибни"), .fontSize = 26,
                                  .color = Color{0.35f, 0.95f, 0.6f, 1}},
                         &screen);
    // A bar that sweeps while the download runs.
    Image& bar = s.add(ui::Image{.name = "DownloadBar", .anchor = ui::Anchor::Bottom, .at = {0, 8}, .box = {520, 6},
                                 .color = Color{0.35f, 0.95f, 0.6f, 0.8f}, .raycast = false},
                       &screen);
    Animator& sweep = bar.object().add<Animator>();
    AnimClip c = anim::clip(1.2f, true);
    // The sweep repeats every 1.2 s and says nothing about how far the download has come.
    c.tracks.push_back(anim::track("", AnimProperty::ScaleX, {{0, 0.05f}, {1.2f, 1}}));
    sweep.addState("sweep", std::move(c));
    sweep.setDefaultState("sweep");
    Download& d = screen.add<Download>();
    d.text = &status;
    // Download sits on the screen itself, so it stays inactive with it until the screen is
    // switched on.
    screen.setActive(false);
    return screen;
}

}  // namespace af
