#pragma once
// The field setters moved to the engine's tests (platform/scene/SceneFields.h), where every
// game folder's tests may reach them.
#include "platform/scene/SceneFields.h"
