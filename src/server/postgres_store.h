#pragma once
// The store in a PostgreSQL database, through libpq: a few connections per process, each taken
// by one request at a time; a database that goes away makes the requests meanwhile fail with
// StoreUnavailable, and the connections are made again by themselves once it is back. Every
// write is acknowledged once committed. The schema's version is in the table korvex_schema;
// several processes that open one database at once bring it up to date one after the other.

#include <memory>
#include <string>

#include "server/store.h"

constexpr size_t kPostgresConnections = 16;

// Opens the database named by a postgresql:// URL or a libpq connection string, whose password
// (if any) comes from PGPASSFILE or ~/.pgpass. Throws StoreUnavailable when it cannot.
std::unique_ptr<Store> openPostgresStore(const std::string& database, size_t connections = kPostgresConnections);
// The same, for a database that may not be reachable yet: until it is, every operation throws
// StoreUnavailable, and the first one that reaches it brings its schema up to date.
std::unique_ptr<Store> openPostgresStoreLater(const std::string& database, size_t connections = kPostgresConnections);

// Why the URL or connection string cannot name a database ("" when it can): not understood,
// or it carries a password, which belongs in PGPASSFILE and never on a command line.
std::string refusedDatabaseName(const std::string& database);
