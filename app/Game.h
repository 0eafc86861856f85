#pragma once
// The composition root. Everything the game needs is made here, once, and handed on.
//
// GameSession builds the player's data, the engine, its systems and the device, and loads the
// boot scene; RunGame drives its frames until the game stops. Benchmarks make a session of their
// own to time the real game in one process.

#include <iosfwd>
#include <memory>

#include "platform/app/Options.h"

namespace teller {

class AutoPlayer;
class PauseSystem;
class Device;
class Engine;
class PlayRunner;
class RunRecorder;
class RunReplayer;
class SaveStatus;
class SceneManager;

class GameSession {
public:
    // Throws StoreError or DataError for a bad save folder or bad data; `errors` gets the data
    // check's report.
    GameSession(const Options& options, std::ostream& out, std::ostream& errors);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // False when the scenes' data was refused; nothing has started then.
    bool ready() const;
    Engine& engine();
    Device& device();
    SceneManager& scenes();
    // The play script's runner, with --play.
    PlayRunner* runner();
    // The bot, with --autoplay.
    AutoPlayer* bot();
    PauseSystem& pause();
    // The run's recorder (--record) and replayer (--replay).
    RunRecorder* recorder();
    RunReplayer* replayer();
    const SaveStatus& saveStatus() const;

    // Runs one frame; false when the device stopped.
    bool Frame();
    // Returns once every save written so far is committed (or has failed, in saveStatus()).
    void FlushSaves();
    // Writes the next frame to a PNG (a window only); failures show in screenshotFailed.
    void CaptureNextFrame(const std::string& file);
    bool screenshotFailed() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Returns the process exit code.
int RunGame(const Options& options);

// Loads and validates every scene, template, animation, level list and asset of the asset tree
// (the default one, or --assets DIR) without playing; writes one line per problem to `out`.
// Returns 1 when there was any, else 0.
int CheckContent(const Options& options, std::ostream& out);

}  // namespace teller
