// How the run ended (part of the InitUtils module, beside initutils::EndRun).
#pragma once

namespace initutils {
// The exit status of a run whose login was refused: three wrong passwords,
// or settings whose passwords cannot be read (nobody can sign in).
inline constexpr int kExitLoginRefused = 8;
// The exit status of a run that cannot go on for want of this year's tax tables.
inline constexpr int kExitNoTaxTables = 5;
// The status the last EndRun was given (0 before any).
int EndRunStatus();
}  // namespace initutils
