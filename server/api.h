#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "server/http_server.h"
#include "server/pg.h"
#include "server/token.h"
#include "server/verifier.h"

namespace srv {

// The services' HTTP API: sign-in, boards, verified scores and achievements (see the
// server's README for every route). Keeps nothing between requests but what the store holds.
class Api {
public:
    struct Options {
        int topLimit = 100;       // the most records one request returns
        int keptRecordings = 100; // recordings kept for each board's best
    };
    Api(Pool& primary, Pool& reads, Tokens& tokens, Verifier& verifier, Options options);
    Response handle(const Request& request);

    // One waiting score replayed and answered, by one of the server's verify workers.
    enum class Pending { None, Done, Failed };
    Pending verifyNext();
    struct VerifyStats {
        long long runs = 0;
        double ms = 0, seconds = 0;
    };
    VerifyStats verifyStats();

private:
    Response signIn(const Request& r);
    Response refresh(const Request& r);
    Response submitScore(const Request& r, const std::string& player);
    Response reportAnswer(const std::string& player, const std::string& report);
    Response record(Connection& db, const std::string& player, const std::string& board, std::int64_t score,
                    const std::string& recording);
    Response top(const Request& r, const std::string& board);
    Response around(const Request& r, const std::string& board, const std::string& player);
    Response recording(const std::string& board, const std::string& player);
    Response reportAchievement(const Request& r, const std::string& player);
    Response achievements(const std::string& player);
    // The signed-in player, or an error answer.
    bool authorise(const Request& r, std::string& player, Response& refusal);
    // A report already answered: its stored answer.
    bool answered(Connection& db, const std::string& player, const std::string& report, Response& answer);

    Pool& primary_;
    Pool& reads_;
    Tokens& tokens_;
    Verifier& verifier_;
    Options options_;
    std::mutex statsMutex_;
    long long verified_ = 0;
    double verifyMs_ = 0, verifiedSeconds_ = 0;
};

std::int64_t unixSeconds();

}  // namespace srv
