// The scene-authoring kit: what a piece builds when only its name is given, references
// by name resolved once the tree exists, and templates that build fresh trees.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "scenes/anim_kit.h"
#include "scenes/kit.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

using testing::FreshState;
namespace ui = kit::ui;

// Holds references the way the game's behaviours do, and notes what it saw when it woke.
class Wiring : public Behaviour {
public:
    // Filled from a path of names, so it stays empty until the scope resolves its references.
    Ref<SceneObject> target;
    // A typed reference needs more than a matching name: the object found must also carry a Text.
    Ref<Text> label;
    std::vector<Ref<SceneObject>> many;
    // Taken in awake, because looking after the build could not tell whether the reference came
    // before or after the waking.
    bool targetSetAtAwake = false;
    void awake() override { targetSetAtAwake = target.alive(); }
};

class Kit : public ::testing::Test {
protected:
    // Returns the first live match in the engine's list, inactive objects included, or null.
    // Destroyed objects are skipped in case the list still holds them.
    SceneObject* named(const std::string& name) const {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->name() == name) return o.get();
        return nullptr;
    }
    // Matches any part of a line, so a test can leave out the wording around the piece it cares
    // about.
    bool logged(const std::string& part) const {
        for (const auto& line : Log::lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared before the engine, so it is set up first and outlives it.
    FreshState fresh;
    Engine engine;
};

TEST_F(Kit, PiecesGivenOnlyANameBuildTheDefaults) {
    engine.build([&] {
        kit::Scope s(engine);
        // The body and its collider are there only because the description asks for them. Left at
        // their defaults they give a kinematic body without gravity and a box trigger, which
        // reports contacts but is not moved by them.
        SceneObject& root = s.add(kit::Node{.name = "Root", .body = kit::Body{.collider = kit::Collider{}}});
        af::Shape& shape = s.add(kit::Shape{.name = "Square"}, root);
        Text& text = s.add(ui::Text{.name = "Caption", .text = tr("SCORE", "СЧЁТ")}, nullptr);
        Text& digits = s.add(ui::Text{.name = "Digits", .text = same("0")}, nullptr);
        Button& button = s.add(ui::Button{.name = "Go", .label = tr("GO", "ВПЕРЁД")}, nullptr);
        // An empty optional for the colour means no Image at all, not a transparent one. With no
        // label text either, the button is a bare click area without children.
        Button& area = s.add(ui::Button{.name = "Area", .anchor = ui::Anchor::Stretch, .color = std::nullopt},
                             nullptr);

        EXPECT_EQ(root.tag(), "Untagged");
        EXPECT_TRUE(root.activeSelf());
        Body* body = root.get<Body>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->type, BodyType::Kinematic);
        EXPECT_EQ(body->gravityScale, 0);
        Collider* col = root.get<Collider>();
        ASSERT_NE(col, nullptr);
        EXPECT_TRUE(col->isTrigger);
        EXPECT_EQ(col->shape, ColliderShape::Box);

        EXPECT_EQ(shape.kind, ShapeKind::Rect);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(shape.size, (Vec2{1, 1}));
        EXPECT_EQ(shape.object().parent(), &root);

        // A text shows English until the language is chosen, and keeps both forms.
        EXPECT_EQ(text.text, "SCORE");
        EXPECT_EQ(text.fontSize, 32);
        EXPECT_EQ(text.color, palette::kText);
        EXPECT_EQ(text.align, TextAlign::Center);
        UiRect* rect = text.object().get<UiRect>();
        ASSERT_NE(rect, nullptr);
        // Both anchors at one half pin the text to the middle of its parent; a stretched piece has
        // them at opposite corners.
        EXPECT_EQ(rect->anchorMin, (Vec2{0.5f, 0.5f}));
        EXPECT_EQ(rect->anchorMax, (Vec2{0.5f, 0.5f}));
        // The Text holds only the form being shown, so the other language has to be kept beside it
        // for a later switch.
        Bilingual* both = text.object().get<Bilingual>();
        ASSERT_NE(both, nullptr);
        EXPECT_EQ(both->text.in(true), "СЧЁТ");
        EXPECT_EQ(both->text.in(false), "SCORE");
        // Nothing to switch on a text that reads the same: a behaviour owns it.
        EXPECT_EQ(digits.object().get<Bilingual>(), nullptr);

        EXPECT_TRUE(button.interactable);
        ASSERT_NE(button.object().get<Image>(), nullptr);
        EXPECT_EQ(button.object().get<Image>()->color, palette::kButton);
        ASSERT_EQ(button.object().children().size(), 1u);
        // The caption is a child object of its own, stretched over the button, and it carries both
        // languages like any other translated text.
        const SceneObject& label = *button.object().children()[0];
        EXPECT_EQ(label.name(), "Label");
        EXPECT_EQ(label.get<Text>()->text, "GO");
        EXPECT_NE(label.get<Bilingual>(), nullptr);
        EXPECT_EQ(label.get<UiRect>()->anchorMax, (Vec2{1, 1}));

        EXPECT_EQ(area.object().get<Image>(), nullptr);
        EXPECT_TRUE(area.object().children().empty());
    });
}

