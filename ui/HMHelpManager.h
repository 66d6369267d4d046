// The quick-help file: help sets in its data fork, the pages of each set in
// its resource fork. This part reads a set and opens what a page links to;
// every name and address in the file is outside data and is checked first.
#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// A help set of a version-2 file (776 bytes, "HMHelpSetRec").
struct HMHelpSetRec {
    PStr<255> name;       // 0: not used by the viewer
    PStr<255> movie;      // 256: the topic's movie file (63 characters used); empty: none
    PStr<255> unused;     // 512
    SmallInt setId;       // 768
    SmallInt pageListId;  // 770: the 'HpIx' resource listing the pages
    uint32_t next;        // 772: placeholder; ignored in the file
};
// A help set of a version-1 file (264 bytes, "HMV1HelpSetRec"): no movie.
struct HMV1HelpSetRec {
    PStr<255> name;       // 0
    SmallInt setId;       // 256
    SmallInt pageListId;  // 258
    uint32_t next;        // 260
};
#pragma pack(pop)
static_assert(sizeof(HMHelpSetRec) == 776, "HMHelpSetRec is 776 bytes");
static_assert(sizeof(HMV1HelpSetRec) == 264, "HMV1HelpSetRec is 264 bytes");

// The file's format version: 'HlpV' 128 of its own resource fork, 1 without it.
LongInt HMHELPMANAGER_HMCHECKHELPFILEVERSION(const FSSpec& helpFile);

namespace hmhelp {

// One page of a set.
struct Page {
    SmallInt id = 0;
    Str255 title;      // 'Shrt'
    std::string text;  // 'Long': MacRoman bytes
    Str255 link;       // 'Link': an optional caption index and ";", then the address
    LongInt flags = 0; // 'Flag': bit 0, shown unfolded
};
// A help set as the viewer shows it.
struct HelpSet {
    bool found = false;  // a record with the set's id and its page list were there
    Str63 movie;         // the topic's movie file name; empty: none
    std::vector<Page> pages;
};
// Reads set setId of the help file (the last record of that id wins).
HelpSet LoadHelpSet(const FSSpec& helpFile, SmallInt setId);

// A page link without its caption index ("12;https://..." gives the address).
Str255 LinkAddress(const Str255& link);
// The caption index of a link: the number its digits form up to the first ";".
SmallInt LinkCaptionIndex(const Str255& link);
// Opens a page link through the platform's opener: http, https and mailto
// addresses only. The opener's status; paramErr for any other address.
LongInt OpenLink(const Str255& link);
// The movie (or manual) file a help set names inside its folder: a single
// file name of that folder that is a regular file. False for anything else.
bool HelpFileInFolder(const Str255& name, SmallInt volume, LongInt folder, FSSpec& file);

}  // namespace hmhelp
