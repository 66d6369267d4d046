// How the run ended (part of the InitUtils module, beside initutils::EndRun).
#pragma once

namespace initutils {
// The exit status of a run whose login was refused: three wrong passwords,
// or settings whose passwords cannot be read (nobody can sign in).
inline constexpr int kExitLoginRefused = 8;
// The status the last EndRun was given (0 before any).
int EndRunStatus();
}  // namespace initutils
