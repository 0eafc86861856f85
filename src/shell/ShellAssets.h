#pragma once
// The level shell's asset kinds, registered by the application beside the engine's own.

namespace teller {

class AssetLibrary;

// LevelLoader scene lists (`*.levels.json`).
void RegisterShellAssets(AssetLibrary& assets);

}  // namespace teller
