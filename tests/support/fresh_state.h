// Every case starts from a process as at launch: a quiet log, an empty in-memory store
// as the current one, and the run's process-wide values reset. Declare it before the
// engine so that it outlives everything the case builds.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/store/store.h"
#include "run/process_values.h"

namespace af::testing {

class FreshState {
public:
    FreshState() {
        Log::setEcho(false);
        Log::clear();
        std::string error;
        store_ = Store::open(":memory:", error);
        EXPECT_TRUE(store_) << error;
        Store::setCurrent(store_.get());
        resetProcessValues();
    }
    ~FreshState() {
        resetProcessValues();
        Store::setCurrent(nullptr);
        Log::setEcho(true);
    }
    FreshState(const FreshState&) = delete;
    FreshState& operator=(const FreshState&) = delete;

    Store& store() { return *store_; }

private:
    std::unique_ptr<Store> store_;
};

}  // namespace af::testing
