// Fields of packed records may lie at any address, and the test macros take
// their arguments by reference; Packed(rec.field) hands them a copy instead.
#pragma once

template <class T>
T Packed(T value) {
    return value;
}
