#pragma once
// Where a history window opens: the place it had when it was last closed,
// kept as four whole numbers of twips (32-bit, so places on a second screen
// are kept as they are). A saved left of 0 or less means no place is saved.
#include <QRect>
#include <optional>

namespace arq {

struct WindowPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// The place to restore, in pixels at the given dots per inch; nullopt when
// the saved left is 0 or less (the window then opens at the system's place
// with its own size). Only the left is tested.
std::optional<QRect> placeToRestore(const WindowPlace& saved, double dpiX, double dpiY);

// The place to store for a window at geometry (pixels), each value rounded
// to whole twips.
WindowPlace placeToStore(const QRect& geometry, double dpiX, double dpiY);

} // namespace arq
