// Placeholders removed one by one as the window is built.
#include "ledgers/V9Registers.h"


