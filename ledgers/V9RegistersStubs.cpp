// Placeholders removed one by one as the window is built.
#include "ledgers/V9Registers.h"

void ViewRegister() { }
void V9REGISTERS_CREATESCRATCHREGISTER() { }
SmallInt V9REGISTERS_ENTRIESINSCRATCH() { return {}; }
void V9REGISTERS_DOWNLOADREGISTER() { }
void RECONCILER_UPDATEREGISTERVIEW() { }
bool RECONCILER_LIMITED() { return false; }
void V9REGISTERS_REGISTERSCROLLTEXT(ControlHandle, SmallInt) { }
bool V9REGISTERS_SELECTREGLINE(Point) { return false; }
bool V9REGISTERS_CLICKINHEADER(Point) { return false; }
void V9REGISTERS_CHANGESCRATCH() { }
void V9REGISTERS_REBUILDREGISTER() { }
void V9REGISTERS_FIXUPREGCTLS() { }
bool V9REGISTERS_EXTRALINE() { return false; }
void V9REGISTERS_SETCRITERIABUTTONS() { }
bool V9REGISTERS_RETRIEVEWSIZE(SmallInt, SmallInt&, SmallInt&) { return false; }
void V9REGISTERS_SAVEWINDOWSIZE(DialogPtr, SmallInt, const Str255&) { }
void V9REGISTERS_KILLHANDLES(bool) { }
bool V9REGISTERS_VALIDREGINCLUSION(const V9Register&) { return false; }
bool V9REGISTERS_ITSINTHERE(const Str255&, const Str255&, uint8_t) { return false; }
bool V9REGISTERS_GETLIMITCRITERIA(SmallInt) { return false; }
bool V9REGISTERS_GETFINDCRITERIA() { return false; }
bool V9REGISTERS_VALIDFIND(const V9Register&) { return false; }
SmallInt V9REGISTERS_FINDENTRYINSCRATCH(SmallInt) { return {}; }
void V9REGISTERS_FINDENTRY(bool) { }
void V9REGISTERS_GETFINDERPREFS() { }
void V9REGISTERS_SAVEFINDERPREFS() { }
void V9REGISTERS_INITCRITERIA() { }
void V9REGISTERS_VOIDENTRY() { }
void V9REGISTERS_DELETEENTRY() { }
bool V9REGISTERS_RETRIEVEREGISTERBLOCK(V9Register&) { return false; }
void V9REGISTERS_UPDATEREGISTERBLOCK(const V9Register&) { }
bool V9REGISTERS_IMPORTANTFLAGCHANGED(const V9Register&, const V9Register&) { return false; }
void V9REGISTERS_INVALCHECKFRAME() { }
void V9REGISTERS_PRINTREGISTER() { }
void V9REGISTERS_EXPORTREGISTER() { }
