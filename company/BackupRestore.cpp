#include "company/BackupRestore.h"

LongInt BACKUPRESTORE_THEBACKUPPREFS = 4;
