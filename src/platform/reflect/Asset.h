#pragma once
// Asset<T>: a reference to shared authored data (a material, texture, mesh, font, sprite...).
//
// The handle keeps the asset's path, as written in the data, and the loaded object. An asset type
// names its kind with `static constexpr std::string_view kAssetKind`; the loader finds the right
// asset library for a field by that kind.

#include <memory>
#include <string>
#include <string_view>

namespace teller {

struct AssetHandle {
    std::string path;
    std::shared_ptr<void> data;
    explicit operator bool() const { return data != nullptr; }
};

template <class T>
struct Asset : AssetHandle {
    using Type = T;
    static constexpr std::string_view kKind = T::kAssetKind;
    T* Get() const { return static_cast<T*>(data.get()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    static Asset Of(std::shared_ptr<T> value, std::string path = {}) {
        Asset a;
        a.path = std::move(path);
        a.data = std::move(value);
        return a;
    }
};

}  // namespace teller
