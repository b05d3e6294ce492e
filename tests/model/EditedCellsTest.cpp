// The record of edited cells that afterEdit works from: each cell listed once, in key order,
// and nothing left over for the next record.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/EditedCells.h"
#include "model/Geometry.h"

namespace {

using model::TilePos;
namespace edited = model::edited;

std::uint32_t key(int column, int row) {
    return model::packTilePos({static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)});
}

void mark(int layer, int column, int row) {
    edited::markCell(layer, {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)});
}

class EditedCellsTest : public testing::Test {
protected:
    // A record starts from nothing: whatever earlier tests marked is taken first.
    void SetUp() override { edited::take(); }
};

TEST_F(EditedCellsTest, EachMarkedCellIsListedOnceInKeyOrder) {
    // Repeats that are not in a row, corners of the largest board, another layer on the same
    // cell, and cells off the board or on no track layer (ignored).
    mark(0, 5, 7);
    mark(1, 3, 2);
    mark(0, 5, 7);
    mark(0, 999, 999);
    mark(2, 3, 2);
    mark(0, 0, 0);
    mark(0, 5, 7);
    mark(0, 1000, 3);
    mark(0, -1, 3);
    mark(7, 4, 4);
    mark(0, 6, 7);
    const edited::Record record = edited::take();
    EXPECT_FALSE(record.all);
    EXPECT_EQ(record.cells, (std::vector<std::uint32_t>{key(0, 0), key(3, 2), key(5, 7), key(6, 7),
                                                        key(999, 999)}));
    // The next record starts empty, and a cell marked again is listed again.
    EXPECT_TRUE(edited::take().cells.empty());
    mark(0, 5, 7);
    EXPECT_EQ(edited::take().cells, (std::vector<std::uint32_t>{key(5, 7)}));
}

TEST_F(EditedCellsTest, MarkingAllDropsTheListAndTheNextRecordStartsAfresh) {
    mark(0, 10, 10);
    edited::markAll();
    mark(0, 11, 10);
    const edited::Record everything = edited::take();
    EXPECT_TRUE(everything.all);
    EXPECT_TRUE(everything.cells.empty());
    // Cells marked before the bulk change are not remembered past it.
    mark(0, 12, 10);
    mark(0, 10, 10);
    EXPECT_EQ(edited::take().cells, (std::vector<std::uint32_t>{key(10, 10), key(12, 10)}));
}

TEST_F(EditedCellsTest, EveryMarkMovesTheRevisionOn) {
    const std::uint64_t before = edited::revision();
    mark(0, 1, 1);
    mark(0, 1, 1); // the same cell again
    mark(9, 1, 1); // no track layer: not listed, but a change all the same
    EXPECT_EQ(edited::revision(), before + 3);
}

} // namespace
