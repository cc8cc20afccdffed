#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace af {

// Reports (scores, achievement progress) kept in the save file until a signed-in client has
// delivered them: made before sign-in, while offline, or before a crash, none is lost.
// Table services_outbox; used only where the client's work runs, on its own connection.
class ReportQueue {
public:
    enum class Kind { Score, Progress };
    struct Report {
        std::string id;  // the client's own, so that a delivery repeated after a lost answer counts once
        Kind kind = Kind::Score;
        std::string target;  // board or achievement
        std::int64_t score = 0;
        double percent = 0;
        std::string recording;  // the run's recording, for a score
    };

    // `db` stays the caller's; false when the table cannot be made (the reason is logged).
    bool open(sqlite3* db);
    // Keeps a report; gives it its id. False when the save refused it.
    bool push(Report& report);
    // The oldest reports, in the order they were made.
    std::vector<Report> oldest(int count);
    void remove(const std::string& id);
    int size() const { return size_; }

private:
    sqlite3* db_ = nullptr;
    int size_ = 0;
};

// 32 random hexadecimal digits.
std::string newReportId();

}  // namespace af
