/*
 * Filters each line by level, then passes it under one mutex to standard error, if that is on, and
 * to the sinks in the order they were added. MemoryLogSink guards its lines with a mutex of its
 * own, so one thread can read them while another logs.
 */
#include "platform/base/Log.h"

#include <algorithm>
#include <cstdio>

namespace teller {

void MemoryLogSink::Write(LogLevel, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

std::vector<std::string> MemoryLogSink::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool MemoryLogSink::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

Log::Log() = default;

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(mutex_);
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Log::Write(LogLevel level, std::string_view line) {
    if (!Enabled(level))
        return;
    // Held through the sink calls too, so a sink must not call Write, AddSink or RemoveSink on
    // this Log from its own Write: the mutex is not recursive.
    std::lock_guard lock(mutex_);
    if (toStderr_) {
        const char* tag = level == LogLevel::Error     ? "error: "
                          : level == LogLevel::Warning ? "warning: "
                          : level == LogLevel::Debug   ? "debug: "
                                                       : "";
        // A string_view need not end in a null character, so the length is passed explicitly.
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
    }
    for (const auto& sink : sinks_)
        sink->Write(level, line);
}

}  // namespace teller
