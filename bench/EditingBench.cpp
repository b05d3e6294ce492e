// Turning, mirroring and pasting a square of track (straight lines with a point on every
// tenth tile), from 50 × 50 to 400 × 400; afterEdit included. "perTile" is the time per tile of
// the square; it should stay flat as the square grows.
//
// The main benchmarks (…Area) work on the same 400 × 400 board at every size, and each
// iteration edits the next of the (400 / n)² squares the board holds. So every edit finds its
// tiles as a user's edit does, not touched since the rest of the board was, and a small square
// is not measured in the cache while a large one cannot be. The …Repeated forms edit one board
// of the square's own size over and over: a small square then stays in the cache from one
// iteration to the next, and they show what the cache is worth.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editing/EditCommands.h"
#include "model/CTrackItem.h"
#include "model/CZarnoltDocument.h"
#include "model/TrackHeights.h"
#include "model/TrackTiles.h"

namespace {

model::TilePos cell(int column, int row) {
    return {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)};
}

// A fresh edge × edge document whose every tile holds track.
std::unique_ptr<model::CZarnoltDocument> filledBoard(int edge) {
    const std::string config =
        (std::filesystem::temp_directory_path() / "zarnolt-bench-config").string();
    setenv("ZARNOLT_CONFIG_DIR", config.c_str(), 1);
    auto document = std::make_unique<model::CZarnoltDocument>(edge, edge);
    model::deleteAllTiles();
    for (int row = 0; row < edge; ++row) {
        for (int column = 0; column < edge; ++column) {
            model::CTrackItem* tile = model::createTile(cell(column, row), 0);
            tile->addShape(1, model::LineKindTrack);
            if ((row * edge + column) % 10 == 0) {
                tile->addShape(3, model::LineKindTrack);
            }
        }
    }
    model::afterEdit();
    return document;
}

// The processor time of the timed part of each iteration, kept by hand as well, so that each
// benchmark can report its time per tile against its own 50 × 50 run ("perTile_vs_50"; the goal
// is at most 1.3 at every size).
class TimedParts {
public:
    void begin() { start_ = threadSeconds(); }
    void end() { seconds_ += threadSeconds() - start_; }
    double seconds() const { return seconds_; }

private:
    static double threadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    double start_ = 0;
    double seconds_ = 0;
};

void finish(benchmark::State& state, int edge, const TimedParts& parts, const std::string& name) {
    const double tiles = static_cast<double>(edge) * edge;
    state.counters["tiles"] = tiles;
    state.counters["perTile"] =
        benchmark::Counter(tiles * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    static std::map<std::string, double> perTileAt50;
    const double perTile = parts.seconds() / (tiles * static_cast<double>(state.iterations()));
    if (edge == 50) {
        perTileAt50[name] = perTile;
    }
    if (const auto it = perTileAt50.find(name); it != perTileAt50.end() && it->second > 0) {
        state.counters["perTile_vs_50"] = perTile / it->second;
    }
    model::deleteAllTiles();
}

constexpr int kBoard = 400;

struct Square {
    model::TilePos first;
    model::TilePos last;
};

// The edge × edge squares that tile the shared board, row by row.
std::vector<Square> squaresOfBoard(int edge) {
    std::vector<Square> squares;
    for (int row = 0; row + edge <= kBoard; row += edge) {
        for (int column = 0; column + edge <= kBoard; column += edge) {
            squares.push_back({cell(column, row), cell(column + edge - 1, row + edge - 1)});
        }
    }
    return squares;
}

// Times `edit` once an iteration, after `prepare` (untimed, when given); the tiles an edit
// emptied are purged untimed after it.
template <typename Edit>
void timedEdits(benchmark::State& state, int edge, const std::string& name,
                const std::function<void()>& prepare, Edit&& edit) {
    TimedParts parts;
    for (auto _ : state) {
        if (prepare) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
        parts.begin();
        edit();
        parts.end();
        state.PauseTiming();
        model::purgeEmptiedTiles();
        state.ResumeTiming();
    }
    finish(state, edge, parts, name);
}

// Runs `edit` on each square of the shared board in turn.
template <typename Edit>
void editSquares(benchmark::State& state, const std::string& name, Edit&& edit) {
    const int edge = static_cast<int>(state.range(0));
    auto document = filledBoard(kBoard);
    const auto squares = squaresOfBoard(edge);
    std::size_t next = 0;
    timedEdits(state, edge, name, nullptr, [&] {
        edit(squares[next]);
        next = (next + 1) % squares.size();
    });
}

// Runs `edit` on the whole of a board of the square's size, again and again.
template <typename Edit>
void editRepeated(benchmark::State& state, const std::string& name, Edit&& edit) {
    const int edge = static_cast<int>(state.range(0));
    auto document = filledBoard(edge);
    timedEdits(state, edge, name, nullptr, [&] { edit(cell(0, 0), cell(edge - 1, edge - 1)); });
}

// The selection copied once, then pasted into each of `targets` in turn.
void pasteInTurn(benchmark::State& state, const std::string& name, const Square& source,
                 const std::vector<Square>& targets) {
    const int edge = static_cast<int>(state.range(0));
    model::setSelection(0, source.first, source.last);
    const auto block = editing::copySelection();
    if (!block) {
        state.SkipWithError("copy failed");
        return;
    }
    std::size_t next = 0;
    timedEdits(
        state, edge, name,
        [&] {
            model::setSelection(0, targets[next].first, targets[next].last);
            next = (next + 1) % targets.size();
        },
        [&] {
            editing::pasteIntoSelection(*block);
            model::afterEdit();
        });
}

void BM_RotateArea(benchmark::State& state) {
    editSquares(state, "turn", [](const Square& s) { editing::rotateArea(0, s.first, s.last, 1); });
}

void BM_MirrorArea(benchmark::State& state) {
    editSquares(state, "mirror",
                [](const Square& s) { editing::mirrorArea(0, s.first, s.last, true); });
}

// The first square copied once, then pasted into each square in turn.
void BM_PasteArea(benchmark::State& state) {
    auto document = filledBoard(kBoard);
    const auto squares = squaresOfBoard(static_cast<int>(state.range(0)));
    pasteInTurn(state, "paste", squares[0], squares);
}

void BM_RotateAreaRepeated(benchmark::State& state) {
    editRepeated(state, "turn repeated",
                 [](model::TilePos a, model::TilePos b) { editing::rotateArea(0, a, b, 1); });
}

void BM_MirrorAreaRepeated(benchmark::State& state) {
    editRepeated(state, "mirror repeated",
                 [](model::TilePos a, model::TilePos b) { editing::mirrorArea(0, a, b, true); });
}

// The whole board copied once, then pasted over itself.
void BM_PasteAreaRepeated(benchmark::State& state) {
    const int edge = static_cast<int>(state.range(0));
    auto document = filledBoard(edge);
    const Square whole{cell(0, 0), cell(edge - 1, edge - 1)};
    pasteInTurn(state, "paste repeated", whole, {whole});
}

BENCHMARK(BM_RotateArea)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorArea)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteArea)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateAreaRepeated)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorAreaRepeated)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteAreaRepeated)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);

} // namespace
