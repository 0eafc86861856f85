#include "platform/scene/Scene.h"

#include <algorithm>
#include <exception>

namespace teller {

void Scene::SetSceneOfTree(GameObject& root, Scene* scene, bool live) {
    root.ForEachInTree([&](GameObject& o) {
        o.scene_ = scene;
        o.live_ = live;
    });
}

Scene::Scene(std::string name, Engine* engine) : name_(std::move(name)), engine_(engine) {}

Scene::~Scene() {
    // By index: hooks of the objects going may create more, which go too.
    for (std::size_t i = 0; i < roots_.size(); ++i)
        Teardown(*roots_[i]);
    roots_.clear();
    templates_.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    GameObject& object = Insert(std::make_unique<GameObject>(std::move(name)), parent);
    Awaken(object);
    return object;
}

GameObject& Scene::Insert(std::unique_ptr<GameObject> root, GameObject* parent) {
    GameObject& object = *root;
    SetSceneOfTree(object, this, false);
    IndexTree(object);
    if (parent)
        parent->AdoptChild(std::move(root));
    else
        roots_.push_back(std::move(root));
    TreeChanged();
    return object;
}

void Scene::IndexTree(GameObject& root) {
    root.ForEachInTree([&](GameObject& o) {
        for (const auto& c : o.components_)
            index_.Add(*c);
    });
}

void Scene::UnindexTree(GameObject& root) {
    root.ForEachInTree([&](GameObject& o) {
        for (const auto& c : o.components_)
            index_.Remove(*c);
    });
}

std::uint64_t Scene::TreeEpoch() const {
    if (treeChanged_) {
        std::uint64_t next = 0;
        for (const auto& root : roots_)
            root->ForEachInTree([&](GameObject& o) { o.treeOrder_ = next++; });
        treeChanged_ = false;
        ++treeEpoch_;
    }
    return treeEpoch_;
}

void Scene::Awaken(GameObject& root) {
    root.ForEachInTree([](GameObject& o) { o.live_ = true; });
    RefreshTree(root);
}

void Scene::AwakenAll() {
    // Awakening may create new roots; walk by index over the ones present now.
    const std::size_t count = roots_.size();
    for (std::size_t i = 0; i < count && i < roots_.size(); ++i)
        if (!roots_[i]->live_)
            Awaken(*roots_[i]);
}

void Scene::Refresh(Component& c) {
    GameObject& o = *c.owner_;
    // A component attached to an object that is going gets no hooks: it goes with it.
    const bool objectActive = o.live_ && !o.tearingDown_ && !c.destroyed_ && o.activeInHierarchy();
    if (objectActive && !c.created_) {
        c.created_ = true;
        Call(c, &Component::OnCreate);
    }
    const bool want =
        objectActive && c.enabled_ && !c.destroyed_ && o.live_ && o.activeInHierarchy();
    if (want && !c.lifecycleEnabled_) {
        c.lifecycleEnabled_ = true;
        live_.push_back(&c);
        index_.Enabled(c);
        Call(c, &Component::OnEnable);
    } else if (!want && c.lifecycleEnabled_) {
        c.lifecycleEnabled_ = false;
        auto it = std::find(live_.begin(), live_.end(), &c);
        if (it != live_.end())
            *it = nullptr;
        needsCompact_ = true;
        index_.Disabled(c);
        Call(c, &Component::OnDisable);
    }
}

void Scene::RefreshTree(GameObject& root) {
    // Hooks may add components or children; iterate by index over what exists at each step.
    for (std::size_t i = 0; i < root.components_.size(); ++i)
        Refresh(*root.components_[i]);
    for (std::size_t i = 0; i < root.children_.size(); ++i)
        RefreshTree(*root.children_[i]);
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyPending_)
        return;
    object.destroyPending_ = true;
    pendingDestroy_.emplace_back(&object);
}

void Scene::FlushDestroyed() {
    // OnDestroy handlers may destroy more objects; keep going until none is left.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<GameObject>> batch;
        batch.swap(pendingDestroy_);
        for (const auto& ref : batch) {
            GameObject* object = ref.Get();
            if (!object)
                continue;
            Teardown(*object);
            Detach(*object).reset();
        }
    }
    Compact();
}

