#pragma once

#include "app/docmodel/LINK.h"

#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TreeCtl;
class cFoldTree;
class f_dlgSetImgFormat;

// What the quick-scan dialog needs of the window that opens it.
struct FastScanHost {
    // Files the scanned file as a new link of link.FOLDER_ID at link.path
    // (the full target path); true when the link was stored.
    std::function<bool(const QString& tempFile, LINK& link)> AddScannedImage;
    // The folder tree the chooser copies.
    std::function<TreeCtl*()> MainFolderTree;
    // The option "StopMultiScanAfterEachPage", shown in the check box.
    bool stopMultiScanAfterEachPage = true;
};

// "Save Scanned Image File": scans one page through the scanner's own
// dialog, or one page from the feeder into a TIFF file, straight into a
// named file of a folder's scan directory and files it as a link. Reads
// the target from gScanLink when it opens and again at each run; one
// dialog at a time.
class F_DlgFastScan : public QWidget {
    Q_OBJECT
public:
    explicit F_DlgFastScan(FastScanHost host, QWidget* parent = nullptr);
    ~F_DlgFastScan() override;

    // The dialog on screen, if any.
    static F_DlgFastScan* Shown();

    static constexpr const char* kRunningCloseMessage =
        "Multipage scan in progress, please use popup scan toolbar";
    static constexpr const char* kSourceFailedMessage =
        "call for scanner source failured\r\n"
        "the twain source is not valid or crashed please chose valid twain source";

    // False while a run is in progress.
    bool isFormEnabled = false;

    // The format chooser's call back: a fresh numbered name with the
    // extension (no dot).
    Q_INVOKABLE void ChangeFileExtension(const QString& NewExt);
    void SetImgGraphicFormat();
    // The single-image run.
    void ScanSingleImage();
    // The feeder run into a TIFF file; true when a link was filed.
    bool ScanMultipleImgFromFeaderOneOne();
    // Whether the feeder run takes another page: never.
    bool GetCommandNextScan() const { return false; }
    void tvFoldChose_DefineTree();
    void tvFoldChose_LoadTree();

    void cmdShowTree_Click();
    void DropFolderChooser();
    void LiftFolderChooser();
    void tvFoldChose_NodeClick(const QString& nodeKey);
    void Btn_SetScanStoragePath_Click();
    void DirectoryScanStorage_Validate();

    // The folder label's tag: the chosen folder id as text.
    const QString& FolderTag() const { return m_folderTag; }
    const QString& LastAcceptedDirectory() const { return m_lastDirectory; }
    // The folder of the feeder run's temporary file.
    QString TempFolder() const { return m_tempDir.path(); }
    f_dlgSetImgFormat* FormatChooser() const;
    cFoldTree& FoldTree() const { return *m_foldTree; }

    QLabel* Lbl_FOLDER_NAME = nullptr;
    QPushButton* cmdShowTree = nullptr;
    TreeCtl* tvFoldChose = nullptr;
    QLabel* Lbl_DocName = nullptr;
    QLineEdit* txtDocumentName = nullptr;
    QLabel* Lbl_Directory = nullptr;
    QLineEdit* DirectoryScanStorage = nullptr;
    QPushButton* Btn_SetScanStoragePath = nullptr;
    QLabel* Lbl_FileName = nullptr;
    QLineEdit* FileName = nullptr;
    QToolButton* btn_ChangeImageFormat = nullptr;
    QToolButton* btn_FastScan = nullptr;
    QToolButton* btn_FastScanMulty = nullptr;
    QCheckBox* chkAutoPause = nullptr;
    QToolButton* Butt_CANCEL = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createScanButtons();
    void createFolderChooser();
    void Form_Load();
    void DisableScanCommands();
    void EnableScanCommands();
    void setScanCommands(bool enabled);
    void setFolderTag(const QString& tag);
    // The feeder's pages into the multipage file (one, as the run never asks
    // for another): the library's result code, or none after a message when
    // the source would not open.
    std::optional<int> scanFeederPages(const QString& path);
    // Files the scanned file under gScanLink's folder at the path; deletes
    // it and closes the dialog when the link was stored.
    bool fileScan(const QString& scannedFile, const QString& targetPath);

    FastScanHost m_host;
    std::unique_ptr<cFoldTree> m_foldTree;
    QString m_folderTag;
    QString m_lastDirectory;
    QTemporaryDir m_tempDir;
    QPointer<f_dlgSetImgFormat> m_chooser;
};
