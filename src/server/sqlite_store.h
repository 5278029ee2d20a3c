#pragma once
// The store in one SQLite database file: WAL journal, every commit synced (synchronous=FULL),
// the schema's version in user_version, older schemas brought up to date when opened.

#include <memory>
#include <string>

#include "server/store.h"

// Opens (or creates) the database at path. Throws StoreUnavailable when it cannot.
std::unique_ptr<Store> openSqliteStore(const std::string& path);
