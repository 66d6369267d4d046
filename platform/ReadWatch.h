// A test's view of what the file layer reads: the Linux path of every fork it
// opens or reads whole, as it does so, so that a test can list the kinds of
// files an operation reads (a census of them) whatever the code that reads.
#pragma once

#include <functional>
#include <string>

namespace platform::test {
// Calls watcher with the path of each file whose data fork (resource false)
// or resource fork (true) the layer opens or reads whole, until it is set
// empty again.
void WatchForkReads(std::function<void(const std::string& path, bool resource)> watcher);
}  // namespace platform::test
