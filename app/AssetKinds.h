#pragma once
// The asset kinds the game reads, each with its loader: the one list that the game, its content
// check and the scene tools share.

#include <thread>
#include <vector>

namespace teller {

class AssetLibrary;
struct AssetRoot;

void RegisterAssetKinds(AssetLibrary& assets, const AssetRoot& root);

// Loads every material of the tree's materials/ folder (and so the pictures they show, whose
// decoding the library leaves to its own threads) on a few threads of their own, for a scene
// read at the same time to find them loaded. Errors are left for that read to report. Join the
// threads (destroy them) before the library goes.
std::vector<std::jthread> LoadMaterialsAhead(AssetLibrary& assets, const AssetRoot& root);

}  // namespace teller
