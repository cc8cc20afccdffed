#include "server/schema.h"

#include <stdexcept>
#include <string>

#include "server/pg.h"

namespace srv {

namespace {

// Every table is keyed so that it can be distributed: the boards' by board, the players'
// and devices' by their own key, the reports' by player. No sequences, no cross-shard
// foreign keys, no triggers: what distributed engines accept.
constexpr const char* kMigrations[] = {
    // 1: players, devices, best records per board, their recordings, achievements.
    "CREATE TABLE services_players (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at TIMESTAMPTZ NOT NULL);"
    "CREATE TABLE services_devices (device_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL);"
    "CREATE TABLE services_best (board TEXT NOT NULL, player_id TEXT NOT NULL, name TEXT NOT NULL,"
    "  score BIGINT NOT NULL, reached_at TIMESTAMPTZ NOT NULL, PRIMARY KEY (board, player_id));"
    "CREATE INDEX services_best_rank ON services_best (board, score DESC, reached_at, player_id);"
    "CREATE TABLE services_recordings (board TEXT NOT NULL, player_id TEXT NOT NULL, data BYTEA NOT NULL,"
    "  PRIMARY KEY (board, player_id));"
    "CREATE TABLE services_achievements (achievement TEXT NOT NULL, player_id TEXT NOT NULL,"
    "  percent DOUBLE PRECISION NOT NULL, unlocked_at TIMESTAMPTZ, PRIMARY KEY (achievement, player_id));",
    // 2: every report a client sent, by the client's own id, with the answer it got, so that
    // a retry after a lost answer is answered again and counted once.
    "CREATE TABLE services_reports (player_id TEXT NOT NULL, report_id TEXT NOT NULL, kind TEXT NOT NULL, status INTEGER NOT NULL,"
    "  answer TEXT NOT NULL, received_at TIMESTAMPTZ NOT NULL, PRIMARY KEY (player_id, report_id));",
    // 3: scores waiting for their replay. A submission is acknowledged once it is here; any
    // server's workers take them one by one (SKIP LOCKED), and one that dies mid-replay
    // leaves its row to the next.
    "CREATE TABLE services_pending (player_id TEXT NOT NULL, report_id TEXT NOT NULL, board TEXT NOT NULL,"
    "  score BIGINT NOT NULL, recording BYTEA NOT NULL, received_at TIMESTAMPTZ NOT NULL,"
    "  PRIMARY KEY (player_id, report_id));"
    "CREATE INDEX services_pending_age ON services_pending (received_at);",
};

}  // namespace

int schemaVersion() { return static_cast<int>(std::size(kMigrations)); }

int migrate(Connection& db) {
    for (;;) {
        db.exec("BEGIN");
        try {
            db.exec("SELECT pg_advisory_xact_lock(2807)");
            db.exec("CREATE TABLE IF NOT EXISTS services_schema (version INTEGER PRIMARY KEY, "
                    "applied_at TIMESTAMPTZ NOT NULL)");
            Rows r = db.exec("SELECT COALESCE(MAX(version), 0) FROM services_schema");
            const int at = static_cast<int>(r.integer(0, 0));
            if (at > schemaVersion()) {
                db.exec("ROLLBACK");
                throw std::runtime_error("the store's schema (version " + std::to_string(at) +
                                         ") is newer than this server's (" + std::to_string(schemaVersion()) + ")");
            }
            if (at == schemaVersion()) {
                db.exec("COMMIT");
                return at;
            }
            db.script(kMigrations[at]);
            db.exec("INSERT INTO services_schema (version, applied_at) VALUES ($1, now())", {std::to_string(at + 1)});
            db.exec("COMMIT");
        } catch (const StoreUnavailable&) {
            throw;
        } catch (...) {
            try {
                db.exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }
}

}  // namespace srv
