#pragma once
// Runs the built game binary as a player's shell would and keeps what it printed.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace teller::fixture {

struct ProcessRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error, interleaved
};

inline ProcessRun RunTeller(const std::string& arguments) {
    const std::string command = std::string(TELLER_BINARY) + " " + arguments + " 2>&1";
    ProcessRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The game running beside the test: its output is read as it comes, so that a test can act on
// the game's own words (a message it printed) instead of a guess at how long it takes.
class RunningTeller {
public:
    // `launcher` runs the game under another program (its words come first), such as a tracer
    // that slows the disk down.
    explicit RunningTeller(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& launcher = {}) {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (const std::string& a : launcher)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(const_cast<char*>(TELLER_BINARY));
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        fd_ = out[0];
    }
    ~RunningTeller() {
        if (pid_ > 0 && exitCode_ == -2) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    RunningTeller(const RunningTeller&) = delete;
    RunningTeller& operator=(const RunningTeller&) = delete;

    // Reads until the output holds `text`; false when the game ended first or `giveUp` passed
    // (a bound for a hung game only, far above any normal wait).
    bool WaitFor(const std::string& text, std::chrono::seconds giveUp = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + giveUp;
        while (output_.find(text, searchedTo_) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return false;
        }
        searchedTo_ = output_.find(text, searchedTo_) + text.size();
        return true;
    }
    void Signal(int signal) const { kill(pid_, signal); }
    // Reads to the end and returns the exit code (-1 when a signal ended it).
    int Wait() {
        while (ReadSome(-1)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }
    const std::string& output() const { return output_; }

private:
    bool ReadSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int exitCode_ = -2;
    std::string output_;
    std::size_t searchedTo_ = 0;
};

}  // namespace teller::fixture
