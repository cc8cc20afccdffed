// Writes platform/core/case_map_table.h: every code point whose simple lower or upper case
// differs from itself, as utf8proc maps it. The browser build looks case up in this table
// instead of carrying utf8proc's whole property database; a test checks it against
// utf8proc for every code point.
//   g++ -std=c++20 tools/case-map-table.cpp -lutf8proc -o /tmp/case-map-table &&
//     /tmp/case-map-table >platform/core/case_map_table.h
#include <utf8proc.h>

#include <cstdio>
#include <vector>

namespace {

struct Run {
    int from, count, step, delta;  // from, from+step, ... (count of them) map to cp+delta
};

// Runs of code points a fixed step apart that map by the same distance: most of the table
// is such runs (A-Z, the Latin Extended pairs, Cyrillic).
std::vector<Run> runs(utf8proc_int32_t (*map)(utf8proc_int32_t)) {
    std::vector<Run> out;
    for (int cp = 0; cp <= 0x10FFFF; ++cp) {
        const int delta = map(cp) - cp;
        if (delta == 0) continue;
        if (!out.empty()) {
            Run& r = out.back();
            const int last = r.from + (r.count - 1) * r.step;
            if (r.delta == delta && ((r.count == 1 && cp - last <= 2) || (r.count > 1 && cp - last == r.step))) {
                if (r.count == 1) r.step = cp - last;
                ++r.count;
                continue;
            }
        }
        out.push_back({cp, 1, 1, delta});
    }
    return out;
}

void print(const char* name, const std::vector<Run>& rs) {
    std::printf("inline constexpr CaseRun %s[] = {\n", name);
    for (const Run& r : rs) std::printf("    {0x%X, %d, %d, %d},\n", r.from, r.count, r.step, r.delta);
    std::printf("};\n\n");
}

}  // namespace

int main() {
    std::printf("// Made by tools/case-map-table.cpp from utf8proc %s (Unicode %s); do not edit.\n",
                utf8proc_version(), utf8proc_unicode_version());
    std::printf("#pragma once\n\nnamespace af::detail {\n\n");
    std::printf("// from, from + step, ... (count of them) map to themselves + delta.\n");
    std::printf("struct CaseRun {\n    int from, count, step, delta;\n};\n\n");
    print("kLowerRuns", runs(utf8proc_tolower));
    print("kUpperRuns", runs(utf8proc_toupper));
    std::printf("}  // namespace af::detail\n");
}
