#pragma once

#include <span>
#include <string>
#include <string_view>

namespace board {

// The board's schema, one logical schema in two dialects: numbered
// migrations, each written for SQLite and for PostgreSQL, applied in order
// and recorded in the table schema_version (one row for each migration
// applied). Migration 1 is the schema of the board's first version, whose
// SQLite files had no schema_version table (only PRAGMA user_version = 1):
// such a file is taken as at version 1 and brought up to date in place.
struct Migration {
    int version;
    std::string_view sqlite;
    std::string_view postgresql;
};

std::span<const Migration> migrations();

// The version this board's schema is at once every migration is applied.
int latestSchemaVersion();

// The one line with which a board refuses a database that a later version
// of the board has migrated beyond this one's schema.
std::string newerSchemaFault(int found);

}  // namespace board
