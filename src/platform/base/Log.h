#pragma once
// Log: the engine's log. Lines go to every sink; the default sink writes to standard error.
// Tests add a MemoryLogSink to read what was written. Lines below the log's level (info unless
// set; `--log-level`) go nowhere.

#include <fmt/format.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace teller {

// In rising order of weight.
enum class LogLevel { Debug, Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class MemoryLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class Log {
public:
    Log();  // starts with the standard-error sink

    void AddSink(std::shared_ptr<LogSink> sink);
    void RemoveSink(const std::shared_ptr<LogSink>& sink);
    void SetStderr(bool on) { toStderr_ = on; }
    void SetLevel(LogLevel level) { level_ = level; }
    LogLevel level() const { return level_; }
    bool Enabled(LogLevel level) const { return level >= level_; }

    void Write(LogLevel level, std::string_view line);
    void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    void Info(std::string_view line) { Write(LogLevel::Info, line); }
    void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    void Error(std::string_view line) { Write(LogLevel::Error, line); }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<LogSink>> sinks_;
    bool toStderr_ = true;
    std::atomic<LogLevel> level_{LogLevel::Info};
};

}  // namespace teller
