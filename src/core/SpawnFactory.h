#pragma once
// SpawnFactory: makes injected copies of template objects.
//
// A copy is placed at a world position and rotation, under a parent or at the scene's top level,
// every component in it gets its Construct from the scene container, and then it starts. The
// caller gets the copy's component of the kind it asks for and owns the copy.

#include <stdexcept>
#include <string>

#include "platform/base/Math.h"
#include "platform/reflect/Fields.h"
#include "platform/scene/GameObject.h"

namespace teller {

namespace di {
class Container;
}
class ClientBehaviour;
class CopBehaviour;

class SpawnFactory {
public:
    static constexpr std::string_view kTypeName = "SpawnFactory";

    explicit SpawnFactory(di::Container& container) : diContainer(container) {}

    // The copy itself, injected and started.
    GameObject& CreateCopy(GameObject& templateObject, Vec3 at, const Quat& rotation,
                           GameObject* parent);

    template <class T>
    T& CreateObject(const Ref<GameObject>& templateObject, Vec3 at, const Quat& rotation,
                    GameObject* parent = nullptr) {
        if (!templateObject)
            throw std::invalid_argument("CreateObject: the template is missing");
        GameObject& copy = CreateCopy(*templateObject, at, rotation, parent);
        T* component = copy.GetComponent<T>();
        if (!component)
            throw std::runtime_error("template " + templateObject->name() + " has no " +
                                     std::string(T::kTypeName));
        return *component;
    }

    template <class Cop = CopBehaviour>
    Cop& CreatePoliceman(const Ref<GameObject>& templateObject, Vec3 at) {
        return CreateObject<Cop>(templateObject, at, math::kIdentity);
    }

    template <class Client = ClientBehaviour>
    Client& CreateClient(const Ref<GameObject>& templateObject, Vec3 at) {
        return CreateObject<Client>(templateObject, at, math::kIdentity);
    }

    void Reflect(Fields&) {}

private:
    di::Container& diContainer;
};

}  // namespace teller
