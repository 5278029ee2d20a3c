#pragma once
// Appending a record to a file that many programs, on many machines, append to at the same
// time (a file of a shared network folder).

#include <functional>
#include <string>
#include <string_view>

struct AppendResult {
    bool written = false;
    std::string reason;  // why not, for a message: "the folder is read-only", "No space left on device"
};

struct AppendWait {
    double lock_s = 5.0;                 // how long to wait for another program's lock
    std::function<void()> whileWaiting;  // called between two tries of the lock
};

// Appends record to the regular file at path, or creates it (newFileMode less the umask),
// under an exclusive fcntl lock of the whole file, as one write; header goes first when the
// file is empty, which is decided under the lock, so a file that many programs create at once
// gets one header. A write that fails (disk full, the file-size limit: SIGXFSZ is held back
// meanwhile) is taken back, so the file never holds part of a record; the record is synced
// before the lock is let go. A file that does not end at a line end, because a writer was
// killed part-way, first gets its torn tail cut back to the last CR LF of the records; a
// last line of another program's (ended by a bare LF, holding a CR, or the file's only line)
// is kept and gets a CR LF. (A file that may be written but not read is appended to as it is.) Refused, with nothing
// written: a symbolic link, anything but a regular file (a FIFO is never waited for), a file whose permission bits
// grant no write, a new file in a folder whose bits grant no write, and a file whose lock is not had within
// wait.lock_s.
AppendResult appendLocked(const std::string& path, std::string_view header, std::string_view record,
                          const AppendWait& wait = {}, unsigned newFileMode = 0666);
