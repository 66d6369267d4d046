// The files of a posted check checked against each other: after a change was
// cut short and its record of undo could not be read whole, the last posting
// of each employee of the open company is looked for in every file a posting
// writes (the pay history, the check register, the liability registers and,
// for a direct deposit, the transmit files), and each check that some of
// them hold and others not is named.
#pragma once

#include <string>
#include <vector>

namespace postingcrosscheck {

// One text per check whose files disagree: the check (number, employee and
// date), the files that hold it and the files that do not. Empty when every
// employee's last posting is in all of its files (or no company is open).
std::vector<std::string> Disagreements();

}  // namespace postingcrosscheck
