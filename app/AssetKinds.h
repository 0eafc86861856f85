#pragma once
// The asset kinds the game reads, each with its loader: the one list that the game, its content
// check and the scene tools share.

namespace teller {

class AssetLibrary;
struct AssetRoot;

void RegisterAssetKinds(AssetLibrary& assets, const AssetRoot& root);

}  // namespace teller
