// The process-payroll wizard's accounting-link page (stages 2 and 4): the
// company's links of payroll amounts to the accounts of the accounting
// program, and the posting of the run's paychecks (stage 2) or liability
// checks (stage 4) to that program.
#pragma once

#include "platform/MacTypes.h"

// Builds the page on the wizard window: forPaychecks for stage 2, false for
// stage 4. The page opens compact (date and Post) when a net-pay link exists.
void V17WIZARD_OPENPPWIZARDLINKPAGE(bool forPaychecks);
// Stage 4's label.
void V17WIZARD_CHANGEPPWIZARDLINKTOLIABILITIES();
// The page's items from 16 on. Item 17 goes on to stage 3 (stage 4 takes it
// itself); item 18 posts: the links are written first, beside the old link
// file and swapped in (a failure is told and nothing is posted), then the
// accounting program's export; a posting that succeeds opens the next stage.
void V17WIZARD_HANDLEV17PPWIZARDSTEP2ITEM(SmallInt item);
// Forgets the page's lists when the stage closes.
void V17WIZARD_CLOSEPPWIZARDLINKPAGE();
