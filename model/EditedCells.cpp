#include "model/EditedCells.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "model/CTrackItem.h"

namespace model::edited {

namespace {

// One bit for each cell of the largest board, by row and column. Each cell is listed at most
// once, so the list never grows past the board's million cells.
constexpr std::size_t kCellsPerRow = kMaxBoardSize + 1;
constexpr std::size_t kMarkWords = (kCellsPerRow * kCellsPerRow + 63) / 64;

struct Tracker {
    std::mutex mutex;
    std::atomic<bool> all{true};       // nothing recomputed yet
    std::vector<std::uint32_t> cells;  // each marked cell once
    std::vector<std::uint64_t> marked; // the cells in `cells`, one bit each (made on first use)
    std::uint32_t lastCell = 0xFFFFFFFFu;

    // Forgets every listed cell.
    void clearCells() {
        if (cells.size() * 16 > marked.size()) {
            std::fill(marked.begin(), marked.end(), 0);
        } else {
            for (std::uint32_t key : cells) {
                const TilePos pos = unpackTilePos(key);
                const std::size_t bit = static_cast<std::size_t>(pos.row) * kCellsPerRow +
                                        static_cast<std::size_t>(pos.column);
                marked[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63));
            }
        }
        cells.clear();
    }
};

Tracker& tracker() {
    static Tracker instance;
    return instance;
}

std::atomic<std::uint64_t> trackRevision{1};

} // namespace

void markCell(int layer, TilePos pos) {
    bumpRevision();
    if (layer < 0 || layer >= kTrackLayers || !isValidTilePos(pos)) {
        return;
    }
    auto& t = tracker();
    if (t.all.load(std::memory_order_relaxed)) {
        return;
    }
    const std::uint32_t key = packTilePos(pos);
    std::lock_guard lock(t.mutex);
    if (key == t.lastCell) {
        return; // the lines of one tile mark their cell many times over
    }
    t.lastCell = key;
    // A cell is listed once however often it is marked, so the record needs no sorting out.
    if (t.marked.empty()) {
        t.marked.assign(kMarkWords, 0);
    }
    const std::size_t bit =
        static_cast<std::size_t>(pos.row) * kCellsPerRow + static_cast<std::size_t>(pos.column);
    std::uint64_t& word = t.marked[bit >> 6];
    const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
    if ((word & mask) != 0) {
        return;
    }
    word |= mask;
    t.cells.push_back(key);
}

void markTile(const CTrackItem& tile) {
    markCell(tile.getLayer(), tile.getPosition());
}

void markAll() {
    bumpRevision();
    auto& t = tracker();
    std::lock_guard lock(t.mutex);
    t.all.store(true, std::memory_order_relaxed);
    t.clearCells();
}

std::uint64_t revision() {
    return trackRevision.load(std::memory_order_acquire);
}

void bumpRevision() {
    trackRevision.fetch_add(1, std::memory_order_acq_rel);
}

Record take() {
    auto& t = tracker();
    std::lock_guard lock(t.mutex);
    Record record;
    record.all = t.all.load(std::memory_order_relaxed);
    record.cells = t.cells;
    t.clearCells();
    t.all.store(false, std::memory_order_relaxed);
    t.lastCell = 0xFFFFFFFFu;
    std::sort(record.cells.begin(), record.cells.end());
    return record;
}

} // namespace model::edited
