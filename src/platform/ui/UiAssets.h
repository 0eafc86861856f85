#pragma once
// The interface's asset kind, for the asset library: "sprite", an image file (the whole
// picture) or a JSON file { "texture": "ui/atlas.png", "uvRect": [x, y, width, height] }
// (texture coordinates, 0..1). The picture itself is read on the loading thread too.
//
//     RegisterUiAssets(sceneManager.assets());   // once, beside RegisterRenderAssets

namespace teller {

class AssetLibrary;

void RegisterUiAssets(AssetLibrary& assets);

}  // namespace teller
