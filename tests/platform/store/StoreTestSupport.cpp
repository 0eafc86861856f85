/*
 * Gives the store tests folders to work in, digests of what lies in them, and forked children that
 * report through a pipe. A child's constructor returns in the parent only; in the child it runs
 * the body and exits. Its wait status is fetched once and kept, so Kill, Wait and the destructor
 * can follow one another. ErrorWithoutPrivileges builds on this: it sends an exception's message
 * through the pipe from a child that has given up root.
 */
#include "platform/store/StoreTestSupport.h"

#include <fmt/format.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace teller::fixture {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // mkdtemp replaces the X's in place, so the string must be writable, and the path is taken
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / "teller-store-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Filesystem errors go into ec, since an exception leaving a destructor ends the program. Each
    // entry gets its permissions back before the iterator steps into it, so a locked subfolder can
    // still be walked.
    std::error_code ec;
    // Tests take permissions away; give them back so that everything can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

FolderSnapshot Snapshot(const fs::path& folder) {
    FolderSnapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        lstat(entry.path().c_str(), &info);
        std::string description = fmt::format("mode {:o}", info.st_mode);
        // A file its owner may not read is described by its mode alone.
        if (entry.is_regular_file() && (info.st_mode & S_IRUSR)) {
            const std::string bytes = ReadFile(entry.path());
            description +=
                fmt::format(" size {} hash {:x}", bytes.size(), std::hash<std::string>{}(bytes));
        }
        snapshot[fs::relative(entry.path(), folder).string()] = description;
    }
    return snapshot;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace {

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// Throws when the pipe or the fork fails. The destructor does not run then, so the descriptors
// already open are closed here.
ChildProcess::ChildProcess(const std::function<void(int reportTo)>& body) {
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        close(channel[0]);
        int code = 0;
        try {
            body(channel[1]);
        } catch (...) {
            code = 3;
        }
        _exit(code);
    }
    // The parent must let go of its copy of the write end; otherwise reads would wait forever
    // instead of seeing the end once the child is gone.
    close(channel[1]);
    if (pid_ < 0) {
        close(channel[0]);
        throw std::runtime_error("fork failed");
    }
    reports_ = channel[0];
}

ChildProcess::~ChildProcess() {
    Kill();
    close(reports_);
}

// Blocks until the child reports or its end of the pipe closes. An int is far below the size that
// pipes write in one piece, so reports do not arrive split.
std::optional<int> ChildProcess::NextInt() {
    int value = 0;
    if (read(reports_, &value, sizeof value) != sizeof value)
        return std::nullopt;
    return value;
}

std::string ChildProcess::ReadToEnd() {
    std::string bytes;
    char buffer[512];
    for (ssize_t n; (n = read(reports_, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// Once the child is reaped its pid may belong to another process, so no signal is sent after that.
int ChildProcess::Kill() {
    if (!status_)
        kill(pid_, SIGKILL);
    return Wait();
}

// A child can be reaped only once; later calls return the stored status.
int ChildProcess::Wait() {
    if (!status_) {
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = status;
    }
    return *status_;
}

std::optional<std::string> ErrorWithoutPrivileges(const std::function<void()>& action) {
    if (geteuid() != 0)
        return MessageOf(action);

    // Built inside the try but read after it, hence the optional: the class cannot be copied or
    // moved.
    std::optional<ChildProcess> child;
    try {
        child.emplace([&action](int reportTo) {
            constexpr uid_t nobody = 65534;
            std::string message = "\x01";  // marks a child that could not drop its privileges
            // The groups go first, because after setuid the process no longer has the right to
            // change them.
            if (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0)
                message = MessageOf(action);
            const ssize_t written = write(reportTo, message.data(), message.size());
            if (written != static_cast<ssize_t>(message.size()))
                _exit(1);
        });
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    // Reading comes before waiting: a child with a message larger than the pipe holds would block
    // in write and never end.
    const std::string message = child->ReadToEnd();
    child->Wait();
    if (message == "\x01")
        return std::nullopt;
    return message;
}

}  // namespace teller::fixture
