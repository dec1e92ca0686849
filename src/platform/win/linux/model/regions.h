// The regions of the Linux backend: each region object is a union of
// pieces (rectangles, rounded rectangles), which is all the program ever
// builds; a window keeps the pieces of the region it was given.
#pragma once

#include "../../regions.h"

#include <optional>
#include <vector>

namespace win::on_linux {

// The pixels x in [left, right), y in [top, bottom); a rounded piece has an
// ellipse of ellipse_w × ellipse_h at each corner.
struct RegionPiece {
    int left = 0, top = 0, right = 0, bottom = 0;
    int ellipse_w = 0, ellipse_h = 0;   // 0: square corners
};
using RegionShape = std::vector<RegionPiece>;

bool region_contains(const RegionShape& shape, int x, int y);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int region_kind(const RegionShape& shape);

// The shape of a region object the program holds; none for a handle that is
// not one.
std::optional<RegionShape> region_shape(HRGN region);
// A region object given to a window: the program's handle is gone (the
// system owns the region), its shape answered; none for a handle that is not
// a region object.
std::optional<RegionShape> take_region(HRGN region);
// Copies a shape into a region object the program holds; false for a handle
// that is not one.
bool fill_region(HRGN region, const RegionShape& shape);
// Deletes a region object the program holds (DeleteObject); false for a
// handle that is not one.
bool delete_region(HGDIOBJ object);
// Region objects the program holds now (made and not deleted or given away).
unsigned live_regions();

}  // namespace win::on_linux
