// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace dovren {

namespace fs = std::filesystem;

namespace {

// Builds "what 'path': reason" from the current errno, so it has to run before any other call that
// could change errno.
std::string errno_text(const std::string& what, const fs::path& path) {
    return what + " '" + path.string() + "': " + std::strerror(errno);
}

// Follows a chain of symbolic links to the file it finally names (which may not
// exist yet). Relative links are resolved against the folder of the link.
std::optional<fs::path> resolve_links(fs::path path, std::string& error) {
    // Forty hops bound the walk, so a loop of links ends with the error below instead of spinning
    // forever.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // A path that is not a link ends the walk and is the answer. This includes a path that
        // does not exist yet, which symlink_status reports as not a link.
        if (!fs::is_symlink(fs::symlink_status(path, ec))) {
            return path;
        }
        fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            error = "unable to read link '" + path.string() + "': " + ec.message();
            return std::nullopt;
        }
        // A relative target is joined to the link's folder: for example, a link /a/p.json pointing
        // at "b/p.json" continues at /a/b/p.json.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = "too many levels of symbolic links at '" + path.string() + "'";
    return std::nullopt;
}

// Loops because write may accept fewer bytes than asked. An interrupted call (EINTR) is retried;
// any other error answers false.
bool write_all(int fd, std::string_view contents) {
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The leading dot, process id, per-process atomic counter and random number keep names distinct
// across threads and processes. The name sits beside the target, so the later rename stays within
// one file system.
fs::path temporary_name(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return target.parent_path() /
           ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random()));
}

}  // namespace

std::optional<std::string> write_file_atomically(const std::string& path,
                                                 std::string_view contents) {
    const fs::path requested(path);
    // A bare file name such as "p.json" has no parent path and is refused here.
    if (requested.parent_path().empty()) {
        return "unable to get parent dir of '" + path + "'";
    }
    std::error_code ec;
    fs::create_directories(requested.parent_path(), ec);
    if (ec) {
        return "unable to create dir '" + requested.parent_path().string() + "': " + ec.message();
    }
    std::string error;
    // Links are resolved only after the folders exist. Everything below writes beside the resolved
    // file and renames over it, so the link itself stays in place.
    auto target = resolve_links(requested, error);
    if (!target) {
        return error;
    }

    struct stat existing {};
    // stat also follows links. A missing target is accepted; it only skips copying the old mode
    // and owner.
    const bool target_exists = ::stat(target->c_str(), &existing) == 0;
    if (target_exists && S_ISDIR(existing.st_mode)) {
        return "'" + target->string() + "' is a directory";
    }

    fs::path temporary;
    int fd = -1;
    // O_EXCL never opens a file that already exists. A name clash (EEXIST) retries with a fresh
    // name, up to 16 times, while any other error ends at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporary_name(*target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return errno_text("unable to create", temporary);
        }
    }
    if (fd < 0) {
        return errno_text("unable to create", temporary);
    }

    // Cleanup for every failure once the temporary exists. The error text is built first, while
    // errno still holds the failing call's reason; then the descriptor is closed if still open and
    // the temporary is removed, leaving the target untouched.
    auto fail = [&](const std::string& what) {
        std::string text = errno_text(what, *target);
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        return text;
    };
    if (target_exists) {
        // Keep who may read the project; ownership only follows where we may set it.
        if (::fchmod(fd, existing.st_mode & 07777) != 0) {
            return fail("unable to set permissions of");
        }
        // Changing the owner can be refused for an ordinary user, so its result is ignored and
        // saving still succeeds.
        [[maybe_unused]] int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
    }
    if (!write_all(fd, contents)) {
        return fail("unable to write");
    }
    // The data must reach the disk before the rename makes it visible under the target's name;
    // otherwise a crash could leave that name on an incomplete file.
    if (::fsync(fd) != 0) {
        return fail("unable to flush");
    }
    const int closed = ::close(fd);
    // fd is cleared before the result is checked, so fail does not close it a second time.
    fd = -1;
    if (closed != 0) {
        return fail("unable to close");
    }
    // rename swaps the target in one step within the folder, so readers see either the old file or
    // the new one.
    if (::rename(temporary.c_str(), target->c_str()) != 0) {
        return fail("unable to replace");
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dir = ::open(target->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

std::optional<std::size_t> read_file_into(const std::string& path,
                                          const std::function<char*(std::size_t)>& buffer_for,
                                          std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno_text("unable to open", path);
        return std::nullopt;
    }
    struct stat st {};
    // Only regular files are read; a folder gets its own message.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "'" + path + "' is a directory"
                                    : errno_text("unable to read", path);
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than the file: a read that fills the buffer exactly then means
    // the file grew, while the usual case ends with a read of 0 bytes.
    std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    char* data = buffer_for(capacity);
    std::size_t size = 0;
    while (true) {
        if (size == capacity) {
            // The file grew while we read it: make room and go on.
            std::vector<char> sofar(data, data + size);
            // The bytes so far are saved first because buffer_for may hand out different memory.
            // For example, a 100-byte file gives capacity 101, and if it reached 101 bytes the
            // capacity grows to 101*2+8192 = 8394.
            capacity = capacity * 2 + 8192;
            data = buffer_for(capacity);
            std::copy(sofar.begin(), sofar.end(), data);
        }
        const ssize_t n = ::read(fd, data + size, capacity - size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno_text("unable to read", path);
            ::close(fd);
            return std::nullopt;
        }
        // A read of 0 bytes marks the end of the file, so size is exactly the bytes read, even if
        // the file shrank meanwhile.
        if (n == 0) {
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return size;
}

// Uses a string as the buffer; resizing it is what supplies room at each request.
ReadResult read_whole_file(const std::string& path) {
    ReadResult result;
    std::string contents;
    const std::optional<std::size_t> size = read_file_into(
        path,
        [&contents](std::size_t n) {
            contents.resize(n);
            return contents.data();
        },
        result.error);
    struct stat st {};
    // missing is set only when the read failed and the path does not exist. Any other failure
    // leaves missing false, with only the error text.
    if (!size && ::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        result.missing = true;
    if (size) {
        // Drops the spare byte (or growth slack), so contents holds exactly the file.
        contents.resize(*size);
        result.contents = std::move(contents);
    }
    return result;
}

}  // namespace dovren
