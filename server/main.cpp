// arcflip-server: the game's online services over HTTP, with PostgreSQL as the one store.
#include <signal.h>

#include <CLI/CLI.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "server/api.h"
#include "server/http_server.h"
#include "server/pg.h"
#include "server/schema.h"
#include "server/token.h"
#include "server/verifier.h"

namespace {

// A named file wins over the environment variable, and one that cannot be opened throws instead of
// falling back to it. An empty file gives an empty string here, which the Tokens constructor then
// refuses for its length.
std::string readSecret(const std::string& file) {
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read the secret file " + file);
        std::stringstream ss;
        ss << in.rdbuf();
        // Text files often end in a line break. It is trimmed because every byte of the secret
        // enters the MAC key, and servers accept each other's tokens only when those bytes are
        // equal.
        std::string s = ss.str();
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("ARCFLIP_SERVER_SECRET"); env && *env) return env;
    throw std::runtime_error("no token secret: give --secret-file FILE or set ARCFLIP_SERVER_SECRET (32 bytes or more)");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"arcflip-server: sign-in, verified leaderboards and achievements over HTTP"};
    srv::HttpServer::Options http;
    std::string db, readDb, secretFile, portFile;
    double tokenHours = 24;
    int dbConnections = 8;
    srv::Verifier::Options vo;
    // hardware_concurrency() may return 0 when the count is unknown, and 1 / 2 is 0 as well, so
    // the floor keeps one verify worker by default. Eight hardware threads give 4.
    vo.workers = std::max(1u, std::thread::hardware_concurrency() / 2);
    int queueWaitMs = 2000;
    app.add_option("--listen", http.address, "Address to listen on")->capture_default_str();
    app.add_option("--port", http.port, "Port (0: any free one, printed)")->capture_default_str();
    app.add_option("--port-file", portFile, "Write the port here once listening");
    app.add_option("--db", db, "libpq connection string of the primary")->required();
    app.add_option("--read-db", readDb, "libpq connection string for board reads (a standby); default: --db");
    app.add_option("--secret-file", secretFile, "File holding the token secret (else $ARCFLIP_SERVER_SECRET)");
    app.add_option("--token-hours", tokenHours, "Lifetime of a session token")->capture_default_str();
    app.add_option("--game", vo.game, "The game binary that verifies recordings (--verify)")->required();
    app.add_option("--work-dir", vo.workDir, "Folder for recordings being verified")->required();
    app.add_option("--verify-workers", vo.workers, "Replays at once")->capture_default_str();
    app.add_option("--verify-wait-ms", queueWaitMs, "How long a submission waits for a worker")->capture_default_str();
    app.add_option("--db-connections", dbConnections, "Connections to each store")->capture_default_str();
    app.add_option("--threads", http.workThreads, "Request threads")->capture_default_str();
    app.add_option("--max-body", http.maxBody, "Largest request body in bytes")->capture_default_str();
    app.add_option("--max-connections", http.maxConnections, "Open connections at most")->capture_default_str();
    app.add_option("--rate", http.ratePerSecond, "Requests per second per client address")->capture_default_str();
    app.add_option("--burst", http.rateBurst, "Requests a client address may send at once")->capture_default_str();
    srv::Api::Options ao;
    app.add_option("--kept-recordings", ao.keptRecordings, "Recordings kept for each board's best")
        ->capture_default_str();
    // The macro returns from main on a bad command line or --help, so nothing below has started by
    // then.
    CLI11_PARSE(app, argc, argv);
    // This has to wait until parsing is done, because db has no value before it.
    if (readDb.empty()) readDb = db;
    vo.queueWait = std::chrono::milliseconds(queueWaitMs);

    try {
        // Built before the store is contacted, so a missing or short secret ends the start at
        // once. Fractions of an hour count: 1.5 hours become 5400 seconds.
        srv::Tokens tokens(readSecret(secretFile), static_cast<std::int64_t>(tokenHours * 3600));
        if (!std::filesystem::is_directory(vo.workDir)) std::filesystem::create_directories(vo.workDir);
        // The store may still be starting: the schema waits for it for a while.
        int version = 0;
        // Attempts 0 to 60 make 61 tries with 60 pauses of half a second, about 30 seconds plus
        // the time spent connecting. Only StoreUnavailable is retried; other errors, such as a
        // schema newer than this server's, go straight to the outer handler.
        for (int attempt = 0;; ++attempt) {
            try {
                srv::Connection c(db);
                version = srv::migrate(c);
                break;
            } catch (const srv::StoreUnavailable& e) {
                if (attempt >= 60) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
        // The primary pool has one connection more for each verify worker on top of those for
        // requests: 8 connections and 4 workers make 12. Neither pool opens a socket here, since a
        // Connection connects at its first statement.
        srv::Pool primary(db, dbConnections + vo.workers);
        srv::Pool reads(readDb, dbConnections);
        srv::Verifier verifier(vo);
        srv::Api api(primary, reads, tokens, verifier, ao);
        // The handler holds api by reference and runs on several work threads at once. Locals are
        // destroyed in reverse order, so the server goes before the api it calls.
        srv::HttpServer server(http, [&](const srv::Request& r) { return api.handle(r); });
        // The verify workers: each takes the oldest waiting score no other worker holds.
        std::atomic<bool> stopping{false};
        std::vector<std::thread> workers;
        for (int i = 0; i < vo.workers; ++i)
            workers.emplace_back([&] {
                while (!stopping.load()) {
                    // Starting from Failed means that an exception from verifyNext() leads to the
                    // long pause below, so a broken store is not hammered in a tight loop.
                    srv::Api::Pending p = srv::Api::Pending::Failed;
                    try {
                        p = api.verifyNext();
                    } catch (const std::exception& e) {
                        std::cerr << "arcflip-server: verify worker: " << e.what() << std::endl;
                    }
                    // After Done the next score is tried without delay, so a backlog drains at
                    // full speed. None waits 20 ms before looking again, and other results wait
                    // 500 ms.
                    if (p != srv::Api::Pending::Done)
                        std::this_thread::sleep_for(std::chrono::milliseconds(p == srv::Api::Pending::None ? 20 : 500));
                }
            });
        // Without this, a write to a socket or pipe whose other end has closed would end the whole
        // process; now the write fails with an error instead.
        signal(SIGPIPE, SIG_IGN);
        if (!portFile.empty()) {
            // The port goes to a temporary file that is closed at the end of its statement and
            // then renamed, so a script waiting for portFile does not read it half written.
            const std::string tmp = portFile + ".tmp";
            std::ofstream(tmp) << server.port() << "\n";
            std::filesystem::rename(tmp, portFile);
        }
        std::cout << "arcflip-server: schema " << version << ", listening on http://" << http.address << ":"
                  << server.port() << std::endl;
        server.run();
        // The flag is read between rounds, so a worker finishes its current verifyNext() call or
        // pause first. The joins must come before this block ends, because the workers use api and
        // stopping by reference.
        stopping = true;
        for (auto& w : workers) w.join();
    } catch (const std::exception& e) {
        std::cerr << "arcflip-server: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
