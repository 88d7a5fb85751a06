#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class cLinkList;

// "Global Links Retargeting": the user names an old and a new folder, and
// every link under the old one is moved to the new one through the owner's
// link list. Modeless; OK, CANCEL and the close box unload it.
class F_RELOCATION : public QDialog {
    Q_OBJECT
public:
    // The loaded dialog, or a new one working on linkList (not owned; it
    // must outlive the dialog, as the owner's own list does).
    static F_RELOCATION* Load(QWidget* owner, cLinkList* linkList);
    F_RELOCATION(QWidget* owner, cLinkList* linkList);

    QLabel* Lbl_PathOld;
    QLineEdit* PathOld;
    QPushButton* Butt_SetPathOld;
    QLabel* Lbl_PathNew;
    QLineEdit* PathNew;
    QPushButton* Butt_SetPathNew;
    QPushButton* Butt_OK;
    QPushButton* Butt_CANCEL;

    // Handlers.
    void Form_Load();
    void Butt_SetPathOld_Click();
    void Butt_SetPathNew_Click();
    void Butt_OK_Click();
    void Butt_CANCEL_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    cLinkList* m_linkList;
};
