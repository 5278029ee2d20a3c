// korvex-server: the class server. Serves the korvex page, the teacher's pages and the API, and
// keeps its teachers' accounts.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "server/outside_text.h"
#include "server/postgres_store.h"
#include "server/secrets.h"
#include "server/server_command_line.h"
#include "server/sqlite_store.h"
#include "server/store_transfer.h"
#include "server/stored_texts.h"

#ifndef KORVEX_VERSION
// Used when the build defines no version; --version prints it.
#define KORVEX_VERSION "unknown"
#endif
#ifndef KORVEX_SERVER_SITE_DIRS
// Site folders separated by ":", each relative to the program's own folder; installedSite splits
// the list.
#define KORVEX_SERVER_SITE_DIRS ""
#endif

namespace {

// The SQLite file's name inside the data folder; with another name the server would no longer find
// an existing database.
constexpr const char* kDatabaseName = "korvex-server.db";

// Makes the folder and any missing parent, each 0700.
bool makeDataDir(const std::string& dir) {
    // Makes one prefix of the path after another: for "/a/b" first "/a", then, with no slash left,
    // the whole "/a/b". The search starts at 1 so that the leading slash does not give an empty
    // first part.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        // A part that exists already is fine and keeps its mode, so a second start passes through
        // here without change.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST is also what mkdir gives for a plain file, so the last part is checked to be a
    // folder, possibly through a symbolic link.
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One line of the standard input, after the prompt (on stderr). On a terminal without echo, the
// echo is turned off before the prompt shows, as getpass does: what is typed once the prompt is
// there is never flushed with the input typed before it.
std::optional<std::string> readLine(const char* prompt, bool echo) {
    // Filled only when the input is a terminal; the old settings are what the echo is restored
    // from.
    termios old{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (terminal && !echo) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::cerr << prompt << std::flush;
    std::string line;
    // False only when the input ends before any character; a last line without a newline still
    // counts.
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    // Restored before the result is looked at, so that the terminal echoes again even when the
    // input ended. The newline stands for the Enter key, which was not echoed either.
    if (terminal && !echo) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    if (!got) return std::nullopt;
    // Input piped from a file with CRLF line ends would otherwise put a carriage return into the
    // password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A new password: asked twice on a terminal, else one line of the standard input.
std::optional<std::string> newPasswordFromUser() {
    std::optional<std::string> password;
    if (isatty(STDIN_FILENO)) {
        password = readLine("Password: ", false);
        const std::optional<std::string> again = readLine("Password again: ", false);
        // An end of the input at either prompt is refused here as well.
        if (!password || !again || *password != *again) {
            std::cerr << "korvex-server: the two passwords differ\n";
            return std::nullopt;
        }
    } else {
        // No prompt and no second question: a script passes the password once.
        password = readLine("", true);
    }
    // Counts bytes, not characters: in UTF-8 an accented letter is two or more. The message spells
    // the 8 out, so it must change along with kShortestPassword.
    if (!password || password->size() < kShortestPassword || password->size() > 1024) {
        std::cerr << "korvex-server: a password has 8 to 1024 bytes\n";
        return std::nullopt;
    }
    return password;
}

// The name of the school made when the first account is added to a service without schools.
constexpr const char* kFirstSchool = "school";

// The school an account goes into: the one named, else the service's only one, else (on a
// service without any) a first school made for it.
std::optional<School> schoolFor(const ServerCommandLine& line, Store& store) {
    // A school named on the command line must exist already: a mistyped name is reported instead
    // of making a new school.
    if (!line.school.empty()) {
        std::optional<School> named = store.schoolNamed(line.school);
        if (!named) std::cerr << "korvex-server: no school " << line.school << " (add-school makes one)\n";
        return named;
    }
    // With exactly one school there is nothing to choose; with several, guessing could put an
    // account into the wrong one, so the command is refused.
    const std::vector<School> all = store.schools();
    if (all.size() == 1) return all[0];
    if (all.empty()) {
        store.addSchool(kFirstSchool);  // false when another command made it meanwhile
        return store.schoolNamed(kFirstSchool);
    }
    std::cerr << "korvex-server: the service has several schools: name one with --school NAME\n";
    return std::nullopt;
}

// Called for ListSchools and AddSchool only; whatever is not ListSchools is handled as adding.
int schoolCommand(const ServerCommandLine& line, Store& store) {
    if (line.command == ServerCommand::ListSchools) {
        for (const School& school : store.schools()) std::cout << school.name << "\n";
        return 0;
    }
    // checkedText may give back a text other than the one typed. Comparing the two refuses such a
    // name, where storing the changed one would leave the administrator with a school called
    // something else.
    const std::optional<std::string> name = checkedText(line.argument, 1, 80);
    if (!name || *name != line.argument) {
        std::cerr << "korvex-server: a school's name has 1 to 80 characters, no control character and no blank at "
                     "its ends\n";
        return 1;
    }
    // The store decides whether the name is free, so two commands running at once cannot both be
    // told that they added it.
    if (store.addSchool(*name)) return 0;
    std::cerr << "korvex-server: there is a school " << *name << " already\n";
    return 1;
}

// "LOGIN<TAB>SCHOOL<TAB>teacher|admin" a line, by login.
int listTeachers(Store& store) {
    // Read once up front, so that each teacher's school name is a lookup in the map and not
    // another query.
    std::map<int64_t, std::string> schoolNames;
    for (const School& school : store.schools()) schoolNames[school.id] = school.name;
    for (const std::string& login : store.teacherLogins()) {
        const std::optional<Teacher> t = store.teacherByLogin(login);
        // The login was listed a moment ago, but another process may have removed the teacher
        // since; the line is then left out.
        if (!t) continue;
        std::cout << t->login << "\t" << schoolNames[t->schoolId] << "\t" << roleText(t->role) << "\n";
    }
    return 0;
}

// Listing and removing are done first, as they need no password. Adding a teacher, adding an
// administrator and changing a password share the rest: check the login, find the school, ask for
// the password, hash it, store it.
int teacherCommand(const ServerCommandLine& line, Store& store) {
    if (line.command == ServerCommand::ListTeachers) return listTeachers(store);
    if (line.command == ServerCommand::RemoveTeacher) {
        if (store.removeTeacher(line.argument)) return 0;
        std::cerr << "korvex-server: no teacher " << line.argument << "\n";
        return 1;
    }
    // As with school names, a login that checkedText would change is refused, not silently
    // altered.
    const std::optional<std::string> login = checkedText(line.argument, 1, 64);
    if (!login || *login != line.argument) {
        std::cerr << "korvex-server: a login has 1 to 64 characters, no control character and no blank at its ends\n";
        return 1;
    }
    const bool adding = line.command == ServerCommand::AddTeacher || line.command == ServerCommand::AddAdmin;
    // Asked before the password prompt, so that nobody types a password twice for a login that
    // cannot be used. It is an early answer only: the store's own result at the end is the one
    // that counts.
    if (adding && store.teacherByLogin(*login)) {
        std::cerr << "korvex-server: there is a teacher " << *login << " already\n";
        return 1;
    }
    if (!adding && !store.teacherByLogin(*login)) {
        std::cerr << "korvex-server: no teacher " << *login << "\n";
        return 1;
    }
    // Changing a password leaves the school alone, so none is looked up. When adding, a first
    // school may be made here, and it stays even if the password is then refused.
    const std::optional<School> school = adding ? schoolFor(line, store) : std::nullopt;
    if (adding && !school) return 1;
    const std::optional<std::string> password = newPasswordFromUser();
    if (!password) return 1;
    const std::string hash = passwordHash(*password);
    // An empty hash means that hashing failed, and it must not be stored as an account's hash.
    if (hash.empty()) {
        std::cerr << "korvex-server: not enough memory to hash the password\n";
        return 1;
    }
    const Role role = line.command == ServerCommand::AddAdmin ? Role::Administrator : Role::Teacher;
    // False when another process added or removed the login while the password was being typed.
    // school is dereferenced only when adding, where it was checked above.
    if (adding ? store.addTeacher(*login, hash, school->id, role) : store.setPasswordHash(*login, hash)) return 0;
    std::cerr << "korvex-server: the teacher " << *login << " changed meanwhile\n";
    return 1;
}

// The first of the site folders that holds the page, each taken from the program's own folder.
std::string installedSite() {
    // Goes by the running program's real path, so the site is found whatever the current folder
    // is.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return "";
    const std::string dirs = KORVEX_SERVER_SITE_DIRS;
    size_t start = 0;
    while (start < dirs.size()) {
        // The last entry has no ":" after it, so its end is the list's end. For "a:bc" the entries
        // are 0 to 1 and 2 to 4; start then becomes 5 and the loop ends.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        // An absolute entry replaces the program's folder, as the path operator does. From
        // "/opt/k/bin", the entry "../share/site" becomes "/opt/k/share/site".
        const std::string dir = (folder / dirs.substr(start, end - start)).lexically_normal().string();
        struct stat st {};
        // A folder counts only when index.html in it is a regular file, so a missing or empty
        // folder is passed over for the next one.
        if (stat((dir + "/index.html").c_str(), &st) == 0 && S_ISREG(st.st_mode)) return dir;
        start = end + 1;
    }
    return "";
}

// A store whose database could not be opened: every request that needs it answers 503.
class UnavailableStore final : public Store {
public:
    explicit UnavailableStore(std::string why) : why_(std::move(why)) {}
    // Marked noreturn so that overrides with a result need no return statement. Each override goes
    // through here, so each call throws StoreUnavailable with the reason the opening failed.
    [[noreturn]] void fail() const { throw StoreUnavailable(why_); }
    bool addSchool(const std::string&) override { fail(); }
    std::vector<School> schools() override { fail(); }
    std::optional<School> schoolNamed(const std::string&) override { fail(); }
    bool addTeacher(const std::string&, const std::string&, int64_t, Role) override { fail(); }
    bool setPasswordHash(const std::string&, const std::string&) override { fail(); }
    bool removeTeacher(const std::string&) override { fail(); }
    std::vector<std::string> teacherLogins() override { fail(); }
    std::optional<Teacher> teacherByLogin(const std::string&) override { fail(); }
    std::optional<Teacher> teacherById(int64_t) override { fail(); }
    std::vector<Teacher> teachersOf(int64_t) override { fail(); }
    void addSession(const std::string&, const Session&) override { fail(); }
    std::optional<Session> findSession(const std::string&, int64_t, int64_t) override { fail(); }
    void removeSession(const std::string&) override { fail(); }
    void removeExpiredSessions(int64_t, int64_t, int64_t) override { fail(); }
    SigninFailures signinFailures(const std::string&) override { fail(); }
    void signinFailed(const std::string&, int64_t, int64_t) override { fail(); }
    void signinSucceeded(const std::string&) override { fail(); }
    void forgetSigninFailures(int64_t) override { fail(); }
    bool addClass(const SchoolClass&) override { fail(); }
    std::vector<SchoolClass> classesOf(int64_t) override { fail(); }
    std::optional<SchoolClass> findClass(const std::string&) override { fail(); }
    std::optional<SchoolClass> classByCode(const std::string&) override { fail(); }
    Pupil pupilNamed(const std::string&, const std::string&, const std::string&) override { fail(); }
    std::optional<Pupil> findPupil(const std::string&) override { fail(); }
    std::vector<Pupil> pupilsOf(const std::string&) override { fail(); }
    bool renamePupil(const std::string&, const std::string&) override { fail(); }
    void mergePupils(const std::string&, const std::string&) override { fail(); }
    void addAssignment(const Assignment&) override { fail(); }
    std::vector<Assignment> assignmentsOf(const std::string&) override { fail(); }
    std::optional<Assignment> findAssignment(const std::string&) override { fail(); }
    PassStored addPass(Pass&) override { fail(); }
    std::vector<Pass> passesOf(const std::string&) override { fail(); }
    bool removePass(const std::string&, const std::string&) override { fail(); }
    void backup(const std::string&) override { fail(); }

private:
    std::string why_;
};

// write fills a new file of its own beside FILE, which is synced, then renamed over FILE: a
// failure never leaves half a file under that name.
int writeBeside(const std::string& path, const std::function<void(const std::string&)>& write) {
    // The temporary file lies in FILE's own folder, hence on the same file system, where rename
    // can replace FILE in one step. mkstemp overwrites the six X with a name not yet in use and
    // creates the file for the owner alone.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        std::cerr << "korvex-server: cannot write beside " << path << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    // write gets the name, not the descriptor, and opens the file itself.
    close(fd);
    try {
        write(temporary);
    } catch (...) {
        // The half-written file is removed and the exception goes on to the caller; FILE has not
        // been touched so far.
        unlink(temporary.c_str());
        throw;
    }
    // Opened again only to sync: fsync writes out the file's data whichever descriptor wrote it.
    // O_NOFOLLOW fails if the name has become a symbolic link.
    const int copy = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW);
    const bool synced = copy >= 0 && fsync(copy) == 0;
    if (copy >= 0) close(copy);
    // Synced before it is renamed: in the other order, a power cut could leave FILE's name on data
    // that never reached the disk.
    if (!synced || rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "korvex-server: cannot write " << path << ": " << std::strerror(errno) << "\n";
        unlink(temporary.c_str());
        return 1;
    }
    return 0;
}

int backupTo(Store& store, const std::string& path) {
    // The store is handed a file that exists already and is empty, the one made by mkstemp.
    return writeBeside(path, [&store](const std::string& temporary) { store.backup(temporary); });
}

int exportTo(Store& store, const std::string& path) {
    // Filled inside the callback but printed only at status 0, so the counts are told once the
    // file stands under its final name.
    StoreCounts counts;
    const int status = writeBeside(path, [&](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        counts = exportStore(store, out);
        // Bytes still in the buffer can fail to be written too; without the flush that would
        // happen in the destructor, which reports nothing. The exception makes writeBeside remove
        // the temporary file.
        out.flush();
        if (!out) throw StoreUnavailable("cannot write " + temporary + ": " + std::strerror(errno));
    });
    if (status == 0) std::cout << "exported " << countsText(counts) << "\n";
    return status;
}

int importFrom(Store& store, const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a named pipe that nobody writes to; fstat then
    // refuses whatever is not a regular file. A symbolic link as the last part of the path is
    // refused by O_NOFOLLOW.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::cerr << "korvex-server: cannot read " << path << ": " << (fd < 0 ? std::strerror(errno) : "not a file")
                  << "\n";
        if (fd >= 0) close(fd);
        return 1;
    }
    close(fd);
    std::ifstream in(path, std::ios::binary);
    try {
        std::cout << "imported " << countsText(importStore(in, store)) << "\n";
        return 0;
    } catch (const TransferRefused& e) {
        std::cerr << "korvex-server: cannot import " << path << ": " << e.what() << "\n";
        return 1;
    }
}

// The store the command line names: PostgreSQL with --database, else SQLite in the folder.
std::unique_ptr<Store> openStore(const ServerCommandLine& line, const std::string& dir) {
    // dir plays no part with --database and may then be "". Either way of opening may throw
    // StoreUnavailable, which run handles differently for serving and for the other commands.
    if (!line.database.empty()) return openPostgresStore(line.database);
    return openSqliteStore(dir + "/" + kDatabaseName);
}

// Gives the exit status: 2 when the command line is refused, 1 when the work fails, 0 when it is
// done; for serving, whatever serve returns. The steps go from cheap to lasting: nothing is
// created on disk before the arguments have been checked.
int run(const std::vector<std::string>& args) {
    ServerCommandLine line = parseServerCommandLine(args);
    if (!line.error.empty()) {
        std::cerr << "korvex-server: " << line.error << " (korvex-server --help tells the usage)\n";
        return 2;
    }
    if (line.command == ServerCommand::Help) {
        std::cout << kServerUsage;
        return 0;
    }
    if (line.command == ServerCommand::Version) {
        std::cout << "korvex-server " << KORVEX_VERSION << "\n";
        return 0;
    }
    // Comes before any store or password work, since hashes, tokens and random names all need
    // libsodium running.
    if (!startSecrets()) {
        std::cerr << "korvex-server: libsodium cannot start\n";
        return 1;
    }
    if (!line.database.empty()) {
        // Gives the reason a database name is refused, or "" when it is accepted; asked before a
        // connection is tried.
        if (const std::string refused = refusedDatabaseName(line.database); !refused.empty()) {
            std::cerr << "korvex-server: " << refused << " (korvex-server --help tells the usage)\n";
            return 2;
        }
    }
    const std::string dir = line.dataDir.empty() ? defaultDataDir() : line.dataDir;
    // A missing data folder matters only for SQLite; with --database the command goes on without
    // one.
    if (dir.empty() && line.database.empty()) {
        std::cerr << "korvex-server: no data folder: give --data DIR (neither XDG_DATA_HOME nor HOME is set)\n";
        return 2;
    }
    // Set before the first folder or file is made, so that what the process creates is closed to
    // group and others, the database included.
    umask(077);
    const bool dirMade = !line.database.empty() || makeDataDir(dir);
    // A single command ends here. The server goes on, so that a failure to open the database below
    // is answered to its clients instead of keeping it from starting.
    if (!dirMade && line.command != ServerCommand::Serve) {
        std::cerr << "korvex-server: cannot make the folder " << dir << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    std::unique_ptr<Store> store;
    try {
        store = openStore(line, dir);
    } catch (const StoreUnavailable& e) {
        std::cerr << "korvex-server: the database is unavailable: " << e.what() << "\n";
        // A command has nothing to do without its store, while the server continues with a
        // replacement that fails request by request.
        if (line.command != ServerCommand::Serve) return 1;
        // Served all the same: with 503 until PostgreSQL is there, for good when SQLite's file fails.
        if (!line.database.empty()) store = openPostgresStoreLater(line.database);
        else store = std::make_unique<UnavailableStore>(e.what());
        // Set only after the failure has been printed above.
        line.serve.storeFailureTold = true;
    }
    try {
        // Help and Version have returned already, so default gets the five commands about
        // teachers. A new ServerCommand needs its own case, or it would end up in teacherCommand.
        switch (line.command) {
            case ServerCommand::Serve:
                // --site wins; the installed folders are searched only without it.
                if (line.serve.siteDir.empty()) line.serve.siteDir = installedSite();
                return serve(line.serve, *store);
            case ServerCommand::Backup: return backupTo(*store, line.argument);
            case ServerCommand::Export: return exportTo(*store, line.argument);
            case ServerCommand::Import: return importFrom(*store, line.argument);
            case ServerCommand::AddSchool:
            case ServerCommand::ListSchools: return schoolCommand(line, *store);
            default: return teacherCommand(line, *store);
        }
    } catch (const StoreUnavailable& e) {
        std::cerr << "korvex-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Two heaps rather than one a thread: the workers' requests are short, and one heap each
    // would triple the server's resident memory for no speed.
    mallopt(M_ARENA_MAX, 2);
    // Leaves out the program's name, which parseServerCommandLine does not expect. The heap limit
    // is set first, before run can start threads.
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
