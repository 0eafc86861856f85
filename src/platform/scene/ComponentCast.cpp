/*
 * Replaces repeated dynamic_casts with an addition, by remembering for each concrete class and
 * slot how far the asked type lies from the component's address. CachedCast gets the class's table
 * from CastAccess, fills an unknown entry from the probe, then applies the offset.
 */
#include "platform/scene/ComponentCast.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/scene/Component.h"

namespace teller::detail {

namespace {

// Per concrete class: for each slot, unknown, "not of that type", or the offset of the type.
constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN;
// Null cannot stand for a failed cast here, since offset 0 is a real answer.
constexpr std::ptrdiff_t kNotOfType = PTRDIFF_MIN + 1;

struct ClassCasts {
    ClassCasts() {
        for (auto& o : offsets)
            o.store(kUnknown, std::memory_order_relaxed);
    }
    std::array<std::atomic<std::ptrdiff_t>, kCastSlots> offsets;
};

std::atomic<std::size_t> nextSlot{0};

}  // namespace

struct CastAccess {
    // The component keeps its class's table once found, so a cast costs no look-up.
    static ClassCasts& CastsOf(const Component& component) {
        if (component.castTable_)
            return *static_cast<ClassCasts*>(component.castTable_);
        static std::mutex mutex;
        static std::unordered_map<std::type_index, std::unique_ptr<ClassCasts>> classes;
        std::lock_guard lock(mutex);
        // typeid of a reference gives the concrete class. The table is a heap object of its own,
        // so the pointer kept in castTable_ survives growth of the map.
        auto& casts = classes[std::type_index(typeid(component))];
        if (!casts)
            casts = std::make_unique<ClassCasts>();
        component.castTable_ = casts.get();
        return *casts;
    }
};

std::size_t NewCastSlot() {
    return nextSlot.fetch_add(1);
}

void* CachedCast(Component* component, std::size_t slot, CastProbe probe) {
    if (slot >= kCastSlots)
        return probe(component);
    std::atomic<std::ptrdiff_t>& cached = CastAccess::CastsOf(*component).offsets[slot];
    std::ptrdiff_t offset = cached.load(std::memory_order_acquire);
    // Threads that both find the entry unknown compute and store the same offset.
    if (offset == kUnknown) {
        void* as = probe(component);
        offset = as ? static_cast<char*>(as) - reinterpret_cast<char*>(component) : kNotOfType;
        cached.store(offset, std::memory_order_release);
    }
    if (offset == kNotOfType)
        return nullptr;
    return reinterpret_cast<char*>(component) + offset;
}

}  // namespace teller::detail
