/*
 * The constructor does all the work: it keeps a non-empty DISPLAY, or else forks Xvfb, reads the
 * display number back through a pipe and exports it. The object must therefore exist before a
 * window is opened and outlive it. The destructor ends only a server started here.
 */
#pragma once
// VirtualDisplay: gives a test a display for GL windows: the one DISPLAY names, or a private
// Xvfb started for the test (and stopped after it). Without either, available() is false and
// the test skips.

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace teller::fixture {

class VirtualDisplay {
public:
    VirtualDisplay() {
        if (const char* d = std::getenv("DISPLAY"); d && *d) {
            available_ = true;
            return;
        }
        const std::string xvfb = Find("Xvfb");
        if (xvfb.empty() || Find("xvfb-run").empty()) {
            reason_ = "no DISPLAY, and Xvfb is not installed";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            reason_ = "no pipe for Xvfb";
            return;
        }
        server_ = fork();
        if (server_ == 0) {
            // Xvfb picks a free display itself and writes its number to the pipe.
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1080x1920x24",
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without running the exit handlers and
            // stream flushes inherited from the test process.
            _exit(127);
        }
        // The parent must give up its write end before reading. Otherwise a child that dies
        // without a number would never cause end of file, and the loop below would block for good.
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (server_ < 0 || number.empty()) {
            reason_ = "Xvfb did not start";
            Stop();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        available_ = true;
    }
    ~VirtualDisplay() { Stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool available() const { return available_; }
    const std::string& reason() const { return reason_; }

private:
    // Tries each PATH entry in turn and returns the first executable match, or an empty string.
    // With "/a:/b" it tests "/a/Xvfb", moves start to 3, then tests "/b/Xvfb" and stops.
    static std::string Find(const std::string& program) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            const std::size_t end = dirs.find(':', start);
            const std::string candidate =
                dirs.substr(start, end == std::string::npos ? std::string::npos : end - start) +
                "/" + program;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return {};
    }
    void Stop() {
        // The guard matters because kill with 0 or -1 addresses whole groups of processes.
        // Resetting to -1 afterwards makes a second call harmless, as when the constructor has
        // already given up.
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
            unsetenv("DISPLAY");
        }
        server_ = -1;
    }

    bool available_ = false;
    std::string reason_;
    pid_t server_ = -1;
};

}  // namespace teller::fixture
