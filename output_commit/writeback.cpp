/*
 * Starts write-back of a growing file in 8 MiB steps and waits for the step before the last, so
 * unwritten data stays within about two steps. A sync_file_range error other than EINTR or EIO
 * turns it off.
 */
#include "output_commit/writeback.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace output_commit {

namespace {

constexpr std::uint64_t kStep = 8u << 20;

int sync_range(int fd, std::uint64_t from, std::uint64_t to, unsigned flags) {
    return ::sync_file_range(fd, static_cast<off64_t>(from), static_cast<off64_t>(to - from), flags);
}

}  // namespace

void Writeback::written_to(std::uint64_t end) {
    if (fd_ < 0 || end < started_ + kStep) return;
    // Rounds down to a whole step: with started_ 16 MiB and end 30 MiB, 16 to 24 MiB is started,
    // then 0 to 16 MiB is waited for.
    end -= end % kStep;
    if (sync_range(fd_, started_, end, SYNC_FILE_RANGE_WRITE) != 0 && errno != EINTR && errno != EIO) {
        fd_ = -1;  // not a file whose write-back can be started (a pipe, some network file systems)
        return;
    }
    if (started_ > waited_) {
        sync_range(fd_, waited_, started_,
                   SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        waited_ = started_;
    }
    started_ = end;
}

void Writeback::written() {
    if (fd_ < 0) return;
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    // Uses the current offset, so it fits writes that move the file position, not writes at
    // explicit offsets.
    if (at > 0) written_to(static_cast<std::uint64_t>(at));
}

}  // namespace output_commit
