#pragma once
// The render module's asset kinds, for the asset library: "texture" (image files), "material"
// (JSON, see Material.h), "mesh" (JSON primitives, see MeshLoader.h), "font" (TrueType files),
// and the interface's "sprite": an image file (the whole picture) or a JSON file
// { "texture": "ui/atlas.png", "uvRect": [x, y, width, height] } (texture coordinates, 0..1).
// Paths are under the asset root; a material's texture may also be "builtin:<name>".
//
//     RegisterRenderAssets(sceneManager.assets());   // once, before the first scene loads
//
// The loaders only read files and build CPU-side objects; the renderer uploads on first use.

namespace teller {

class AssetLibrary;

void RegisterRenderAssets(AssetLibrary& assets);

}  // namespace teller
