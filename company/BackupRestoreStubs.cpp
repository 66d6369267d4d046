// Placeholders removed one by one as backup and restore are built.
#include "company/BackupRestore.h"

void BackupRecords() {}
void BACKUPRESTORE_BACKUPVIAHARDDRIVE(bool) {}
SmallInt BACKUPRESTORE_BUILDTOME(const Str255&, LongInt, SmallInt) { return -1; }
SmallInt BACKUPRESTORE_ADDTOTOME(const Str255&, LongInt, const Str255&, LongInt, SmallInt, SmallInt) { return -1; }
SmallInt BACKUPRESTORE_RETRIEVEFROMTOME(const Str255&, LongInt, LongInt, LongInt, const BackupIndex&) { return -1; }
SmallInt BACKUPRESTORE_FIGUREFILETYPE(OSType) { return kBackupUnknown; }
SmallInt BACKUPRESTORE_RETURNFOLDERVREFNUM(LongInt&, SmallInt, LongInt, const Str255&, bool) { return -43; }
bool BACKUPRESTORE_CREATEONEFOLDER(LongInt, LongInt, LongInt&, const Str255&) { return false; }
void BACKUPRESTORE_LOADBUPREFS() {}
void BACKUPRESTORE_SAVEBUPREFS() {}
Str255 BACKUPRESTORE_RETURNFILETYPE(SmallInt) { return Str255("Unknown"); }
void BACKUPRESTORE_RESTORERECORDS(bool) {}
