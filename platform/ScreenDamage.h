// What the front ends need to show only what changed of the screen: the
// rectangles that drawing into windows has touched since the last look, and
// a value that changes with everything else the screen is composed of (the
// windows' order, places, titles and highlighting, the menu bar and the open
// menus). The layer's own; nothing above it uses this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MacTypes.h"

namespace platform {

struct ScreenDamage {
    std::vector<Rect> rects;  // global, drawn into since the last TakeScreenDamage
};
// The rectangles drawn into since the last call (and forgets them).
ScreenDamage TakeScreenDamage();
// A value of the windows and menus as the screen shows them: equal values, the
// same frames, title bars and menus.
uint64_t ScreenStateSignature();
// Composes only these parts (global rectangles) of the screen afresh.
void DrawScreenParts(const std::vector<Rect>& parts);
// The menus' share of ScreenStateSignature.
uint64_t MenuStateSignature();

// A running FNV-1a value of the bytes added, for the signatures above.
struct StateHash {
    uint64_t value = 1469598103934665603ull;
    void add(const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) value = (value ^ b[i]) * 1099511628211ull;
    }
};

}  // namespace platform
