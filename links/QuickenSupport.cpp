/*
 * Reads Quicken's exported chart of accounts either into a dialog list or onto an in-memory chain;
 * both ways share one chart format, and the chain is extended only after the chart file was read
 * successfully.
 */
#include "links/QuickenSupport.h"

#include <string>
#include <vector>

#include "links/BrovikLink.h"
#include "links/QuickBooksLink.h"

bool QUICKENSUPPORT_READQUICKENLIST(ListHandle& list, DialogPtr, bool useSaved, SmallInt) {
    return links::ReadListForm(list, useSaved, links::kQuickenChart, {kNoCreator, kNoCreator, kNoCreator, kNoCreator});
}

bool ReadQuickenListIntoMemory(const FSSpec& file, COARec**& head) {
    std::vector<std::string> accounts;
    if (!links::ReadChartOrTell(file, links::kQuickenChart, links::kChainAccountMax, accounts)) return false;
    links::AppendAccountsToChain(head, accounts);
    return true;
}

bool QUICKENSUPPORT_LAUNCHFILTER(const CatInfo* info) { return BROVIKLINK_LAUNCHFILTER(info); }
