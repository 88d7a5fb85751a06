#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <vector>

// What a control of the options dialog is.
enum class OptionKind {
    Frame,        // a titled frame holding the controls that name it
    Label,        // a caption of its own
    CheckBox,     // a check box with its caption
    TextBox,      // a text box, its caption (if any) in front of it
    PasswordBox,  // a text box whose characters are never shown
    EditCombo,    // an editable combo box of fixed entries
    ListCombo,    // a keyed combo control
    SeparatorBox, // a one-character box; the three stand in one row
    FolderLabel,  // the chosen folder's path; its tag holds the folder id
    Explanation,  // a fixed text, set by the loading
    BrowseButton, // a "..." button beside the box before it
};

// How a stored setting is shown in its control.
enum class ShownAs {
    Nothing,
    Checked,       // checked when the getter gives true
    CheckedActive, // checked only for the text "ACTIVE"
    Text,          // the getter's text
    ListItem,      // the list item whose text equals the stored text
    FolderPath,    // the folder id into the tag, its path into the caption
};

// Which user action marks the control as changed.
enum class MarkOn {
    Nothing,
    Click,      // a click (check boxes)
    TextChange, // any change of the text
    Leave,      // the focus leaving the control, changed or not
    Selection,  // the selected entry's key changing
    NodeClick,  // a folder chosen in the chooser (the tag is the mark)
};

// One control of the dialog: where it stands, its captions, the setting it
// shows and how.
struct OptionControl {
    const char* name;
    int page;
    // The frame it stands in; null: the page itself.
    const char* frame;
    OptionKind kind;
    const char* english;
    // Null: the English text in both twins.
    const char* hebrew;
    // The value name under the application key; null for none.
    const char* setting;
    ShownAs shownAs;
    // The foundation's getter, with the setting's own reading rule.
    Variant (*read)();
    MarkOn markOn;
    // Position in the loading (1 first); 0: not filled by the walk.
    int loadOrder;
};

// The tab captions, English and Hebrew, by page.
struct OptionPage {
    const char* english;
    const char* hebrew;
};
const std::vector<OptionPage>& OptionPages();

// Every control, page by page in the order they stand.
const std::vector<OptionControl>& OptionControls();
// The row of a control; null for an unknown name.
const OptionControl* FindOptionControl(const QString& name);
// The rows filled by the loading, in loading order.
std::vector<const OptionControl*> OptionControlsInLoadOrder();
// The caption of a row for a twin.
QString OptionCaption(const OptionControl& row, bool rightToLeft);

// True for the autostart entry: the stored start command is present and the
// desktop's autostart entry exists.
bool AutostartIsOn();

// The folder tree page's explanation of the slash ordering.
QString SlashOrderExplanation();
