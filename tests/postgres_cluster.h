#pragma once
// The PostgreSQL cluster of the store tests: the one the test fixture started (its state in
// KORVEX_TEST_POSTGRESQL_STATE), else one of this process's own, started by
// tests/server/postgresql_cluster.py and stopped when the process ends. Each test takes a new
// empty database in it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "test_support.h"

struct PostgresCluster {
    std::string bin, dir, role, pgpass;
    int port = 0;
};

inline bool postgresRequired() {
    const char* v = std::getenv("KORVEX_REQUIRE_POSTGRESQL");
    return v && std::string(v) == "1";
}

inline std::optional<PostgresCluster> clusterFrom(const std::string& statePath) {
    std::ifstream in(statePath);
    const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
    if (!state.is_object() || !state.value("installed", false)) return std::nullopt;
    return PostgresCluster{state.at("bin"), state.at("dir"), state.at("role"), state.at("pgpass"), state.at("port")};
}

// This process's own cluster, while no fixture gives one.
class OwnPostgresCluster {
public:
    OwnPostgresCluster() {
        const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/server/postgresql_cluster.py";
        started_ = std::system(("python3 '" + script + "' start '" + state_ + "' >/dev/null").c_str()) == 0;
        if (started_) cluster = clusterFrom(state_);
    }
    ~OwnPostgresCluster() {
        if (!started_) return;
        const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/server/postgresql_cluster.py";
        (void)std::system(("python3 '" + script + "' stop '" + state_ + "' >/dev/null").c_str());
    }
    OwnPostgresCluster(const OwnPostgresCluster&) = delete;
    OwnPostgresCluster& operator=(const OwnPostgresCluster&) = delete;

    std::optional<PostgresCluster> cluster;

private:
    TempDir dir_;
    std::string state_ = dir_.file("state.json");
    bool started_ = false;
};

// nullopt where no PostgreSQL is installed (or its cluster would not start).
inline const std::optional<PostgresCluster>& testCluster() {
    static const std::optional<PostgresCluster> shared = [] {
        const char* state = std::getenv("KORVEX_TEST_POSTGRESQL_STATE");
        return state && *state ? clusterFrom(state) : std::nullopt;
    }();
    if (shared || std::getenv("KORVEX_TEST_POSTGRESQL_STATE")) return shared;
    static OwnPostgresCluster own;
    return own.cluster;
}

// Runs one statement (without double quotes) as the cluster's role over its socket: what it
// printed (unaligned, tuples only), or nullopt when it failed.
inline std::optional<std::string> psql(const PostgresCluster& c, const std::string& database,
                                       const std::string& sql) {
    const std::string command = "'" + c.bin + "/psql' -X -q -A -t -v ON_ERROR_STOP=1 -h '" + c.dir + "' -p " +
                                std::to_string(c.port) + " -U " + c.role + " -d " + database + " -c \"" + sql + "\"";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    if (::pclose(out) != 0) return std::nullopt;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A new empty database's name; korvex-server's URL for it is databaseUrl.
inline std::string newTestDatabase(const PostgresCluster& c) {
    std::random_device random;
    const std::string name = "korvex_" + std::to_string(random()) + std::to_string(random());
    if (!psql(c, "postgres", "CREATE DATABASE " + name)) throw std::runtime_error("cannot make a database");
    return name;
}

// Over TCP with the role's password from the cluster's password file, as the server reaches it.
inline std::string databaseUrl(const PostgresCluster& c, const std::string& name) {
    ::setenv("PGPASSFILE", c.pgpass.c_str(), 1);
    return "postgresql://" + c.role + "@127.0.0.1:" + std::to_string(c.port) + "/" + name;
}
