// The posting drivers of the QuickBooks family of link targets.
#include "links/PostingDrivers.h"

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "links/BrovikLink.h"
#include "links/ForesightLink.h"
#include "links/IIFExport.h"
#include "links/IIFLiabilities.h"
#include "links/QIFExport.h"
#include "links/ZarbSupport.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "ui/Utilities.h"

namespace {

using links::PlainMoney;

constexpr SmallInt kEmployeeFolderSlot = 1;

bool IsQIFTarget(SmallInt target) { return target == 5 || target == 98; }

// The chain of a link-list file, disposed of on every way out.
class LoadedLinks {
public:
    explicit LoadedLinks(const Str255& file) : links_(links::LoadQBLinks(file)) {}
    ~LoadedLinks() { links::DisposeQBLinks(links_); }
    LoadedLinks(const LoadedLinks&) = delete;
    LoadedLinks& operator=(const LoadedLinks&) = delete;
    QBLinkHndl get() const { return links_; }

private:
    QBLinkHndl links_;
};

void ShowLinkMessage(SmallInt item) {
    InitCursor();
    Str255 text;
    GetIndString(text, kLinkMessages, item);
    utilities::StopMessage(text);
}

}  // namespace

namespace links {

Str255 PostingLinkFile(SmallInt target) {
    switch (target) {
        case 5:
        case 6:
        case 7:
        case 98: return LinkListFileName(target);
        default: return Str255("QBLinks");
    }
}

Str255 AccountNumberOnly(const Str255& account) {
    std::string number;
    for (const char c : account.bytes()) {
        if (c >= '0' && c <= '9')
            number += c;
        else if (c != '-')
            break;
    }
    return Str255::fromBytes(number);
}

}  // namespace links

bool BROVIKLINK_POSTQBPAYROLL(LongWord checkDate, LongWord postDate, const Str255& listName) {
    BROVIKLINK_SETRIGHTLINKS();
    const SmallInt target = GLOBALVARIABLES_MENULINKTO;
    const LoadedLinks chain(links::PostingLinkFile(target));
    if (target == 6 || target == 7)
        for (QBLinkHndl l = chain.get(); l; l = (**l).next)
            (**l).link.account = PStr<81>::fromBytes(links::AccountNumberOnly(Str255((**l).link.account)).bytes());
    const Str255 net = BROVIKLINK_RETURNQBNETACCT(chain.get());
    if (net.empty() && !IsQIFTarget(target)) {
        ShowLinkMessage(target == 7 ? kNoNetPayLinkZarb : kNoNetPayLinkQuickBooks);
        return false;
    }
    const bool override = checkDate != postDate;
    if (IsQIFTarget(target)) {
        QUICKENSUPPORT_EXPORTQUICKENPAYROLL(listName, checkDate, postDate, override, target == 98, net, chain.get());
        return true;
    }
    if (target == 6 || target == 7)
        return ZARBSUPPORT_EXPORTZARBPAYROLL(listName, checkDate, postDate, override, net, chain.get());
    FSSpec list{};
    list.vRefNum = kVolumeRefNum;
    list.parID = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    list.name = Str63::fromBytes(listName.bytes());
    return QUICKBOOKSLINK_EXPORTQUICKBOOKS4(list, checkDate, postDate, override, Str255(QUICKBOOKSLINK_BROVIKCASHACCT),
                                            chain.get());
}

bool BROVIKLINK_POSTQBLIABS(LongInt checkDate, LongInt, const Str255& cashAccount, const Str255& registerName,
                            bool includePosted) {
    const PlainMoney plain;
    BROVIKLINK_SETRIGHTLINKS();
    const SmallInt target = GLOBALVARIABLES_MENULINKTO;
    const LoadedLinks chain(links::LinkListFileName(target));
    if (target == 3 && BROVIKLINK_RETURNQBNETACCT(chain.get()).empty()) {
        ShowLinkMessage(kNoNetPayLinkQuickBooks);
        return false;
    }
    if (IsQIFTarget(target)) {
        QUICKENSUPPORT_EXPORTQUICKENLIABS(chain.get(), registerName, LongWord(checkDate), LongWord(checkDate),
                                          includePosted, target == 98);
        return true;
    }
    return QUICKBOOKSLINK_EXPORTQBLIABILITIES(registerName, cashAccount, LongWord(checkDate), chain.get(),
                                              includePosted);
}

void BROVIKLINK_POSTK7PAYROLLV10(LongWord checkDate, LongWord postDate, const Str255& listName, bool perCheck,
                                 bool includePosted) {
    BROVIKLINK_SETRIGHTLINKS();
    const LoadedLinks chain(Str255("Foresight Links"));
    if (BROVIKLINK_RETURNQBNETACCT(chain.get()).empty()) {
        ShowLinkMessage(kNoNetPayLinkForesight);
        return;
    }
    FSSpec list{};
    list.vRefNum = kVolumeRefNum;
    list.parID = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    list.name = Str63::fromBytes(listName.bytes());
    FORESIGHTLINK_EXPORTK7V10(list, checkDate, postDate, checkDate != postDate, perCheck, includePosted,
                              Str255(QUICKBOOKSLINK_BROVIKCASHACCT), chain.get());
}

void BROVIKLINK_POSTK7LIABILITIESV10(LongInt checkDate, LongInt postDate, const Str255&, const Str255& registerName,
                                     bool includePosted) {
    BROVIKLINK_SETRIGHTLINKS();
    const LoadedLinks chain(Str255("Foresight Links"));
    if (BROVIKLINK_RETURNQBNETACCT(chain.get()).empty()) {
        ShowLinkMessage(kNoNetPayLinkForesight);
        return;
    }
    FSSpec reg{};
    reg.vRefNum = kVolumeRefNum;
    reg.name = Str63::fromBytes(registerName.bytes());
    FORESIGHTLINK_EXPORTK7V10LIABS(reg, LongWord(checkDate), LongWord(postDate), checkDate != postDate, includePosted,
                                   Str255(QUICKBOOKSLINK_BROVIKCASHACCT), chain.get());
}
