#pragma once
// Wow: praise pictures that pop up for TimeWaitWow seconds of game time. ShoveWow("big") and
// ShoveWow("small") pop a picture drawn from their list, "obj" pops ObjWow, anything else pops
// the last one again; a new pop-up ends the one on screen. An empty list keeps the last picture.

#include <string>
#include <vector>

#include "platform/base/Cancellation.h"
#include "platform/base/Object.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class Wow : public Component {
public:
    TELLER_COMPONENT(Wow)
    void Reflect(Fields& f) override;

    void ShoveWow(const std::string& type);

    Ref<GameObject> CurWow;
    float TimeWaitWow = 0;
    std::vector<Ref<GameObject>> ListSmallWow;
    std::vector<Ref<GameObject>> ListBigWow;
    Ref<GameObject> ObjWow;

protected:
    void OnDestroy() override { popUp_.Cancel(); }

private:
    Task<> PopUp(Ref<GameObject> picture, CancellationToken token);
    Ref<GameObject> Draw(const std::vector<Ref<GameObject>>& list);

    CancellationSource popUp_;
};

}  // namespace teller
