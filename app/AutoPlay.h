#pragma once
// The bot's strategies for this game: one per screen, chosen by which panel is shown. Each
// plays as a person would, through the panel's buttons, with a mix of right and wrong
// decisions, and keeps the books of what the panels pay and take.

#include "platform/play/AutoPlayer.h"

namespace teller {

// Adds every strategy the game has a screen for, the save problem panel first (it lies over
// everything else).
void AddGameStrategies(AutoPlayer& bot, double rightDecisions);

}  // namespace teller
