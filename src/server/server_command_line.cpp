/*
 * Turns the program's arguments into a ServerCommandLine and refuses those that do not fit
 * together. The arguments are walked once, left to right, and the first error ends the walk; the
 * rules about combinations run only after it, when every option is known. A refused line keeps the
 * fields filled before the error, so a caller looks at error before anything else. The default
 * folder is not filled in here: dataDir stays "" and the caller asks defaultDataDir for it.
 */
#include "server/server_command_line.h"

#include <cstdlib>
#include <map>

const char* const kServerUsage =
    "usage: korvex-server [--data DIR | --database URL] [--listen ADDR:PORT] [--site DIR] [--tls-cert FILE --tls-key "
    "FILE]\n"
    "       korvex-server [--data DIR | --database URL] add-school NAME | list-schools\n"
    "       korvex-server [--data DIR | --database URL] add-teacher LOGIN [--school NAME] | add-admin LOGIN "
    "[--school NAME]\n"
    "       korvex-server [--data DIR | --database URL] passwd LOGIN | remove-teacher LOGIN | list-teachers\n"
    "       korvex-server [--data DIR | --database URL] export FILE | import FILE\n"
    "       korvex-server [--data DIR] backup FILE\n"
    "       korvex-server --help | --version\n"
    "Serves at http://127.0.0.1:8080/ by default; DIR defaults to $XDG_DATA_HOME/korvex-server.\n"
    "URL: postgresql://USER@HOST[:PORT]/DB or a libpq connection string; the password comes from\n"
    "PGPASSFILE or ~/.pgpass. --school may be left out while the service has one school.\n";

// Splits at the last colon, so "[::1]:8080" gives the host "[::1]", brackets kept, and the port
// 8080. host and port may be written even when the result is false, so they count only after true.
bool parseListenAddress(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    // An IPv6 address needs its brackets: in "::1:8080" the host would be "::1", which still holds
    // a colon and is refused.
    if (host.front() == '[' ? host.back() != ']' : host.find(':') != std::string::npos) return false;
    // Five digits at most and nothing but digits: std::stoi below can then neither throw nor
    // overflow. "99999" passes here and fails the range check.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port >= 1 && port <= 65535;
}

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME counts as not set, and HOME is tried.
    if (xdg && *xdg == '/') return std::string(xdg) + "/korvex-server";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/korvex-server";
    return "";
}

ServerCommandLine parseServerCommandLine(const std::vector<std::string>& args) {
    ServerCommandLine line;
    // Each command word with the number of arguments it takes, 0 or 1; the walk below handles no
    // other number.
    const std::map<std::string, std::pair<ServerCommand, int>> commands = {
        {"add-school", {ServerCommand::AddSchool, 1}},
        {"list-schools", {ServerCommand::ListSchools, 0}},
        {"add-teacher", {ServerCommand::AddTeacher, 1}},
        {"add-admin", {ServerCommand::AddAdmin, 1}},
        {"passwd", {ServerCommand::Passwd, 1}},
        {"remove-teacher", {ServerCommand::RemoveTeacher, 1}},
        {"list-teachers", {ServerCommand::ListTeachers, 0}},
        {"backup", {ServerCommand::Backup, 1}},
        {"export", {ServerCommand::Export, 1}},
        {"import", {ServerCommand::Import, 1}}};
    // Kept apart because host and port have defaults: their values alone cannot tell whether
    // --listen was given.
    bool listenGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. A missing or empty value sets error and leaves the target as it was.
        const auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                line.error = a + " needs a value";
                return;
            }
            into = args[++i];
        };
        // Help and version return at once: whatever follows them is not looked at, while an error
        // before them has already ended the walk.
        if (a == "--help" || a == "-h") {
            line.command = ServerCommand::Help;
            return line;
        } else if (a == "--version") {
            line.command = ServerCommand::Version;
            return line;
        } else if (a == "--data") {
            value(line.dataDir);
        } else if (a == "--database") {
            value(line.database);
        } else if (a == "--school") {
            value(line.school);
        } else if (a == "--site") {
            value(line.serve.siteDir);
        } else if (a == "--tls-cert") {
            value(line.serve.tlsCert);
        } else if (a == "--tls-key") {
            value(line.serve.tlsKey);
        } else if (a == "--listen") {
            std::string address;
            value(address);
            // The error is tested first so that "needs a value" is not replaced by the message
            // about the address's form.
            if (line.error.empty() && !parseListenAddress(address, line.serve.host, line.serve.port))
                line.error = "--listen needs ADDR:PORT, as 127.0.0.1:8080";
            listenGiven = true;
        } else if (const auto it = commands.find(a); it != commands.end() && line.command == ServerCommand::Serve) {
            // Reached only while the command is still Serve, so one command word is accepted: in
            // "list-schools list-teachers" the second is an unknown argument.
            line.command = it->second.first;
            if (it->second.second == 1) {
                if (i + 1 >= args.size() || args[i + 1].empty()) {
                    const bool file = a == "backup" || a == "export" || a == "import";
                    line.error = a + " needs " + (file ? "FILE" : a == "add-school" ? "NAME" : "LOGIN");
                } else {
                    line.argument = args[++i];
                }
            }
        } else {
            line.error = "unknown argument " + a;
        }
        if (!line.error.empty()) return line;
    }
    // Checked after the walk because options may stand before or after the command. The order
    // matters: once the certificate and the key are known to be both given or both missing, the
    // last test needs to look at the certificate alone.
    if (!line.database.empty() && !line.dataDir.empty())
        line.error = "--data and --database name two stores: give one";
    else if (!line.database.empty() && line.command == ServerCommand::Backup)
        line.error = "backup is for --data: a PostgreSQL database is backed up with pg_dump";
    else if (!line.school.empty() && line.command != ServerCommand::AddTeacher &&
             line.command != ServerCommand::AddAdmin)
        line.error = "--school is for add-teacher and add-admin";
    else if (line.serve.tlsCert.empty() != line.serve.tlsKey.empty())
        line.error = "--tls-cert and --tls-key go together";
    else if (line.command != ServerCommand::Serve &&
             (listenGiven || !line.serve.tlsCert.empty() || !line.serve.siteDir.empty()))
        line.error = "--listen, --site and the TLS options are for serving only";
    return line;
}
