#pragma once
// AssetLibrary: loads shared authored data (materials, textures, meshes, fonts, sprites...) by
// path under the asset root, with one loader per asset kind, and keeps what it loaded.
//
// An asset type names its kind (`static constexpr std::string_view kAssetKind = "material";`).
// Registering its loader is one line, done by the module that owns the type:
//
//     assets.Register<Texture>(&LoadTexture);       // std::shared_ptr<Texture>(const AssetSource&)
//     assets.RegisterJson<Mesh>(&MeshFromJson);     // std::shared_ptr<Mesh>(const json&, const
//     AssetSource&) assets.RegisterReflected<Material>();         // a JSON file of the type's
//     Reflect fields
//
// Scene and template loading calls Load for every Asset<T> field; it runs on the loading thread,
// so a loader must only read files and build its object: no engine state, no GPU calls (upload
// on first use instead). The library is safe to use from several threads, and threads load
// different assets at the same time (the same asset is loaded once, the others wait for it).
//
// A loader may leave work that completes its asset to later (a picture's decoding, which the
// asset does itself at its first use): AssetSource::Defer queues it on the library's own
// threads, so that a scene's read does not wait for it. A deferred work that fails is reported
// in a load's words by TakeDeferredFailure; a data check waits for it (ReadAndFinish).

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/reflect/Asset.h"
#include "platform/reflect/FieldJson.h"
#include "platform/scene/AssetRoot.h"

namespace teller {

class AssetLibrary;

// A kind whose data may be replaced while the game holds it declares, next to its type,
//     void ReplaceAsset(T& old, const T& fresh);
// (a texture's version moves on so that the renderer uploads it again). Kinds without one
// (sounds that a voice may be playing, meshes on the GPU) need a restart to change.
template <class T>
concept ReplaceableAsset = requires(T& old, const T& fresh) {
    ReplaceAsset(old, fresh);
};

// What a loader is given: the asset's path and a way to read it.
struct AssetSource {
    AssetLibrary& library;
    std::string path;  // as written in the data, relative to the asset root

    std::filesystem::path file() const;
    std::string displayFile() const;
    std::string ReadText() const;
    nlohmann::json ReadJson() const;
    // Queues `work` to complete the asset later (see above); returns what moves it before the
    // other queued work.
    std::function<void()> Defer(std::function<void()> work) const;
};

class AssetLibrary {
public:
    explicit AssetLibrary(AssetRoot root = AssetRoot::Default());
    // Work deferred and not started yet is dropped: its assets complete at their first use.
    ~AssetLibrary();
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    const AssetRoot& root() const { return root_; }

    template <class T>
    void Register(std::function<std::shared_ptr<T>(const AssetSource&)> load) {
        AddLoader(
            T::kAssetKind, typeid(T),
            [load = std::move(load)](const AssetSource& source) -> std::shared_ptr<void> {
                return load(source);
            },
            Replacer<T>());
    }
    template <class T>
    void RegisterJson(
        std::function<std::shared_ptr<T>(const nlohmann::json&, const AssetSource&)> load) {
        AddLoader(
            T::kAssetKind, typeid(T),
            [load = std::move(load)](const AssetSource& source) -> std::shared_ptr<void> {
                return load(source.ReadJson(), source);
            },
            Replacer<T>());
    }
    // The file is a JSON object of T's Reflect fields; T is default constructible. Such an asset
    // may name other assets but no scene objects.
    template <class T>
    void RegisterReflected() {
        AddLoader(
            T::kAssetKind, typeid(T),
            [](const AssetSource& source) -> std::shared_ptr<void> {
                auto value = std::make_shared<T>();
                ReadReflectedAsset(source, [&](Fields& f) { value->Reflect(f); });
                return value;
            },
            Replacer<T>());
    }
    bool HasLoader(std::string_view kind) const;

    // Loads (or finds already loaded) the asset at `path`. Errors are DataErrors naming the
    // asset's file; a missing loader or file, or a loader of another type, is one too.
    std::shared_ptr<void> Load(std::string_view kind, const std::type_info& type,
                               std::string_view path);
    template <class T>
    Asset<T> Load(std::string_view path) {
        return Asset<T>::Of(std::static_pointer_cast<T>(Load(T::kAssetKind, typeid(T), path)),
                            std::string(path));
    }
    // A JSON file under the root, parsed (not kept).
    nlohmann::json ReadJson(std::string_view path) const;

    // Forgets what was loaded; holders keep their assets.
    void Clear();

    // Reads the file of every loaded asset at `path` again and puts the new data in place of
    // the old, so its holders see it. Returns how many were replaced: 0 when nothing loaded has
    // that path or its kind cannot be replaced. Throws DataError when the new file is bad; the
    // old data stays then.
    int Reload(std::string_view path);

    // Queues work that completes the asset at `path`; the returned function hurries it.
    std::function<void()> Defer(std::string path, std::function<void()> work);
    // Runs `reads` (loads on this thread), then the work they deferred, on this thread and the
    // library's: throws the first failure, a DataError in a load's words.
    void ReadAndFinish(const std::function<void()>& reads);
    // The oldest failure of deferred work not taken yet: "cannot load asset ...".
    std::optional<std::string> TakeDeferredFailure();
    // Deferred work queued and not finished yet.
    int deferredCount() const;

    // Used by RegisterReflected.
    static void ReadReflectedAsset(const AssetSource& source, const ReflectFn& reflect);

private:
    using Loader = std::function<std::shared_ptr<void>(const AssetSource&)>;
    using Replace = std::function<void(void* old, const void* fresh)>;
    struct Kind {
        const std::type_info* type;
        Loader load;
        Replace replace;  // empty: a reload needs a restart
    };
    template <class T>
    static Replace Replacer() {
        if constexpr (ReplaceableAsset<T>)
            return [](void* old, const void* fresh) {
                ReplaceAsset(*static_cast<T*>(old), *static_cast<const T*>(fresh));
            };
        else
            return {};
    }
    void AddLoader(std::string_view kind, const std::type_info& type, Loader load,
                   Replace replace = {});

    AssetRoot root_;
    mutable std::recursive_mutex mutex_;
    std::map<std::string, Kind, std::less<>> kinds_;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> loaded_;
    // Loads under way on some thread; a second asker waits for the first one's result. Loaders
    // run outside the lock, so that threads decode different assets at once.
    std::map<std::pair<std::string, std::string>, std::shared_future<std::shared_ptr<void>>>
        loading_;

    // The deferred work, its threads and failures; shared with the hurry functions handed
    // out, which may outlive the library.
    struct DeferredQueue;
    std::shared_ptr<DeferredQueue> deferred_;
};

}  // namespace teller
