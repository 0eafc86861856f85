#pragma once
// Runs the built game binary as a player's shell would and keeps what it printed.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace teller::testing {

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

}  // namespace teller::testing
