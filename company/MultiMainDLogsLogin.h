// The program's own login (part of the MultiMainDLogs module): the password
// dialog 735 that decides who the user is for the rest of the run, and the
// full-access check that guards deleting, restoring and backing up a company.
#pragma once

#include <string>

#include "platform/MacTypes.h"

constexpr SmallInt kLoginDialog = 735;
constexpr SmallInt kLoginEntryItem = 4;
constexpr SmallInt kLoginRefusedAlert = 713;
constexpr int kLoginTries = 3;

// The login at start-up: true when no login is asked (pfNoPassword set) or a
// right password was typed; false when the user cancelled (Escape,
// Command-period, Command-W) or typed three wrong passwords (then after alert
// 713). The typed text is tried as the full-access password, then as the
// restricted user's (which sets GLOBALVARIABLES_THESECURITY.signedIn) and
// then as the time-card user's (GLOBALVARIABLES_SECONDARYSEC.signedIn); both
// signed-in flags are cleared first.
bool GetP7Password();
inline bool MULTIMAINDLOGS_GETP7PASSWORD() { return GetP7Password(); }

// Whether this run's login at start-up signed in with the full-access
// password (false when passwords are off: nobody signed in).
bool SignedInWithFullAccess();

// Whether the last login (either kind) was refused, not cancelled: after
// kLoginTries wrong passwords, or because nobody can sign in (the passwords
// of "Pay Defaults" cannot be read, the login's dialog is missing). The
// refusal is in the diagnostic log.
bool LoginRefused();

// The company choice's guard for deleting, restoring and backing up a
// company: true at once when passwords are off (pfNoPassword); otherwise the
// same dialog, in which only the full-access password counts (the other
// roles' passwords count as wrong). The signed-in flags are left as they are.
bool RequireFullAccessLogin();

// Who the run is signed in as, for the "Payroll Log": "restricted user" or
// "time-card user" when that role's password signed in, else "full access".
std::string SignedInRoleName();
