// A save of any bytes, with or without a write-ahead log beside it: the store opens it,
// or moves it aside and starts empty, and never crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/store/store.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path dir = [] {
        af::Log::setEcho(false);
        std::string tmpl = (fs::temp_directory_path() / "arcflip_fuzz_store_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return fs::path(tmpl);
    }();
    return dir;
}

void put(const fs::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every key with its type and value's bits.
std::string snapshot(const af::Store& store) {
    std::string out;
    store.forEach([&](const std::string& key, const af::Store::Value& v) {
        out += key;
        out += '\0';
        out += af::Store::typeName(v.type);
        out += '\0';
        std::uint32_t bits;
        std::memcpy(&bits, &v.floatValue, sizeof bits);
        out += std::to_string(v.intValue) + ":" + std::to_string(bits) + ":" + v.stringValue;
        out += '\0';
    });
    return out;
}

}  // namespace

// The input is the database file; from the first "\nWAL\n" on, the rest is its log.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = folder();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string path = (dir / "store.db").string();
    const std::size_t split = input.find("\nWAL\n");
    put(path, input.substr(0, split));
    if (split != std::string_view::npos) put(path + "-wal", input.substr(split + 5));

    af::Log::clear();
    std::string error;
    std::unique_ptr<af::Store> store = af::Store::open(path, error);
    if (!store) {
        // Refusing is allowed only with a reason.
        if (error.empty()) std::abort();
        return 0;
    }
    // Whatever was read is written back with one more key, and reads back the same.
    store->setInt("fuzz", 1);
    const std::string before = snapshot(*store);
    if (!store->flush()) return 0;
    store.reset();
    store = af::Store::open(path, error);
    if (!store || snapshot(*store) != before) {
        std::fprintf(stderr, "a save the store wrote reads back otherwise: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
