/*
 * Pops up one picture at a time and hides it after a wait. ShoveWow ends the current pop-up, picks
 * the next picture into CurWow and starts PopUp, whose timer is tied to the token of popUp_.
 */
#include "shell/Wow.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Wow);

void Wow::Reflect(Fields& f) {
    f("CurWow", CurWow);
    f("TimeWaitWow", TimeWaitWow);
    f("ListSmallWow", ListSmallWow);
    f("ListBigWow", ListBigWow);
    f("ObjWow", ObjWow);
}

Ref<GameObject> Wow::Draw(const std::vector<Ref<GameObject>>& list) {
    // Returning the current picture keeps the random draw from being asked for an index into
    // nothing.
    if (list.empty())
        return CurWow;
    return list[static_cast<std::size_t>(
        engine().random().Range(0, static_cast<int>(list.size())))];
}

void Wow::ShoveWow(const std::string& type) {
    if (GameObject* current = CurWow.Get()) {
        // Without the cancel, the old timer could hide the same picture early when it is popped
        // again. The new source gives the next pop-up a token of its own.
        popUp_.Cancel();
        popUp_ = CancellationSource();
        current->SetActive(false);
    }
    if (type == "big")
        CurWow = Draw(ListBigWow);
    else if (type == "small")
        CurWow = Draw(ListSmallWow);
    else if (type == "obj")
        CurWow = ObjWow;
    PopUp(CurWow, popUp_.Token()).Forget();
}

Task<> Wow::PopUp(Ref<GameObject> picture, CancellationToken token) {
    GameObject* shown = picture.Get();
    if (!shown)
        co_return;
    shown->SetActive(true);
    co_await Delay(engine().scheduler(), TimeWaitWow, token);
    // The reference is resolved again because the picture may have been destroyed during the wait.
    if (GameObject* p = picture.Get())
        p->SetActive(false);
}

}  // namespace teller
