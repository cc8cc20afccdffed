/*
 * Builds the explorer, a terminal-style screen with a list of files on the left and a viewer on
 * the right. The list comes from the arc table: an arc that hides a file gets a button whose
 * ExplorerFile component carries the text and points at the shared viewer. A summary component on
 * the canvas is given the counter and the note for an empty list. Nothing here checks which files
 * the player has found; the components are handed the labels, buttons and texts they need for
 * that.
 */
#include "scenes/explorer.h"

#include <string>

#include "scenes/arcs.h"
#include "scenes/kit.h"
#include "scenes/settings_kit.h"
#include "terminal/explorer.h"

namespace af {

namespace {

namespace ui = kit::ui;
namespace pal = palette;

constexpr Color kRow{0.03f, 0.12f, 0.06f, 1};

}  // namespace

void buildExplorer(Engine& e) {
    kit::Scope s(e);
    SceneObject& cam = s.add(kit::Node{.name = "Main Camera", .at = {0, 0, -10}});
    cam.add<Camera>().background = {0.0f, 0.02f, 0.0f, 1};
    cam.add<PostEffect>();

    SceneObject& canvas = s.add(ui::Rect{.name = "Canvas", .anchor = ui::Anchor::Stretch}).object();
    s.add(ui::Text{.name = "Title", .anchor = ui::Anchor::TopLeft, .at = {260, -40}, .box = {480, 44},
                   .text = same("ZIKU://explorer/files"), .fontSize = 30, .color = pal::kTerminal,
                   .align = TextAlign::Left},
          &canvas);
    // Starts as "0 / total"; the text is passed to ExplorerSummary below.
    Text& count = s.add(ui::Text{.name = "FileCount", .anchor = ui::Anchor::TopRight, .at = {-260, -40},
                                 .box = {200, 44}, .text = same("0 / " + std::to_string(arcFileCount())), .fontSize = 28, .color = pal::kAward,
                                 .align = TextAlign::Right},
                        &canvas);
    SceneObject& list = s.add(ui::Image{.name = "FileList", .anchor = ui::Anchor::Left, .at = {200, -10},
                                        .box = {340, 540}, .color = kRow},
                              &canvas)
                            .object();
    // Lies inside the list panel, in the same area as the file buttons, and is passed to the
    // summary as a whole object.
    Text& empty = s.add(ui::Text{.name = "EmptyNote", .at = {0, 0}, .box = {300, 200},
                                 .text = tr("No files yet. Touch a gray cube in an arc and survive its download.",
                                            "Файлов пока нет. Коснись серого куба в арке и переживи загрузку."),
                                 .fontSize = 20, .color = pal::kTextDim},
                        &list);
    SceneObject& viewer = s.add(ui::Image{.name = "FileView", .anchor = ui::Anchor::Right, .at = {-400, -10},
                                          .box = {740, 540}, .color = kRow},
                                &canvas)
                              .object();
    Text& viewTitle = s.add(ui::Text{.name = "FileName", .anchor = ui::Anchor::Top, .at = {0, -30}, .box = {700, 40},
                                     .text = same(""), .fontSize = 26, .color = pal::kAward, .align = TextAlign::Left},
                            &viewer);
    Text& viewText = s.add(ui::Text{.name = "FileText", .at = {0, -20}, .box = {700, 440},
                                    .text = tr("Choose a file on the left.", "Выбери файл слева."), .fontSize = 24,
                                    .color = pal::kTerminal, .align = TextAlign::TopLeft},
                           &viewer);

    // Counted from the middle of the 540 high list; subtracting 270 turns it into an offset from
    // the top edge. The rows land at -40, -110, -180 and so on, 14 apart with their height of 56.
    // Seven fit: the seventh ends at -488, an eighth would end at -558, below the panel.
    float y = 230;
    for (const ArcSettings& f : arcTable()) {
        // Skipped before `y` moves, so arcs without a file leave no gap in the list.
        if (!f.hidesFile) continue;
        Button& b = s.add(ui::Button{.name = "File_" + f.id, .anchor = ui::Anchor::Top,
                                     .at = {0, y - 270}, .box = {300, 56}, .label = same(f.id + ".txt"),
                                     .fontSize = 26, .color = Color{0.06f, 0.25f, 0.12f, 1},
                                     .labelColor = pal::kTerminal},
                          &list);
        y -= 70;
        ExplorerFile& file = b.object().add<ExplorerFile>();
        file.Arc = f.id;
        file.Content = f.fileText;
        // All rows share one viewer and title, so opening a file replaces the text of the one
        // before it.
        file.Viewer = &viewText;
        file.ViewerTitle = &viewTitle;
        // The label is a text that ui::Button made as a child, so it has to be fetched from the
        // button's object.
        file.Label = b.object().getInChildren<Text>(true);
        file.Control = &b;
        b.onClick.push_back(calls(file, &ExplorerFile::Open));
    }
    ExplorerSummary& sum = canvas.add<ExplorerSummary>();
    sum.Count = &count;
    sum.EmptyNote = &empty.object();
    // The total comes from arcFileCount(), as in the counter's first text, and not from the rows
    // created above.
    sum.AllFiles = arcFileCount();

    Button& back = s.add(ui::Button{.name = "BackButton", .anchor = ui::Anchor::BottomRight, .at = {-150, 50},
                                    .box = {240, 60}, .label = tr("BACK TO MAP", "НА КАРТУ"), .fontSize = 24},
                         &canvas);
    // The engine is captured by reference, so it has to outlive the button.
    back.onClick.push_back([&e] { e.loadScene("MainMenu"); });
    kit::addSettings(s, cam, nullptr, canvas);
}

}  // namespace af
