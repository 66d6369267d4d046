// Assigning payroll items to employees, and the payroll queue following the
// assignments. The Payroll Items tab shows one view at a time: all employees
// ("All Employee Settings"), the new-employee settings ("New Employee
// Settings", the file "Default Stationery") or one employee (the employee's
// name, also the name of the file); the view's settings are held in the
// shared chains GLOBALVARIABLES_FIRSTINCOME / FIRSTWITHHOLDING / FIRSTEMPLOYER.
#pragma once

#include <vector>

#include "app/GlobalVariables.h"
#include "items/V11VEAssistant.h"
#include "platform/MacTypes.h"

// The view: what the grid shows (at most 32 characters) and whether it is
// the all-employees view; the item views (all employees, new-employee
// settings) set GLOBALVARIABLES_EDITVARIABLESINGLOBAL.
extern Str255 GLOBALVARIABLES_EDITVARIABLEFILENAME;
extern bool V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES;

// ---- Settings in memory (V11VEAssign.cpp) ----------------------------------------
void V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(bool updateTitle);
void V11VEASSISTANT_SAVEVARIABLEEDITTOFILE();
void V11VEASSISTANT_KILLVARIABLES();
void V11VEASSISTANT_BLANKRECINMEMHNDL(RecInMem** node);
void V11VEASSISTANT_CHECKVARIABLEEDITSELECTIONS();
void V11VEASSISTANT_CHECKVARIABLEEDITGLOBALSELECTIONS();
void V11VEASSISTANT_GETEXEMPTIONHANDLE(RecInMem** node, const Str255& employeeFile);
LongInt V11VEASSISTANT_GETJOBID(LongInt overrideID);
void V11AssignOne(VERecInMemHndl entry);
struct OtherRecord;
// An item given to the employee file `file` (of the employees folder) by a
// window other than the grid (the accrued-hours settings): setting is
// written at once, as a grid assignment writes it (appended unless a setting
// of the same item is there), so that whatever reads the file next (the pay
// run) has it. True when it was appended.
bool V11VEASSISTANT_APPENDEMPLOYEESETTING(const Str255& file, const OtherRecord& setting);
void V11VEASSISTANT_V11UNASSIGNONE(VERecInMemHndl entry);
void V11VEASSISTANT_V11ASSIGNALL(VERecInMemHndl entry);
void V11VEASSISTANT_V11UNASSIGNALL(VERecInMemHndl entry);
void V11VEASSISTANT_V11ASSIGNALLBYINDEX(SmallInt kind, SmallInt index);
void V11VEASSISTANT_MOVEEXEMPTFLAGS(SmallInt listID, SmallInt kind, bool copy);
void V11VEASSISTANT_CHANGEHANDLESINMEMORY();
void V11VEASSISTANT_ASSIGNHANDLEINMEMORY(SmallInt kind);
void V11VEASSISTANT_REMOVEHANDLEINMEMORY(SmallInt kind);
RecInMem** V11VEASSISTANT_RETURNCORRECTLOCALHANDLE(VERecInMemHndl entry);
// The employee-view half of V11VEASSISTANT_WRITEOUTCURRENTVEHANDLE: the selected
// node's values (GLOBALVARIABLES_EDITVARIABLELOCALHANDLE, items/V11VEAssistantTab.h)
// written into the first setting of its item in the file of the view.
void V11VEASSISTANT_WRITEOUTEMPLOYEESETTING();
void V11VEASSISTANT_HANDLEVARIABLEASSIGNMENT(VERecInMemHndl entry);
// An exemption-list id ('peXp') that is free in the deduction and employer
// item files and in every one of the employee files named (employees folder).
SmallInt V11VEASSISTANT_FREEEXEMPTIONLISTID(const std::vector<Str255>& receivingFiles);

// ---- The payroll queue (V11VEQueue.cpp) -----------------------------------------
bool V11VEASSISTANT_V17QUEUEEXISTS();
// The queued-check line of a newly assigned item.
struct QueueRec;
void V11VEASSISTANT_CONVERTV17RIMTOQR(VERecInMemHndl entry, QueueRec& line);
void V11VEASSISTANT_ADDTOV17QUEUE(VERecInMemHndl entry, const Str255& employee);
void V11VEASSISTANT_REMOVEFROMV17QUEUE(VERecInMemHndl entry, const Str255& employee);
