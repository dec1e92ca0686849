#include "regions.h"


#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>

namespace win {

namespace {

std::mutex REGIONS_MUTEX;
std::map<std::uintptr_t, on_linux::RegionShape> REGIONS;   // the program's region objects
std::uintptr_t NEXT_REGION = 0x5000;

HRGN new_region(on_linux::RegionShape shape) {
    std::lock_guard lock(REGIONS_MUTEX);
    const std::uintptr_t h = NEXT_REGION;
    NEXT_REGION += 4;
    REGIONS[h] = std::move(shape);
    return reinterpret_cast<HRGN>(h);
}

std::uintptr_t key(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// The edges in order (the system swaps reversed ones); empty pieces are left out.
on_linux::RegionShape piece(int left, int top, int right, int bottom, int ew, int eh) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left == right || top == bottom) return {};
    return {on_linux::RegionPiece{left, top, right, bottom, ew, eh}};
}

bool in_corner_ellipse(double px, double py, double cx, double cy, double a, double b) {
    const double dx = (px - cx) / a, dy = (py - cy) / b;
    return dx * dx + dy * dy <= 1.0;
}

bool piece_contains(const on_linux::RegionPiece& p, int x, int y) {
    if (x < p.left || x >= p.right || y < p.top || y >= p.bottom) return false;
    if (p.ellipse_w == 0) return true;
    // The pixel's centre against the corner ellipse of its quarter.
    const double a = p.ellipse_w / 2.0, b = p.ellipse_h / 2.0;
    const double px = x + 0.5, py = y + 0.5;
    const double cx = px < p.left + a ? p.left + a : (px > p.right - a ? p.right - a : px);
    const double cy = py < p.top + b ? p.top + b : (py > p.bottom - b ? p.bottom - b : py);
    if (cx == px || cy == py) return true;
    return in_corner_ellipse(px, py, cx, cy, a, b);
}

bool covers(const on_linux::RegionPiece& outer, const on_linux::RegionPiece& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return new_region(piece(left, top, right, bottom, 0, 0)); }

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    if (width < 2 || height < 2) return CreateRectRgn(left, top, right, bottom);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // One pixel less to the right and the bottom; the ellipse no larger than the piece.
    const int w = right - 1 - left, h = bottom - 1 - top;
    if (w <= 0 || h <= 0) return new_region({});
    return new_region(piece(left, top, right - 1, bottom - 1, std::min(width, w), std::min(height, h)));
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
    std::lock_guard lock(REGIONS_MUTEX);
    auto dst = REGIONS.find(key(destination));
    auto a = REGIONS.find(key(source1));
    if (dst == REGIONS.end() || a == REGIONS.end()) return REGION_ERROR;
    if (mode == RGN_OR) {
        auto b = REGIONS.find(key(source2));
        if (b == REGIONS.end()) return REGION_ERROR;
        if (dst == a && b != a) {
            // Adding to a union being built (the usual loop over the pieces):
            // appended in place, so n additions cost n, not n² copies.
            dst->second.insert(dst->second.end(), b->second.begin(), b->second.end());
        } else {
            on_linux::RegionShape result = a->second;
            result.insert(result.end(), b->second.begin(), b->second.end());
            dst->second = std::move(result);
        }
    } else if (mode == RGN_COPY) {
        if (dst != a) dst->second = a->second;
    } else {
        // Intersections and differences are not pieces of a union: the model has none.
        return REGION_ERROR;
    }
    return on_linux::region_kind(dst->second);
}


BOOL PtInRegion(HRGN region, int x, int y) {
    const auto shape = on_linux::region_shape(region);
    return shape && on_linux::region_contains(*shape, x, y) ? 1 : 0;
}

namespace on_linux {

bool region_contains(const RegionShape& shape, int x, int y) {
    return std::any_of(shape.begin(), shape.end(), [&](const RegionPiece& p) { return piece_contains(p, x, y); });
}

int region_kind(const RegionShape& shape) {
    if (shape.empty()) return NULLREGION;
    for (const auto& p : shape) {
        if (p.ellipse_w != 0) return COMPLEXREGION;
    }
    // Rectangles only: one rectangle when one of them holds all the others
    // (rectangles that only together make one are counted complex). Such a
    // piece is the bounding box of them all, so one pass finds it.
    RegionPiece box = shape.front();
    for (const auto& p : shape) {
        box.left = std::min(box.left, p.left);
        box.top = std::min(box.top, p.top);
        box.right = std::max(box.right, p.right);
        box.bottom = std::max(box.bottom, p.bottom);
    }
    for (const auto& p : shape)
        if (covers(p, box)) return SIMPLEREGION;
    return COMPLEXREGION;
}

std::optional<RegionShape> region_shape(HRGN region) {
    std::lock_guard lock(REGIONS_MUTEX);
    auto it = REGIONS.find(key(region));
    if (it == REGIONS.end()) return std::nullopt;
    return it->second;
}

std::optional<RegionShape> take_region(HRGN region) {
    std::lock_guard lock(REGIONS_MUTEX);
    auto it = REGIONS.find(key(region));
    if (it == REGIONS.end()) return std::nullopt;
    RegionShape shape = std::move(it->second);
    REGIONS.erase(it);
    return shape;
}

bool delete_region(HGDIOBJ object) {
    std::lock_guard lock(REGIONS_MUTEX);
    return REGIONS.erase(key(object)) != 0;
}

unsigned live_regions() {
    std::lock_guard lock(REGIONS_MUTEX);
    return static_cast<unsigned>(REGIONS.size());
}

bool fill_region(HRGN region, const RegionShape& shape) {
    std::lock_guard lock(REGIONS_MUTEX);
    auto it = REGIONS.find(key(region));
    if (it == REGIONS.end()) return false;
    it->second = shape;
    return true;
}

}  // namespace on_linux

}  // namespace win
