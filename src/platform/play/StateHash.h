#pragma once
// StateHash: a fingerprint of a scene's state, object by object, for replays to compare.
//
//     ObjectHashes now = HashSceneState(scene);   // path -> hash, in scene order
//     std::uint64_t all = CombineHashes(now);
//
// An object's hash covers its name, active flag, local pose and every reflected field of every
// component (references by the path of their target). Paths name siblings of the same name by
// their index among them (`Bank/Note#2`), so spawned copies stay apart. Two runs that reach the
// same state give the same hashes on any machine with this build.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace teller {

class GameObject;
class Scene;

using ObjectHashes = std::vector<std::pair<std::string, std::uint64_t>>;

ObjectHashes HashSceneState(Scene& scene);
std::uint64_t HashObjectState(GameObject& object);
std::uint64_t CombineHashes(const ObjectHashes& hashes);

// 64-bit FNV-1a, continued from `seed`.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ull);
std::string HashToHex(std::uint64_t hash);

}  // namespace teller
