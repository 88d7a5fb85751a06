/*
 * Lets the user name an old and a new folder, typed or browsed for, and passes both to the link
 * list's UpdateOnChangePath. The constructor creates and wires the controls, then has Form_Load
 * set the captions and place everything for the current reading direction. OK unloads the dialog
 * once the update has gone through, and an error keeps it open. CANCEL, reject() and the close box
 * unload it without touching the links.
 */
#include "F_RELOCATION.h"

#include "cLinkList.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SessionScope.h"
#include "app/widgets/CaptionFit.h"
#include "platform/core/AppError.h"
#include "platform/ui/BidiText.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// A QPointer turns null when the dialog is destroyed, so no stale pointer is left here for Load to
// find.
QPointer<F_RELOCATION> gLoaded;

// Left edges, in twips, by reading direction.
struct Places {
    // One set of edges serves both rows; only the top differs, taken from kRowTops.
    int labels;
    Qt::Alignment labelAlignment;
    int boxes;
    int browseButtons;
};
// Across the 7005 twips of the window the label runs from 120 to 1335, the box from 1500 to 6675
// and the browse button from 6700 to 6955.
const Places kLeftToRight{120, ui::SideAlignment(false), 1500, 6700};
// The same row mirrored: browse button from 120 to 375, box from 420 to 5595, label from 5700 to
// 6915.
const Places kRightToLeft{5700, ui::SideAlignment(true), 420, 120};
// OK and CANCEL are not mirrored; they end at 5870 + 1095 = 6965 in both directions.
constexpr int kButtonsLeft = 5870;
constexpr int kRowTops[] = {120, 480};

// Fills `box` with the folder the user chooses in the shared folder browse.
void browseInto(QLineEdit* box, const QString& caption, const QString& prompt) {
    QBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    browse.setCaption(caption);
    browse.setPrompt(prompt);
    // The browse opens at whatever the box holds, typed or chosen earlier. A cancelled browse
    // leaves that text alone.
    browse.setInitialFolder(box->text());
    browse.setStartUpPosition(QBrowse::CenterScreen);
    if (browse.Browse())
        box->setText(browse.SelectedItem()->Name());
}

} // namespace

F_RELOCATION* F_RELOCATION::Load(QWidget* owner, cLinkList* linkList) {
    return LoadForm(gLoaded, owner, linkList);
}

// The captions given to OK and CANCEL here are final, as Form_Load replaces only the window title
// and the two labels.
F_RELOCATION::F_RELOCATION(QWidget* owner, cLinkList* linkList)
    : QDialog(owner), Lbl_PathOld(new QLabel(this)), PathOld(new QLineEdit(this)),
      Butt_SetPathOld(new QPushButton(QStringLiteral("..."), this)), Lbl_PathNew(new QLabel(this)),
      PathNew(new QLineEdit(this)), Butt_SetPathNew(new QPushButton(QStringLiteral("..."), this)),
      Butt_OK(new QPushButton(QStringLiteral("OK"), this)),
      Butt_CANCEL(new QPushButton(QStringLiteral("CANCEL"), this)), m_linkList(linkList) {
    setObjectName(QStringLiteral("F_RELOCATION"));
    // Each redirect asks the rights of the user of the moment.
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    setModal(false);
    setFixedSize(ui::PixelsFromTwips(7005), ui::PixelsFromTwips(2085));
    const struct {
        QWidget* control;
        const char* name;
    } names[] = {{Lbl_PathOld, "Lbl_PathOld"},
                 {PathOld, "PathOld"},
                 {Butt_SetPathOld, "Butt_SetPathOld"},
                 {Lbl_PathNew, "Lbl_PathNew"},
                 {PathNew, "PathNew"},
                 {Butt_SetPathNew, "Butt_SetPathNew"},
                 {Butt_OK, "Butt_OK"},
                 {Butt_CANCEL, "Butt_CANCEL"}};
    for (const auto& n : names)
        n.control->setObjectName(QString::fromLatin1(n.name));

    QFont buttons(QStringLiteral("Arial"));
    buttons.setPointSizeF(9.75);
    Butt_OK->setFont(buttons);
    Butt_CANCEL->setFont(buttons);
    QFont labels(QStringLiteral("Tahoma"));
    labels.setPointSizeF(9);
    Lbl_PathOld->setFont(labels);
    Lbl_PathNew->setFont(labels);

    connect(Butt_SetPathOld, &QPushButton::clicked, this, &F_RELOCATION::Butt_SetPathOld_Click);
    connect(Butt_SetPathNew, &QPushButton::clicked, this, &F_RELOCATION::Butt_SetPathNew_Click);
    connect(Butt_OK, &QPushButton::clicked, this, &F_RELOCATION::Butt_OK_Click);
    connect(Butt_CANCEL, &QPushButton::clicked, this, &F_RELOCATION::Butt_CANCEL_Click);
    // Must stay last: Form_Load works on the finished controls, and the labels need their fonts
    // before their captions are fitted.
    Form_Load();
}

