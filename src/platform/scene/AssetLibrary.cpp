#include "platform/scene/AssetLibrary.h"

#include "platform/reflect/Json.h"

namespace teller {

std::filesystem::path AssetSource::file() const {
    return library.root().File(path);
}

std::string AssetSource::displayFile() const {
    return library.root().Display(path);
}

std::string AssetSource::ReadText() const {
    return ReadTextFile(file(), displayFile());
}

nlohmann::json AssetSource::ReadJson() const {
    return ParseJson(ReadText(), displayFile());
}

AssetLibrary::AssetLibrary(AssetRoot root) : root_(std::move(root)) {}

void AssetLibrary::AddLoader(std::string_view kind, const std::type_info& type, Loader load,
                             Replace replace) {
    std::lock_guard lock(mutex_);
    // A later registration replaces an earlier one (a headless and a drawing renderer load the
    // same kinds differently).
    kinds_[std::string(kind)] = Kind{&type, std::move(load), std::move(replace)};
}

int AssetLibrary::Reload(std::string_view path) {
    std::lock_guard lock(mutex_);
    int replaced = 0;
    for (auto& [key, value] : loaded_) {
        if (key.second != path)
            continue;
        const auto k = kinds_.find(key.first);
        if (k == kinds_.end() || !k->second.replace)
            continue;
        const AssetSource source{*this, std::string(path)};
        std::shared_ptr<void> fresh;
        try {
            fresh = k->second.load(source);
        } catch (const DataError& e) {
            throw DataError({}, "cannot load asset \"" + std::string(path) + "\": " + e.what());
        } catch (const std::exception& e) {
            throw DataError({}, "cannot load asset \"" + std::string(path) + "\": " + e.what());
        }
        k->second.replace(value.get(), fresh.get());
        ++replaced;
    }
    return replaced;
}

bool AssetLibrary::HasLoader(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    return kinds_.find(kind) != kinds_.end();
}

std::shared_ptr<void> AssetLibrary::Load(std::string_view kind, const std::type_info& type,
                                         std::string_view path) {
    const std::string shown = "asset \"" + std::string(path) + "\"";
    if (!IsSafeAssetPath(path))
        throw DataError({}, shown + ": not a path under the asset root");
    std::unique_lock lock(mutex_);
    auto k = kinds_.find(kind);
    if (k == kinds_.end())
        throw DataError({}, shown + ": no loader for asset kind \"" + std::string(kind) + "\"");
    if (*k->second.type != type)
        throw DataError({}, shown + ": the loader of kind \"" + std::string(kind) +
                                "\" makes another type than the field holds");
    auto key = std::make_pair(std::string(kind), std::string(path));
    if (auto it = loaded_.find(key); it != loaded_.end())
        return it->second;
    if (auto it = loading_.find(key); it != loading_.end()) {
        const auto result = it->second;
        lock.unlock();
        return result.get();  // the other thread's value, or its error
    }
    std::promise<std::shared_ptr<void>> promise;
    loading_.emplace(key, promise.get_future().share());
    const Loader load = k->second.load;
    lock.unlock();

    std::shared_ptr<void> value;
    try {
        const AssetSource source{*this, std::string(path)};
        std::error_code ec;
        if (!std::filesystem::is_regular_file(source.file(), ec))
            throw DataError({}, "missing " + shown + " (no file " + source.displayFile() + ")");
        try {
            value = load(source);
        } catch (const DataError& e) {
            throw DataError({}, "cannot load " + shown + ": " + e.what());
        } catch (const std::exception& e) {
            throw DataError({},
                            "cannot load " + shown + ": " + source.displayFile() + ": " + e.what());
        }
        if (!value)
            throw DataError({}, "cannot load " + shown + ": the loader made nothing");
    } catch (...) {
        // Not kept: the next asker tries again and gets its own error.
        lock.lock();
        loading_.erase(key);
        promise.set_exception(std::current_exception());
        throw;
    }
    lock.lock();
    loaded_.emplace(key, value);
    loading_.erase(key);
    promise.set_value(value);
    return value;
}

nlohmann::json AssetLibrary::ReadJson(std::string_view path) const {
    if (!IsSafeAssetPath(path))
        throw DataError({}, "\"" + std::string(path) + "\": not a path under the asset root");
    const std::string shown = root_.Display(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(root_.File(path), ec))
        throw DataError({}, "missing file \"" + std::string(path) + "\" (no file " + shown + ")");
    return ParseJson(ReadTextFile(root_.File(path), shown), shown);
}

void AssetLibrary::Clear() {
    std::lock_guard lock(mutex_);
    loaded_.clear();
}

namespace {

// Reads an asset file's own fields: it may name other assets and curve files, not objects.
class AssetFileContext final : public FieldReadContext {
public:
    explicit AssetFileContext(AssetLibrary& library) : library_(library) {}
    void ReadRef(const nlohmann::json&, const RefField&, const DataLocation& where) override {
        throw DataError(where, "an asset file cannot refer to scene objects");
    }
    void ReadAsset(const nlohmann::json& value, const AssetField& field,
                   const DataLocation& where) override {
        if (!value.is_string())
            throw DataError(where, "expected an asset path, found " + JsonKindName(value) + " " +
                                       JsonSnippet(value));
        const auto& path = value.get_ref<const std::string&>();
        try {
            field.handle->data = library_.Load(field.kind, *field.type, path);
        } catch (const DataError& e) {
            throw DataError(where, e.what());
        }
        field.handle->path = path;
    }
    nlohmann::json ReadCurveFile(const std::string& path, const DataLocation& where) override {
        try {
            return library_.ReadJson(path);
        } catch (const DataError& e) {
            throw DataError(where, e.what());
        }
    }

private:
    AssetLibrary& library_;
};

}  // namespace

void AssetLibrary::ReadReflectedAsset(const AssetSource& source, const ReflectFn& reflect) {
    AssetFileContext context(source.library);
    ReadFields(source.ReadJson(), reflect, context, {source.displayFile(), {}, {}});
}

}  // namespace teller
