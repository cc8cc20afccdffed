#pragma once
#include <functional>
#include <streambuf>

namespace af {

// Standard input as a stream that calls `beforeBlocking` whenever the next read would
// wait for the writer: a play script fed by hand or by another program then never sits
// on unsaved changes while nothing comes.
class StdinLines final : public std::streambuf {
public:
    explicit StdinLines(std::function<void()> beforeBlocking) : beforeBlocking_(std::move(beforeBlocking)) {}

protected:
    int_type underflow() override;

private:
    std::function<void()> beforeBlocking_;
    char buffer_[4096];
};

}  // namespace af
