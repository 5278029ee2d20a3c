#pragma once
// korvex-server's command line.

#include <optional>
#include <string>
#include <vector>

#include "server/http_server.h"

enum class ServerCommand {
    Serve,
    AddSchool,
    ListSchools,
    AddTeacher,
    AddAdmin,
    Passwd,
    RemoveTeacher,
    ListTeachers,
    Backup,
    Export,
    Import,
    Help,
    Version
};

struct ServerCommandLine {
    ServerCommand command = ServerCommand::Serve;
    std::string argument;  // the login or school, or the backup's, export's or import's file
    std::string school;    // add-teacher's and add-admin's --school; "" when not given
    std::string dataDir;   // "" for the default
    std::string database;  // a PostgreSQL URL or connection string; "" for SQLite in dataDir
    ServeSettings serve;
    std::string error;  // why the command line is refused; "" when it is not
};

// args without the program's name. The site folder stays "" unless --site names one.
ServerCommandLine parseServerCommandLine(const std::vector<std::string>& args);

// "ADDR:PORT", "[::1]:PORT": the host and the port 1..65535.
bool parseListenAddress(const std::string& text, std::string& host, int& port);

// $XDG_DATA_HOME/korvex-server, else $HOME/.local/share/korvex-server; "" when neither is set.
std::string defaultDataDir();

extern const char* const kServerUsage;
