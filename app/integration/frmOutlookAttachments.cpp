/*
 * Builds a window that lists the attachments of one mail item, one report row each. The
 * constructor sets the window up, creates the list and then calls Form_Load, which reads the mail
 * through the shared pointer and fills the rows once. changeEvent works apart from that and makes
 * the window topmost when it becomes active.
 */
#include "frmOutlookAttachments.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/widgets/ListViewCtl.h"

#include "platform/core/AppError.h"
#include "platform/core/FileNames.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

constexpr int kFormWidth = 7785;
constexpr int kFormHeight = 3555;
constexpr int kColumnWidth = 4500;

} // namespace

frmOutlookAttachments::frmOutlookAttachments(std::shared_ptr<office::IMailItem> mail,
                                             QWidget* parent)
    : QWidget(parent, Qt::Window), m_mail(std::move(mail)) {
    setObjectName(QStringLiteral("frmOutlookAttachments"));
    // Closing deletes the window, so it has to live on the heap, and a plain pointer to it is dead
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Microsoft Outlook mail item attachements"));
    resize(ui::PixelsFromTwips(kFormWidth), ui::PixelsFromTwips(kFormHeight));
    CenterOnScreen(this);
    lvAttachementsList = new ListViewCtl(this);
    lvAttachementsList->setObjectName(QStringLiteral("lvAttachementsList"));
    lvAttachementsList->setGeometry(ui::RectFromTwips(90, 120, 7560, 2655));
    // Comes last because it works on the list created just above.
    Form_Load();
}

void frmOutlookAttachments::Form_Load() {
    ListViewCtl& list = *lvAttachementsList;
    list.setView(ListViewCtl::lvwReport);
    list.setLabelEdit(1); // manual
    list.setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    list.setFullRowSelect(true);
    list.setMultiSelect(true);
    list.ColumnHeaders().Add(Variant(), QString(), QStringLiteral("Attachment name"), kColumnWidth,
                             ColumnHeader::lvwColumnLeft);
    // Without a mail the window still opens, with its column header and no rows.
    if (!m_mail)
        return;
    try {
        // The subject is the sender's text: shown as what it is.
        const QString subject = filenames::DropFormatCharacters(m_mail->Text());
        const int count = m_mail->AttachmentCount();
        // Attachment numbers start at 1: a count of 2 asks for 1 and 2.
        for (int i = 1; i <= count; ++i) {
            list.ListItems().Add(Variant(), Variant(),
                                 subject + QStringLiteral("~~") + m_mail->AttachmentFileName(i),
                                 Variant(), Variant(QStringLiteral("attachment")));
            QCoreApplication::processEvents();
        }
    } catch (const AppError& e) {
        // A failure part way leaves the rows already added in the list.
        MsgBox(e.Description(), vbOKOnly);
    }
}

void frmOutlookAttachments::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes on losing activation as well; the second test keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetWindowTopmost(this, true);
}
