#pragma once

namespace srv {

class Connection;

// Brings the store's schema up to the newest version, one migration at a time, each in a
// transaction of its own and recorded in services_schema. Servers starting together
// serialise on an advisory lock, so a migration runs once. Returns the version now in force.
int migrate(Connection& db);

// The newest version this server knows.
int schemaVersion();

}  // namespace srv
