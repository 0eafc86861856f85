#pragma once
// SdlAudio: plays an AudioMixer's mix through SDL's default audio device.
//
// SDL's audio thread pulls the mix in small blocks (about 10 ms), so a sound starts within a
// frame of Play. The device is opened in the mixer's format; SDL converts to what the hardware
// takes.

#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace teller {

class Log;

// The output, or null (with a warning in the log) when there is no audio device to be had.
std::unique_ptr<AudioOutput> OpenSdlAudio(AudioMixer& mixer, Log& log);
// The same, for another thread than the log's: `problem` gets the warning's text instead.
std::unique_ptr<AudioOutput> OpenSdlAudio(AudioMixer& mixer, std::string& problem);

}  // namespace teller
