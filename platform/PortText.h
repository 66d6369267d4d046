// Keeping a port's text settings around drawing that sets its own.
#pragma once

#include "platform/QuickDraw.h"

namespace platform {
// Keeps the text font, size and face of the current port for the life of the
// object: drawing that sets its own text puts the port's back when it is done,
// so that the labels and fields drawn later in that port keep theirs.
class KeepPortText {
public:
    KeepPortText();
    ~KeepPortText();
    KeepPortText(const KeepPortText&) = delete;
    KeepPortText& operator=(const KeepPortText&) = delete;

private:
    GrafPtr port_;
    SmallInt font_, size_;
    Style face_;
};
}  // namespace platform
