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
    std::string message;
    if (!links::ReadChartFile(file, links::kQuickenChart, links::kChainAccountMax, accounts, message)) {
        links::ReportChartFailure(message);
        return false;
    }
    links::AppendAccountsToChain(head, accounts);
    return true;
}

bool QUICKENSUPPORT_LAUNCHFILTER(const CatInfo* info) { return BROVIKLINK_LAUNCHFILTER(info); }
