#pragma once
// DebugDraw: what the physics, navigation and cameras see, drawn over the scene as lines through
// the scene's camera onto an ImGui draw list.
//
// Colliders are drawn in green (solid) or yellow (triggers), contact points as red dots, the
// navigation mesh as blue outlines, each agent's way (to the corner it steers for, then to its
// destination) in magenta, other cameras and virtual cameras as white view pyramids, and anchors
// (objects with a transform and nothing else) as small axis crosses.

struct ImDrawList;

namespace teller {

class Engine;

struct DebugDrawOptions {
    bool colliders = true;
    bool contacts = true;
    bool navigation = true;
    bool cameras = true;
    bool anchors = false;
};

// Screen height in pixels of the window the list draws to; the scene is drawn as the first
// enabled camera sees it.
void DrawDebugOverlay(Engine& engine, ImDrawList& list, const DebugDrawOptions& options,
                      float displayWidth, float displayHeight);

}  // namespace teller