void Scene::Teardown(GameObject& root) {
    std::vector<GameObject*> tree;
    root.ForEachInTree([&](GameObject& o) {
        o.tearingDown_ = true;
        tree.push_back(&o);
    });
    // By index: a hook may add components to an object that is going.
    for (GameObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroyed_ = true;
            if (c->lifecycleEnabled_) {
                c->lifecycleEnabled_ = false;
                auto it = std::find(live_.begin(), live_.end(), c);
                if (it != live_.end())
                    *it = nullptr;
                needsCompact_ = true;
                index_.Disabled(*c);
                Call(*c, &Component::OnDisable);
            }
        }
    for (GameObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            if (o->components_[i]->created_)
                Call(*o->components_[i], &Component::OnDestroy);
    for (GameObject* o : tree) {
        o->destroySource_.Cancel();
        for (auto& c : o->components_)
            c->MarkDestroyed();
        o->MarkDestroyed();
    }
    // Last, so that components attached by the hooks above leave the index too.
    UnindexTree(root);
}

std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
    if (GameObject* parent = object.parent())
        return parent->ReleaseChild(object);
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const auto& r) { return r.get() == &object; });
    if (it == roots_.end())
        return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

GameObject* Scene::FindObject(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->name() != first)
            continue;
        if (slash == std::string_view::npos)
            return root.get();
        if (Transform* t = root->transform().Find(path.substr(slash + 1)))
            return &t->gameObject();
    }
    return nullptr;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    for (const auto& root : roots_)
        root->ForEachInTree(visit);
}

GameObject& Scene::AddTemplate(std::unique_ptr<GameObject> root) {
    SetSceneOfTree(*root, nullptr, false);
    templates_.push_back(std::move(root));
    return *templates_.back();
}

GameObject* Scene::FindTemplate(std::string_view name) const {
    for (const auto& t : templates_)
        if (t->name() == name)
            return t.get();
    return nullptr;
}

void Scene::Call(Component& component, Hook hook) {
    try {
        (component.*hook)();
    } catch (const std::exception& e) {
        if (errorHandler_)
            errorHandler_(std::string(component.TypeName()) + " on " +
                          component.gameObject().Path() + ": " + e.what());
        else
            throw;
    }
}

void Scene::RunEach(Hook hook, unsigned char emptyBit, HookList& list) {
    // Components enabled during this pass are in live_ but wait for the next pass.
    const std::size_t count = live_.size();
    for (; list.scanned < count; ++list.scanned) {
        const Component* c = live_[list.scanned];
        if (c && !(c->emptyHooks_ & emptyBit))
            list.at.push_back(static_cast<std::uint32_t>(list.scanned));
    }
    // Places that went empty, or whose hook turned out to be the empty one, are dropped as the
    // pass goes. Objects are freed only after the frame's passes, so `c` is still readable.
    std::size_t kept = 0;
    try {
        for (std::size_t k = 0; k < list.at.size(); ++k) {
            const std::uint32_t i = list.at[k];
            Component* c = live_[i];
            if (!c)
                continue;
            if (c->started_ && !(c->emptyHooks_ & emptyBit))
                Call(*c, hook);
            if (live_[i] == c && !(c->emptyHooks_ & emptyBit))
                list.at[kept++] = i;
        }
    } catch (...) {
        list.at.clear();
        list.scanned = 0;
        throw;
    }
    list.at.resize(kept);
    Compact();
}

void Scene::RunFixedUpdate() {
    RunEach(&Component::FixedUpdate, Component::kNoFixedUpdate, fixedUpdates_);
}

void Scene::RunUpdate() {
    // Every place below startScanned_ holds a started component or none: only those enabled
    // since are looked at. Components enabled by a Start wait for the next frame.
    const std::size_t count = live_.size();
    for (std::size_t i = startScanned_; i < count; ++i) {
        Component* c = live_[i];
        if (c && !c->started_) {
            c->started_ = true;
            Call(*c, &Component::OnStart);
        }
    }
    startScanned_ = std::max(startScanned_, count);
    RunEach(&Component::Update, Component::kNoUpdate, updates_);
}

void Scene::RunLateUpdate() {
    RunEach(&Component::LateUpdate, Component::kNoLateUpdate, lateUpdates_);
}

void Scene::Compact() {
    if (!needsCompact_)
        return;
    live_.erase(std::remove(live_.begin(), live_.end(), nullptr), live_.end());
    needsCompact_ = false;
    startScanned_ = 0;
    for (HookList* list : {&fixedUpdates_, &updates_, &lateUpdates_}) {
        list->at.clear();
        list->scanned = 0;
    }
}

}  // namespace teller
