// The e-file dialogs' shared loop: a modal dialog whose text fields lie over
// a run of its items (the items themselves hidden), with frames drawn over
// hidden items, run in its own event loop. Return and Enter are item 1,
// Escape and Command-W item 2; Tab moves between the fields; a click in a
// field gives it the focus; other clicks go to the Dialog Manager.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "ui/BassTextSupport.h"

namespace yearend::efile {

class FieldDialog {
public:
    // Loads the dialog (hidden), sets every item to size 10, builds the
    // fields over items firstField..lastField (none when firstField is 0) and
    // hides the frame items. False when the dialog cannot be loaded.
    bool open(SmallInt dialogID, DialogItemIndex firstField, DialogItemIndex lastField,
              std::initializer_list<DialogItemIndex> frames);
    // One more field over an item, placed after field `after` (after the
    // others when 0), so that Tab reaches it there; its number in the list.
    // The fields after it move up by one.
    int addField(DialogItemIndex item, int after = 0);
    // Field n (from 1): its MacRoman text and the characters it takes.
    void setField(int n, std::string_view macRoman, std::size_t maxLength);
    std::string field(int n, std::size_t maxLength) const;
    // Check boxes and radio buttons.
    void setValue(DialogItemIndex item, bool on);
    bool value(DialogItemIndex item) const;
    // Shows the dialog in front with the first field's text selected.
    void show();
    // Takes one event; the item hit or 0.
    DialogItemIndex next();
    void close();
    DialogPtr dialog() const { return dialog_; }

private:
    void redraw();
    // The edit keys and the Edit menu on the field with the caret (pasting
    // types the clipboard through its check); true when the event was one.
    bool editCommand(EventRecord& event);
    DialogPtr dialog_ = nullptr;
    BassTextHndl list_ = nullptr;
    BassTextHndl current_ = nullptr;
    std::vector<Rect> frames_;
};

}  // namespace yearend::efile
