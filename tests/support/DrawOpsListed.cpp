// Every test program checks what was drawn where through the ports' lists of
// drawing calls: they are on from the start of the program.
#include "platform/QuickDraw.h"

namespace {
[[maybe_unused]] const bool kDrawOpsListed = [] {
    platform::SetDrawOpLoggingByDefault(true);
    return true;
}();
}  // namespace
