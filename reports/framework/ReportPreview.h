// The report preview window: the pages of the chain at
// GLOBALVARIABLES_FIRSTPREVIEW shown one at a time with scroll bars, a
// "Preview" menu of its own (next and previous page, the page index, printing
// a page or all pages, "Next Employee..." when offered, "Exit Viewing"), and
// the page index of thumbnails. HandlePreview (ReportUtils.h) opens it; the
// preview only reads the chain, its owner releases it afterwards.
//
// Only one preview is open at a time: the module state below is global and
// valid while it is open.
#pragma once

#include "platform/Controls.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"

constexpr SmallInt kPreviewMenuID = 666;
constexpr SmallInt kPageIndexMenuID = 667;
// Items of the "Preview" menu ("Exit Viewing" is item 9 when "Next Employee..."
// is not offered).
enum : SmallInt {
    kPreviewNextPage = 1,
    kPreviewPreviousPage = 2,
    kPreviewIndex = 4,
    kPreviewPrintPage = 6,
    kPreviewPrintAll = 7,
    kPreviewNextEmployee = 9,
    kPreviewExitWithEmployee = 10,
};
// A report run from the Reports tab (a named preview) can be kept in the
// report queue: "Add to Queue" follows "Exit Viewing" after a separator, so
// it is item 11, or 12 with "Next Employee..." offered. A report shown from
// the queue itself is not offered it.
constexpr SmallInt kPreviewAddToQueue = 11;
constexpr SmallInt kPreviewAddToQueueWithEmployee = 12;
// The smallest size of the preview window (width, height).
constexpr SmallInt kPreviewMinWidth = 400;
constexpr SmallInt kPreviewMinHeight = 200;

extern WindowPtr REPORTUTILS_PREVWINDOW;
// Horizontal scroll bar: how far the page is moved left, in points.
extern ControlHandle REPORTUTILS_PREHSCROLL;
// Vertical scroll bar: how far the page is moved up, in points.
extern ControlHandle REPORTUTILS_PREVSCROLL;
// The picture of the page shown.
extern PicHandle REPORTUTILS_CURRENTPREPICT;

// The page index window: 2 by 2 thumbnails with a scroll bar moving one row
// of two at a time and a "Select" menu of every page. On return page is the
// page picked, unchanged when none was picked (or the slot was empty).
void REPORTUTILS_SHOWTHEINDEX(PreviewHndl& page);
// Scroll action of the preview's scroll bars: page areas move 300 points,
// arrows 30, within the bar's range; the page is drawn at its new place.
void REPORTUTILS_PRESCROLL(ControlHandle control, ControlPartCode part);
// Scroll action of the index window's scroll bar: page areas move 2 rows,
// arrows 1; nothing is drawn (the index redraws).
void REPORTUTILS_PRESCROLL2(ControlHandle control, ControlPartCode part);
