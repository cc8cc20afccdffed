#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"
#include "state/bilingual.h"

namespace af {

// One file of the explorer: it opens once its arc's file has been downloaded; until then
// its slot shows locked.
class ExplorerFile final : public Behaviour {
public:
    std::string Arc;       // the arc that hides it
    TextPair Content;      // what it says
    Ref<Text> Viewer;      // where it opens
    Ref<Text> ViewerTitle;
    Ref<Text> Label;       // its name in the list
    Ref<Button> Control;

    bool downloaded() const;

    void awake() override;
    void Open();
};

// How many files the player holds, and a note while there are none.
class ExplorerSummary final : public Behaviour {
public:
    Ref<Text> Count;
    Ref<SceneObject> EmptyNote;
    int AllFiles = 0;  // how many files the arcs hide

    void awake() override;
};

}  // namespace af