void F_RELOCATION::Form_Load() {
    setWindowTitle(LangText(119));
    Lbl_PathOld->setText(LangText(120));
    Lbl_PathNew->setText(LangText(121));
    // Only the value 1 means right to left; any other value gives the left-to-right layout.
    const bool rightToLeft = gUiDirection == 1;
    const Places& place = rightToLeft ? kRightToLeft : kLeftToRight;
    if (rightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    const struct {
        QLabel* label;
        QLineEdit* box;
        QPushButton* browse;
    } rows[] = {{Lbl_PathOld, PathOld, Butt_SetPathOld}, {Lbl_PathNew, PathNew, Butt_SetPathNew}};
    for (int i = 0; i < 2; ++i) {
        rows[i].label->setGeometry(ui::RectFromTwips(place.labels, kRowTops[i], 1215, 285));
        rows[i].label->setAlignment(place.labelAlignment | Qt::AlignVCenter);
        rows[i].box->setGeometry(ui::RectFromTwips(place.boxes, kRowTops[i], 5175, 285));
        rows[i].browse->setGeometry(ui::RectFromTwips(place.browseButtons, kRowTops[i], 255, 285));
        // The design's width is the English text's; another takes from its box.
        FitCaption(rows[i].label, rows[i].box);
    }
    Butt_OK->setGeometry(ui::RectFromTwips(kButtonsLeft, 960, 1095, 495));
    Butt_CANCEL->setGeometry(ui::RectFromTwips(kButtonsLeft, 1560, 1095, 495));
}

void F_RELOCATION::Butt_SetPathOld_Click() {
    browseInto(PathOld, QStringLiteral("chose the location to change"),
               QStringLiteral("all links that targeted on this location\r\n"
                              "will be changed to point on new location"));
}

void F_RELOCATION::Butt_SetPathNew_Click() {
    browseInto(PathNew, QStringLiteral("chose the location to set"),
               QStringLiteral("all links that was targeted on old location\r\n"
                              "will be changed to point on this location"));
}

void F_RELOCATION::Butt_OK_Click() {
    // The boxes keep their texts; the list gets copies.
    Variant from(PathOld->text());
    Variant to(PathNew->text());
    try {
        // Without a link list there is nothing to update, and OK simply unloads the dialog.
        if (m_linkList)
            m_linkList->UpdateOnChangePath(from, to);
    } catch (const AppError& e) {
        // Nothing was changed; the user may try again or cancel.
        MsgBoxError(e, QString(), vbExclamation);
        // Returning here skips the unload, so both paths stay in their boxes for another try.
        return;
    }
    UnloadForm(this);
}

void F_RELOCATION::Butt_CANCEL_Click() {
    UnloadForm(this);
}

// Escape arrives here. The base version would only hide the dialog and leave it loaded.
void F_RELOCATION::reject() {
    UnloadForm(this);
}

// The base handler is not called, because it would go through reject() and so unload the dialog
// from there as well.
void F_RELOCATION::closeEvent(QCloseEvent* e) {
    e->accept();
    UnloadForm(this);
}
