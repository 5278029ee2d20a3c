#pragma once
// The whole of a store as a file of JSON lines, to move it from one database to another (from
// SQLite to PostgreSQL and back): teachers with their password hashes, classes, pupils,
// assignments and passes, each on a line of its own, and at the end the counts, so that a file
// cut short is refused. Sessions and sign-in failures stay behind: teachers sign in again and
// pupils join again (a pupil's name finds the same pupil).

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "server/store.h"

struct StoreCounts {
    size_t teachers = 0, classes = 0, pupils = 0, assignments = 0, passes = 0;
    bool operator==(const StoreCounts&) const = default;
};

// The file cannot be imported (what is wrong and on which line), or the store is not empty.
class TransferRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

StoreCounts countStore(Store& store);
// "2 teachers, 3 classes, 40 pupils, 5 assignments, 200 passes"
std::string countsText(const StoreCounts& counts);

StoreCounts exportStore(Store& store, std::ostream& out);
// Into a store with no teacher yet; checked at the end by counting what the store then holds.
StoreCounts importStore(std::istream& in, Store& store);
