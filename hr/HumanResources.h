// The HR tab of the main window: its six sections (flexible plan, pension,
// paid time off, evaluations, loans, HR forms) on one list of items, of
// which the section shown has its items and buttons showing.
#pragma once

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"

// The five separator controls of the HR tab (nil when the tab is not open).
constexpr int kHRTabSeparators = 5;
extern ControlHandle HUMANRESOURCES_G_HRTABSEPARATORS[kHRTabSeparators];
// The HR sub-tab shown before the current one (-1: none since the tab opened).
extern SmallInt HUMANRESOURCES_G_PREVIOUSHRMODE;

// Leaves the section shown (asking to save its changes) and shows another:
// its buttons, its items and its separator; -1 when the tab closes.
void HUMANRESOURCES_V14SWITCHHRSUBTAB(SmallInt subTab);
// An item hit of the HR tab (items above 8).
void HUMANRESOURCES_V14HANDLEHRTABEVENT(EventRecord& event, SmallInt item);
