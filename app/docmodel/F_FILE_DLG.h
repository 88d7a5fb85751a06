#pragma once

#include "C_FileList.h"
#include "platform/ui/ImageList.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QTree;
class ListItem;
class ListViewCtl;
class QPushButton;
class QStatusBar;

// The chosen paths at indexes 1 to n after an acceptance; a single empty
// slot (index 0) when nothing was chosen.
extern std::vector<QString> gSelectedFiles;
void ResetSelectedFiles();

// "Select Target Files": picks files and folders to add as links. The owner
// shows it, waits while STATUS is 0, then reads gSelectedFiles (STATUS 1) or
// drops the choice (STATUS 2) and unloads it.
class F_FILE_DLG : public QDialog {
    Q_OBJECT
public:
    explicit F_FILE_DLG(QWidget* owner = nullptr);
    ~F_FILE_DLG() override;

    int16_t STATUS = 0;
    QString Selection;
    // The owner's record of the file last clicked; the dialog's own text
    // until the owner points it at its own.
    QString* LinkHandAddedName;

    QTree* DirTree;
    ListViewCtl* FileList;
    ImageList FileTypeIconList;
    QPushButton* Butt_OK;
    QPushButton* Butt_CANCEL;
    QStatusBar* StatusBar1;

    bool CollectSelectedFiles(std::vector<QString>& files) const;

    // Handlers.
    void Form_Activate();
    void DirTree_SelectionChanged();
    void FileList_ItemClick(ListItem* item);
    void FileList_MouseDown(int16_t Button, int16_t Shift, float x, float y);
    void FileList_DblClick();
    // Enter on a folder opens it; on files it confirms the dialog.
    void FileList_KeyDown(int16_t* KeyCode, int16_t Shift);
    void Butt_OK_Click();
    void Butt_CANCEL_Click();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QString folderPath() const;
    QString itemPath(const ListItem* item) const;

    C_FileList m_fileList;
    QString m_ownName;
    float m_downX = 0;
    float m_downY = 0;
};
