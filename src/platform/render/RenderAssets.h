#pragma once
// The render module's asset kinds, for the asset library: "texture" (image files), "material"
// (JSON, see Material.h), "mesh" (JSON primitives, see MeshLoader.h) and "font" (TrueType
// files); the interface's sprites are ui/UiAssets.h's. Paths are under the asset root; a
// material's texture may also be "builtin:<name>".
//
//     RegisterRenderAssets(sceneManager.assets());   // once, before the first scene loads
//
// The loaders only read files and build CPU-side objects; the renderer uploads on first use.

namespace teller {

class AssetLibrary;

void RegisterRenderAssets(AssetLibrary& assets);

}  // namespace teller
