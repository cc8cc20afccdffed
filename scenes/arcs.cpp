/*
 * Holds the game's arcs as one constant table and answers lookups over it. Each row gathers what
 * sets an arc apart, from its map place and price to its music, pace and spawn list, and a field
 * left out keeps its default from the settings structs. The table is built on the first call to
 * arcTable() and shared from then on, so arcById() and arcFileCount() read the same rows. Rows
 * name their predecessor by ID, which forms two chains out of arc_TEMP0: S, S1, S2 and A, A1, A11.
 */
#include "scenes/arcs.h"

#include "scenes/boss.h"

namespace af {

namespace {

using T = RunTemplates;

// What the spawner sends: so many of each, in one list it draws from evenly.
std::vector<ArcSpawns::Pick> mix(int bombs, int enemies, int heavy, int hazards) {
    // Repeating an entry is what gives it weight under an even draw. mix(4, 2, 1, 1) makes eight
    // entries, so a bomb comes up 4 times in 8 and a hazard once in 8; mix(5, 4, 3, 3) makes
    // fifteen, and a hazard rises to 3 in 15. The entries are member pointers, not templates, so
    // the table can be built before any RunTemplates object exists.
    std::vector<ArcSpawns::Pick> out;
    // Counts must not be negative: the cast would turn -1 into a huge size. Zero is fine and
    // simply leaves that kind out.
    out.insert(out.end(), static_cast<std::size_t>(bombs), &T::bomb);
    out.insert(out.end(), static_cast<std::size_t>(enemies), &T::enemy);
    out.insert(out.end(), static_cast<std::size_t>(heavy), &T::heavyEnemy);
    out.insert(out.end(), static_cast<std::size_t>(hazards), &T::hazard);
    return out;
}

}  // namespace

// From the first arc to the boss each arc is a little faster, denser and longer to survive.
const std::vector<ArcSettings>& arcTable() {
    // Initializers must keep the order in which the structs declare their members, or the table
    // won't compile. An ID is matched as text by follows and arcById(), so renaming one also means
    // changing the row that follows it. The first arc sets no difficulty and so runs on the
    // defaults: scroll -6 and 2 s between ticks. Scroll and tick time ease back where branch A
    // begins (-7.2 after S2's -8.2), while actionSeconds climbs through the whole table from 60 to
    // 150. That length is rounded to whole bars: S at 124 bpm gets 36 bars, about 69.7 s.
    static const std::vector<ArcSettings> arcs = {
        // The first arc: the corridor as every other arc starts from it.
        {.id = "arc_TEMP0", .buildIndex = 2,
         .place = {.name = tr("FIRST LIGHT", "ПЕРВЫЙ СВЕТ"), .price = 0, .at = {-470, 50}},
         .tracks = {.tune = {.root = 45, .minor = true, .bpm = 128, .actionSeconds = 60, .variation = 0}},
         // It hides no file: a gray cube here could be touched and never collected.
         .spawns = {.grayCube = false},
         .ads = true},
        // Branch S: cold blues and cyans, bombs first.
        {.id = "S", .buildIndex = 5,
         .place = {.name = tr("STATIC", "ПОМЕХИ"), .price = 100, .at = {-230, 160}, .follows = "arc_TEMP0"},
         .branch = {.code = "S", .deletable = true},
         .fileText = tr("LOG 01. The static is not noise. Someone is counting in it: one, two, three, and again.",
                        "ЖУРНАЛ 01. Помехи — не шум. В них кто-то считает: раз, два, три, и снова."),
         .look = {.background = {0.01f, 0.03f, 0.06f, 1}, .wallFill = {0.02f, 0.07f, 0.12f, 1},
                  .wallEdge = {0.2f, 0.75f, 1, 1}, .tint = {0.92f, 1, 1.1f, 1}},
         .tracks = {.tune = {.root = 43, .minor = true, .bpm = 124, .actionSeconds = 70, .variation = 1}},
         .difficulty = {.enemyHp = 0.2f, .avatarSpeed = 4.6f, .scrollSpeed = -7.0f, .tickSeconds = 1.6f,
                        .speedStep = 0.06f, .tickStep = 0.024f, .extraEvery = 9},
         .spawns = {.regular = mix(4, 2, 1, 1)}, .hidesFile = true, .ads = true},
        {.id = "S1", .buildIndex = 6,
         .place = {.name = tr("SIGNAL", "СИГНАЛ"), .price = 250, .at = {0, 160}, .follows = "S"},
         .branch = {.code = "S1", .deletable = true},
         .fileText = tr("LOG 02. The signal answers when I flip. Up, down. It learns my rhythm faster than I do.",
                        "ЖУРНАЛ 02. Сигнал отвечает, когда я разворачиваюсь. Вверх, вниз. Он учит мой ритм быстрее меня."),
         .look = {.background = {0.0f, 0.04f, 0.05f, 1}, .wallFill = {0.02f, 0.1f, 0.1f, 1},
                  .wallEdge = {0.2f, 1, 0.8f, 1}, .tint = {0.92f, 1.1f, 1, 1}},
         .tracks = {.tune = {.root = 47, .minor = true, .bpm = 132, .actionSeconds = 85, .variation = 2}},
         .difficulty = {.enemyHp = 0.25f, .avatarSpeed = 4.7f, .scrollSpeed = -7.6f, .tickSeconds = 1.45f,
                        .speedStep = 0.065f, .tickStep = 0.026f, .extraEvery = 8},
         .spawns = {.regular = mix(4, 3, 1, 2)}, .hidesFile = true, .ads = true},
        {.id = "S2", .buildIndex = 7,
         .place = {.name = tr("SILENCE", "ТИШИНА"), .price = 500, .at = {230, 160}, .follows = "S1"},
         .branch = {.code = "S2", .deletable = true},
         .fileText = tr("LOG 03. Silence at the end of the branch. The corridor was built to be flown, not escaped.",
                        "ЖУРНАЛ 03. Тишина в конце ветки. Коридор строили, чтобы по нему летать, а не чтобы из него уйти."),
         .look = {.background = {0.03f, 0.01f, 0.05f, 1}, .wallFill = {0.09f, 0.03f, 0.12f, 1},
                  .wallEdge = {0.7f, 0.4f, 1, 1}, .tint = {1, 0.95f, 1.1f, 1}},
         .tracks = {.tune = {.root = 40, .minor = true, .bpm = 136, .actionSeconds = 100, .variation = 3}},
         .difficulty = {.enemyHp = 0.25f, .killedScore = 2.5f, .avatarSpeed = 4.8f, .scrollSpeed = -8.2f,
                        .tickSeconds = 1.3f, .speedStep = 0.07f, .tickStep = 0.028f, .extraEvery = 7},
         .spawns = {.regular = mix(5, 3, 2, 2)}, .hidesFile = true, .ads = true},
        // Branch A: warm reds and ambers, more enemies.
        {.id = "A", .buildIndex = 8,
         .place = {.name = tr("ASCENT", "ПОДЪЁМ"), .price = 150, .at = {-230, -60}, .follows = "arc_TEMP0"},
         .branch = {.code = "A"},
         .fileText = tr("LOG 04. Ascent. Every arc I finish, the music plays faster. So do they.",
                        "ЖУРНАЛ 04. Подъём. С каждой пройденной аркой музыка играет быстрее. Они тоже."),
         .look = {.background = {0.05f, 0.015f, 0.01f, 1}, .wallFill = {0.13f, 0.04f, 0.02f, 1},
                  .wallEdge = {1, 0.45f, 0.15f, 1}, .tint = {1.1f, 0.95f, 0.9f, 1}},
         .tracks = {.tune = {.root = 48, .minor = false, .bpm = 138, .actionSeconds = 115, .variation = 1}},
         .difficulty = {.enemyHp = 0.25f, .killedScore = 2.5f, .avatarSpeed = 4.9f, .scrollSpeed = -7.2f,
                        .tickSeconds = 1.7f, .speedStep = 0.06f, .tickStep = 0.025f, .extraEvery = 7},
         .spawns = {.regular = mix(4, 3, 2, 2)}, .hidesFile = true, .ads = true},
        {.id = "A1", .buildIndex = 9,
         .place = {.name = tr("ARRAY", "МАССИВ"), .price = 400, .at = {0, -60}, .follows = "A"},
         .branch = {.code = "A1"},
         .fileText = tr("LOG 05. The array has a core. Six files open a door; the terminal knows where.",
                        "ЖУРНАЛ 05. У массива есть ядро. Шесть файлов открывают дверь; терминал знает где."),
         .look = {.background = {0.05f, 0.03f, 0.0f, 1}, .wallFill = {0.12f, 0.08f, 0.01f, 1},
                  .wallEdge = {1, 0.8f, 0.1f, 1}, .tint = {1.1f, 1.05f, 0.85f, 1}},
         .tracks = {.tune = {.root = 45, .minor = false, .bpm = 142, .actionSeconds = 130, .variation = 2}},
         .difficulty = {.enemyHp = 0.3f, .killedScore = 3, .avatarSpeed = 5, .scrollSpeed = -8.4f, .tickSeconds = 1.35f,
                        .speedStep = 0.065f, .tickStep = 0.026f, .extraEvery = 6},
         .spawns = {.regular = mix(5, 4, 2, 3)}, .hidesFile = true, .ads = true},
        // The boss arc: the longest and fastest, in red, with the boss at the far end.
        {.id = "A11", .buildIndex = 11,
         .place = {.name = tr("APEX", "ВЕРШИНА"), .price = 1000, .at = {230, -60}, .follows = "A1"},
         .branch = {.code = "A11"},
         .fileText = tr("LOG 06. Apex. If you read this, the installer lied: it never finished. You are the install.",
                        "ЖУРНАЛ 06. Вершина. Если ты это читаешь, установщик солгал: он так и не закончил. Установка — это ты."),
         .look = {.background = {0.06f, 0.0f, 0.02f, 1}, .wallFill = {0.16f, 0.01f, 0.04f, 1},
                  .wallEdge = {1, 0.1f, 0.25f, 1}, .tint = {1.15f, 0.9f, 0.9f, 1}},
         .tracks = {.tune = {.root = 41, .minor = true, .bpm = 148, .actionSeconds = 150, .variation = 3}},
         .difficulty = {.enemyHp = 0.3f, .killedScore = 3, .avatarSpeed = 5.1f, .scrollSpeed = -8.8f,
                        .tickSeconds = 1.25f, .speedStep = 0.07f, .tickStep = 0.028f, .extraEvery = 6},
         .spawns = {.regular = mix(5, 4, 3, 3)}, .hidesFile = true, .own = addBoss, .ads = true},
    };
    // The static table is never changed or moved after it is built, so references and pointers
    // into it stay valid while the program runs normally.
    return arcs;
}

const ArcSettings* arcById(std::string_view id) {
    // Compares whole IDs, case included, so "S" doesn't match "S1". The result points into the
    // shared table and must not be deleted.
    for (const ArcSettings& a : arcTable())
        if (a.id == id) return &a;
    // Reached for an unknown or empty ID, so callers must test for null before using the result.
    return nullptr;
}

int arcFileCount() {
    int n = 0;
    // Counts the hidesFile flag, not grayCube, which is on by default. Every row but the first
    // sets it, giving 6. The A1 log text says six files in both languages, so adding or removing a
    // file arc means editing that text too.
    for (const ArcSettings& a : arcTable()) n += a.hidesFile ? 1 : 0;
    return n;
}

}  // namespace af
