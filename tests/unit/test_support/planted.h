#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support/temp_dir.h"

namespace vellumark::testing {

// What a hostile program (or another user) may leave where the viewer expects a file of its own.
enum class Planted { Fifo, Link, Folder, OtherOwner };

inline const char* PlantedName(Planted kind) {
    switch (kind) {
    case Planted::Fifo:
        return "FIFO";
    case Planted::Link:
        return "link";
    case Planted::Folder:
        return "folder";
    case Planted::OtherOwner:
        return "other owner";
    }
    return "?";
}

inline const std::vector<Planted>& EveryPlantedKind() {
    static const std::vector<Planted> kinds = {Planted::Fifo, Planted::Link, Planted::Folder,
                                               Planted::OtherOwner};
    return kinds;
}

// The uid that stands for another user: nobody's, given to files in temporary folders only.
inline constexpr uid_t OtherUser = 65534;

// Puts `kind` at `path`: a FIFO nobody writes to, a link to `linkTarget`, a folder with a file
// in it, or a file holding `bytes` owned by another user. False (with the test skipped) when the
// kind cannot be made here: giving a file away takes root.
inline bool Plant(const std::string& path, Planted kind, const std::string& linkTarget = "/dev/null",
                  const std::string& bytes = "planted\n") {
    switch (kind) {
    case Planted::Fifo:
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        return true;
    case Planted::Link:
        EXPECT_EQ(::symlink(linkTarget.c_str(), path.c_str()), 0) << path;
        return true;
    case Planted::Folder:
        MakeFolder(path);
        WriteFile(path + "/inside", bytes);
        return true;
    case Planted::OtherOwner:
        WriteFile(path, bytes);
        return ::chown(path.c_str(), OtherUser, OtherUser) == 0;
    }
    return false;
}

// Ends the test process if the guarded code waits for ever (an open of a FIFO nobody writes to):
// a hang then shows as a failed test instead of a stalled run.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 20) { ::alarm(seconds); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

} // namespace vellumark::testing