// Children of different kinds go in one list, and their order in the list is their order in the
// tree.
TEST_F(Kit, ChildrenAndInactivePiecesBuildInOrder) {
    engine.build([&] {
        kit::Scope s(engine);
        s.add(kit::Node{.name = "Box",
                        .at = {1, 2, 0},
                        .active = false,
                        .children = {kit::Shape{.name = "A", .kind = ShapeKind::Circle, .radius = 2},
                                     kit::Node{.name = "B", .tag = tags::kShield},
                                     ui::Text{.name = "C", .text = same("c")}}});
    });
    // An inactive object can still be found here, because named() walks the engine's list whatever
    // the active state.
    SceneObject* box = named("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->activeSelf());
    ASSERT_EQ(box->children().size(), 3u);
    EXPECT_EQ(box->children()[0]->name(), "A");
    EXPECT_EQ(box->children()[0]->get<af::Shape>()->radius, 2);
    EXPECT_EQ(box->children()[1]->tag(), "shield");
    // B is not switched off in its own description; it is inactive because its parent is.
    EXPECT_FALSE(box->children()[1]->activeInHierarchy());
    EXPECT_EQ(box->children()[2]->get<Text>()->text, "c");
    EXPECT_EQ(box->position(), (Vec3{1, 2, 0}));
}

TEST_F(Kit, ReferencesByNameResolveOnceTheTreeExistsAndBeforeAwake) {
    Wiring* w = nullptr;
    engine.build([&] {
        kit::Scope s(engine);
        SceneObject& holder = s.add(kit::Node{.name = "Holder"});
        // The scope writes into these fields later, so the component must stay where it is until
        // the references are resolved.
        w = &holder.add<Wiring>();
        // Declared before anything of that name exists.
        s.ref(w->target, "Panel/Inner");
        s.ref(w->label, "Panel/Inner/Caption");
        // One entry is made per name, in the order given. Holder already exists here and Panel
        // does not, and both must work.
        s.refs(w->many, {"Holder", "Panel"});
        s.add(ui::Rect{.name = "Panel",
                       .children = {ui::Rect{.name = "Inner",
                                             .children = {ui::Text{.name = "Caption", .text = same("x")}}}}});
        // The tree is complete by now, yet nothing is filled in: resolving waits until the scope
        // ends.
        EXPECT_FALSE(w->target.alive());
    });
    ASSERT_NE(w, nullptr);
    SceneObject* inner = named("Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(w->target.get(), inner);
    // The path leads to an object, and the reference takes the Text found on it.
    EXPECT_EQ(w->label.get(), named("Caption")->get<Text>());
    ASSERT_EQ(w->many.size(), 2u);
    EXPECT_EQ(w->many[0].get(), named("Holder"));
    EXPECT_EQ(w->many[1].get(), named("Panel"));
    // The scope ends inside the build callback and waking comes after it, so behaviours can use
    // their references in awake.
    EXPECT_TRUE(w->targetSetAtAwake);
}

// Three different failures: a path that leads nowhere, an object without the wanted component, and
// a name that fits two objects.
TEST_F(Kit, AReferenceThatNamesNothingIsReported) {
    Wiring* w = nullptr;
    std::vector<std::string> missing;
    engine.build([&] {
        kit::Scope s(engine);
        SceneObject& holder = s.add(kit::Node{.name = "Holder"});
        s.add(kit::Node{.name = "Twin"});
        s.add(kit::Node{.name = "Twin"});
        w = &holder.add<Wiring>();
        s.ref(w->target, "Panel/Missing");
        s.ref(w->label, "Holder");  // there, but no text on it
        // The reference points into the vector, so growing the vector again before resolve() could
        // leave the scope writing to freed memory.
        s.ref(w->many.emplace_back(), "Twin");  // two of them: no guess
        // Called by hand to get the list of failures, which the scope's own end does not hand
        // back.
        missing = s.resolve();
    });
    // The entries follow the order in which the references were asked for. A name shared by two
    // objects is reported like one that is absent.
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_EQ(missing[0], "Panel/Missing (no such object)");
    EXPECT_EQ(missing[1], "Holder (has not the component asked for)");
    EXPECT_EQ(missing[2], "Twin (no such object)");
    // The failure also reaches the log, so it can be noticed when nobody calls resolve() directly.
    // The references themselves stay empty.
    EXPECT_TRUE(logged("scene build: a reference to Panel/Missing"));
    EXPECT_FALSE(w->target.alive());
    EXPECT_FALSE(w->label.alive());
}

TEST_F(Kit, ATemplateBuildsTwoIndependentTreesFromOneDescription) {
    // Described once; each instantiation builds it and wires its own references.
    const kit::Node shape{.name = "Thing",
                          .tag = tags::kHostile,
                          .body = kit::Body{.collider = kit::Collider{.shape = ColliderShape::Circle, .radius = 0.3f}},
                          .animator = kit::Animator{.states = {{"pulse", kit::share(anim::clip(0.5f, true))}},
                                                    .defaultState = "pulse"},
                          .children = {kit::Shape{.name = "Core", .kind = ShapeKind::Circle, .radius = 0.3f},
                                       kit::Node{.name = "Eye"},
                                       kit::Shape{.name = "Hull", .kind = ShapeKind::Polygon,
                                                  .points = kit::ngon(6, 0.4f)}}};
    // The description is captured by reference and must outlive the template. A new scope is
    // opened on each call, so the references belong to the tree being built.
    const Template thing = [&shape](Engine& e) -> SceneObject& {
        kit::Scope s(e);
        SceneObject& root = s.add(shape);
        s.ref(root.add<Wiring>().target, "Thing/Eye");
        return root;
    };
    // The position is given per instance, so the description does not need one.
    SceneObject& a = engine.instantiate(thing, {1, 0, 0});
    SceneObject& b = engine.instantiate(thing, {2, 0, 0});
    ASSERT_NE(&a, &b);
    EXPECT_EQ(a.tag(), "boom");
    EXPECT_EQ(b.children().size(), 3u);
    EXPECT_NE(a.children()[0], b.children()[0]);
    EXPECT_EQ(a.get<Wiring>()->target.get(), a.children()[1]);
    // By now two objects answer to Thing/Eye. The second tree still finds its own, so the lookup
    // stays within what its scope built.
    EXPECT_EQ(b.get<Wiring>()->target.get(), b.children()[1]);
    EXPECT_TRUE(a.get<Animator>()->hasState("pulse"));
    // The still parts are the description's own, not copies made per instance.
    const af::Shape& hullA = *a.children()[2]->get<af::Shape>();
    const af::Shape& hullB = *b.children()[2]->get<af::Shape>();
    ASSERT_EQ(hullA.pointList().size(), 6u);
    // Comparing addresses shows that both hulls read one list of points. Editing that list in
    // place would change every instance.
    EXPECT_EQ(&hullA.pointList(), &hullB.pointList());

    // Changing or destroying one leaves the other as built.
    a.children()[0]->get<af::Shape>()->radius = 5;
    // The radius, unlike the points, belongs to each instance: 5 on the first leaves 0.3 on the
    // second.
    EXPECT_EQ(b.children()[0]->get<af::Shape>()->radius, 0.3f);
    engine.destroy(a);
    // A frame is run so that the destruction is carried out before the second tree is checked.
    engine.frame(1.0f / 60);
    EXPECT_TRUE(b.get<Wiring>()->target.alive());
    EXPECT_EQ(b.position(), (Vec3{2, 0, 0}));
}

// parts() keeps what it made and hands out the same object while the description is unchanged, so
// many instances can share one set of states and transitions.
TEST_F(Kit, AnAnimatorDescriptionMakesItsPartsOnceAndAgainOnlyWhenChanged) {
    const kit::Clip fade = kit::share(anim::clip(0.5f, false));
    const kit::Clip blink = kit::share(anim::clip(0.2f, true));
    kit::Animator d{.states = {{"fade", fade}, {"blink", blink}},
                    .defaultState = "blink",
                    .transitions = {{"fade", "blink", "on", true}}};
    const auto first = d.parts();
    ASSERT_EQ(first->states.size(), 2u);
    EXPECT_EQ(first->states[1].name, "blink");
    // The clip is shared with the description, not copied.
    EXPECT_EQ(first->states[1].clip, blink);
    EXPECT_EQ(first->defaultState, "blink");
    ASSERT_EQ(first->transitions.size(), 1u);
    EXPECT_EQ(d.parts(), first) << "built again from the same description";
    const kit::Animator copy = d;
    // Copying a description takes the finished parts along, so the copy does not build its own.
    EXPECT_EQ(copy.parts(), first);

    // The field is changed directly with no call to announce it, so parts() has to notice the
    // difference by itself on the next call.
    d.transitions[0].value = false;
    const auto changed = d.parts();
    EXPECT_NE(changed, first);
    EXPECT_FALSE(changed->transitions[0].value);
    EXPECT_TRUE(first->transitions[0].value) << "parts already made stay as they were";
    // The copy was not edited, so it keeps the earlier parts although the original has moved on.
    EXPECT_EQ(copy.parts(), first);

    // A later state of a name already given takes its place, as adding it would.
    d.states.push_back({"fade", blink});
    const auto replaced = d.parts();
    // Three states were given under two names. The late "fade" keeps the first position and brings
    // the blink clip with it, so the list does not grow.
    ASSERT_EQ(replaced->states.size(), 2u);
    EXPECT_EQ(replaced->states[0].name, "fade");
    EXPECT_EQ(replaced->states[0].clip, blink);
}

}  // namespace
}  // namespace af
