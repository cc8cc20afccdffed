/*
 * Builds the leaderboard as a full-screen overlay and keeps a handle to its root object. show()
 * lays out the title, caption, rows and buttons in one build, then attaches the click handlers and
 * makes the view modal. close() destroys the root and lifts the modal state; the CLOSE and WATCH
 * buttons both go through it.
 */
#include "platform/services/leaderboard_view.h"

#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/overlay.h"

namespace af {

namespace {
constexpr Color kShade{0.02f, 0.03f, 0.06f, 0.96f};
constexpr Color kTitle{0.55f, 0.85f, 1, 1};
constexpr Color kRow{0.85f, 0.89f, 0.96f, 1};
constexpr Color kOwnRow{1, 0.82f, 0.3f, 1};
}  // namespace

LeaderboardView::LeaderboardView(Engine& engine, std::function<bool()> english)
    : engine_(engine), english_(std::move(english)) {}

// English is also the choice when no language callback was given.
const char* LeaderboardView::say(const char* english, const char* russian) const {
    return !english_ || english_() ? english : russian;
}

void LeaderboardView::show(const std::vector<Row>& rows, const std::string& caption,
                           std::function<void(const Row&)> watch) {
    // A view already open keeps its rows; the new ones are ignored until it is closed.
    if (shown()) return;
    Engine& e = engine_;
    Button* close = nullptr;
    // Holds copies of the rows, since a click comes after show() has returned and the caller's
    // vector may be gone.
    std::vector<std::pair<Button*, Row>> watches;
    e.build([&] {
        UiRect& r = overlay::root(e, kViewName, {0, 0}, {1, 1}, {}, {});
        SceneObject& o = r.object();
        Image& shade = o.add<Image>();
        shade.color = kShade;
        shade.raycastTarget = true;
        overlay::text(e, "LeaderboardTitle", o, {0.5f, 1}, {0, -70}, {900, 70}, say("LEADERBOARD", "ТАБЛИЦА РЕКОРДОВ"),
                      50, kTitle);
        if (!caption.empty())
            overlay::text(e, "LeaderboardRank", o, {0.5f, 1}, {0, -125}, {900, 40}, caption, 28, kOwnRow);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            // The object names count places in the list from 1, whereas the text shows row.rank,
            // which may differ.
            const std::string n = std::to_string(i + 1);
            const std::string line = (row.own ? "> " : "  ") + std::to_string(row.rank) + ". " + row.name;
            // Rows go down from 190 in steps of 46: the first is at 190, the second at 144, the
            // tenth at -224. With a height of 44 this leaves a gap of 2.
            const float y = 190 - 46.0f * static_cast<float>(i);
            const Color c = row.own ? kOwnRow : kRow;
            overlay::text(e, "LeaderboardRow" + n, o, {0.5f, 0.5f}, {-160, y}, {640, 44}, line, 32, c,
                          TextAlign::Left);
            overlay::text(e, "LeaderboardScore" + n, o, {0.5f, 0.5f}, {260, y}, {200, 44}, std::to_string(row.score),
                          32, c, TextAlign::Right);
            // Without a callback no row gets a button, even one marked as watchable.
            if (row.watch && watch)
                watches.emplace_back(&overlay::button(e, "LeaderboardWatch" + n, o, {0.5f, 0.5f}, {460, y}, {150, 40},
                                                      say("WATCH", "СМОТРЕТЬ"), 22),
                                     row);
        }
        close = &overlay::button(e, kCloseName, o, {1, 1}, {-110, -60}, {180, 70}, say("CLOSE", "ЗАКРЫТЬ"), 30);
        view_ = &o;
    });
    // `this->` is needed because the local button pointer is also called close.
    close->onClick.push_back([this] { this->close(); });
    for (auto& [button, row] : watches)
        button->onClick.push_back([this, watch, row = row] {
            this->close();
            watch(row);
        });
    engine_.input().setModal(view_);
}

void LeaderboardView::close() {
    // The handle is empty when nothing is shown or the object has already gone; the modal state is
    // cleared in either case.
    if (SceneObject* o = view_.get()) engine_.destroy(*o);
    view_.reset();
    engine_.input().setModal({});
}

}  // namespace af
