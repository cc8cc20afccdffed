#pragma once
// The one fixture of the end-to-end cases: a folder of its own for each case, holding the
// save, the scripts and the dumps of the real game played headless; kept when the case
// fails, so that what it saw can be read.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/app/child_process.h"

namespace af::test {

class GamePlay : public ::testing::Test {
protected:
    using json = nlohmann::json;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("arcflip-e2e-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    // A script line that dumps into the case's folder.
    std::string dump(const char* what, const std::string& name) const {
        return std::string("dump ") + what + " " + path(name) + "\n";
    }
    // Plays `script` on the save of that name with that seed, to its end.
    RunResult run(const std::string& script, int seed, const std::string& save = "save.db", double seconds = 240) {
        const std::string file = path("part" + std::to_string(++parts_) + ".play");
        std::ofstream(file) << script;
        return runToEnd({ARCFLIP_BIN, "--headless", "--store", path(save), "--seed", std::to_string(seed), "--script",
                         file},
                        "", seconds);
    }

    json readJson(const std::string& name) const {
        std::ifstream in(dir / name);
        return json::parse(in);
    }
    // A scene dump, one object a line, in dump order.
    std::vector<json> readLines(const std::string& name) const {
        std::ifstream in(dir / name);
        std::vector<json> out;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(json::parse(line));
        return out;
    }
    // A scene dump by object name; the last of a name wins.
    std::map<std::string, json> byName(const std::string& name) const {
        std::map<std::string, json> out;
        for (json& o : readLines(name)) {
            const std::string key = o["name"];
            out[key] = std::move(o);
        }
        return out;
    }
    static const json* object(const std::vector<json>& scene, const std::string& name) {
        for (const auto& o : scene)
            if (o["name"] == name) return &o;
        return nullptr;
    }
    static bool shown(const std::map<std::string, json>& scene, const std::string& name) {
        auto it = scene.find(name);
        return it != scene.end() && it->second["activeInHierarchy"] == true;
    }
    // A stored number, 0 where the key is absent.
    static float num(const json& store, const std::string& key) {
        return store.contains(key) ? store[key]["value"].get<float>() : 0.0f;
    }

    std::filesystem::path dir;

private:
    int parts_ = 0;
};

}  // namespace af::test
