#pragma once
// Files of the program's current directory. Names are DOS names on a case-sensitive file
// system: a name is looked up exactly first, then without regard to case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context.h"

// The path of the file of that name in the current directory, if any (never fails).
std::optional<std::string> findFile(const ProgramOptions& options, std::string_view name);
// The path of one of the program's own data files: the current directory first, then the
// data directories.
std::optional<std::string> findDataFile(const ProgramOptions& options, std::string_view name);

bool fileExists(const Context& ctx, std::string_view name);
// The bytes of a regular file (a special file is never opened in a way that could block).
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path);
// The permission bits of the file at path (a link followed), if it is there.
std::optional<unsigned> permissionBits(const std::string& path);

// Replaces the file at path whole, or creates it. The bytes go to a temporary file of a name
// of its own beside the file, created afresh (never a file or link that was there), written,
// synced and renamed over the file, so a failure never leaves a half-written file; the
// replaced file keeps its permission bits, a new one gets newFileMode less the umask.
// Refused (false, nothing written): a file whose permission bits grant no write, a file
// whose folder's bits grant no write ("the folder is read-only"), anything but a regular
// file (a FIFO, a device, a directory), a link that dangles, loops or belongs to another
// user. A link of the user's own is followed: the file it names is replaced
// beside itself and the link stays. SIGTERM, SIGINT and SIGHUP wait until the temporary
// file is renamed or removed; leftovers of this file's saves killed on this host by a
// signal that cannot wait (SIGKILL) are removed.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, unsigned newFileMode = 0666);
// Whether the new file is synced to the disk before it replaces the old one: a plan is; a file
// that can be made again (a screenshot) need not be.
enum class Durability { Synced, Regenerable };
// replaceFile, saying why the file could not be replaced ("the file is read-only", "not a
// regular file", "a symbolic link to nothing", the system's reason), or empty when it was.
std::string replaceFileSaying(const std::string& path, const std::vector<uint8_t>& bytes, unsigned newFileMode,
                              Durability durability);
// A file written a piece at a time, then put in place of the file at path whole, as
// replaceFileSaying does: the pieces go to a temporary file of a unique name beside it, which
// commit renames over the file; a replacement ended without commit (or after a failure)
// removes its temporary file and leaves the old file as it was. The termination signals wait
// while the temporary file is created and while it is renamed, not in between.
class FileReplacement {
public:
    FileReplacement(const std::string& path, unsigned newFileMode, Durability durability);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Why the file cannot be or could not be written, as replaceFileSaying says it; empty so far.
    const std::string& problem() const { return problem_; }
    void append(std::string_view bytes);
    void writeAt(uint64_t offset, std::string_view bytes);  // over bytes already appended
    // Puts the file in place; returns why it could not (the old file then stays), or empty.
    std::string commit();

private:
    void fail(int error);
    void discard();

    std::string target_, temporary_;
    int fd_ = -1;
    Durability durability_;
    std::string problem_;
};

// Why replaceFile would refuse the file at path or could not create a file beside it (a new
// file is created there and removed), or empty when it can be written.
std::string replaceProblem(const std::string& path);
// The named file of the current directory through replaceFile. False when it could not be
// written.
bool writeWholeFile(const Context& ctx, std::string_view name, const std::vector<uint8_t>& bytes,
                    unsigned newFileMode = 0666);

// How the temporary files of saves of fileName by process pid begin: a dot, the file's name,
// the host's name and the process id, each followed by a dot; six letters or digits follow.
std::string temporaryNamePrefix(std::string_view fileName, long pid);
// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread for good: a helper thread does this
// so that these signals reach the main thread, which holds them back while it saves.
void blockTerminationSignals();
