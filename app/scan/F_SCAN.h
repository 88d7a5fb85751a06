#pragma once

#include "PreviewScrollBars.h"
#include "clsPageFeader.h"

#include "app/docmodel/LINK.h"

#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QScrollBar;
class QToolBar;
class QToolButton;
class f_dlgSetImgFormat;

// What the scan window needs of the window that opens it.
struct ScanWindowHost {
    // Files the scanned file (full path) as a new link of link.FOLDER_ID at
    // link.path; true when the link was stored.
    std::function<bool(const QString& tempFile, LINK& link)> AddScannedImage;
    bool restrictExplorer = false;
    // The option "StopMultiScanAfterEachPage".
    bool stopMultiScanAfterEachPage = true;
    // Time of the waits between pages; null: real time.
    std::shared_ptr<PacerClock> clock;
};

// One toolbar button of the scan window.
struct ScanToolbarButton {
    const char* key;
    const char* imageKey;
    // A UI text entry, or 0 for the fixed tooltip.
    int tooltipEntry;
    const char* tooltip;
    bool enabledAtOpening;
};
const std::vector<ScanToolbarButton>& ScanToolbarButtons();

// Scans into a numbered image file of a folder, shows the page and files
// it as a link: single BMP or JPEG pages, or TIFF and PDF files page after
// page with next, pause and stop between pages. Opened by the main window
// after it set gScanLink, gScanFileName and gScanState.
class F_SCAN : public QWidget {
    Q_OBJECT
public:
    explicit F_SCAN(ScanWindowHost host, QWidget* parent = nullptr);
    ~F_SCAN() override;

    static constexpr const char* kUnsavedQuestion =
        "you start new scan without saving previously scanned image\r\n"
        "if you continue the currently loaded image will be deleted";

    void Set_O_LINK(const LINK& link);
    void SetImgGraphicFormat();
    // The chooser's call back: the box's name takes the extension (no dot).
    Q_INVOKABLE void ChangeFileExtension(const QString& NewExt);
    void ScanByCurrentFormat();
    // One page into the temporary file; its name, or "" when nothing came.
    QString ScanSinglePageImgFromFeaderOneOne(int code, bool dialog);
    void ScanMultipleImgFromFeaderOneOne(bool feeder, int code, bool dialog);
    void SaveScannedImage();
    void UpdatePreviewScrollBars();
    void ScanTbr_ButtonClick(const QString& key);
    void cmdSetFileDirectory_Click();
    void Butt_LogPath_Click();

    QAction* ToolbarButton(const QString& key) const;
    const LINK& O_LINK() const { return m_link; }
    const QString& TargetDirectory() const { return m_targetDirectory; }
    const QString& TempFileName() const { return m_tempFileName; }
    // The folder of the temporary files.
    QString TempFolder() const { return m_tempDir.path(); }
    PreviewScroll ScrollSettings() const;
    bool RunInProgress() const { return m_busy; }
    f_dlgSetImgFormat* FormatChooser() const;

    QFrame* Frame_Tool1 = nullptr;
    QToolButton* cmdSetFileDirectory = nullptr;
    QLabel* Lbl_Path = nullptr;
    QLineEdit* ScanFileName = nullptr;
    QPushButton* Butt_LogPath = nullptr;
    QToolBar* ScanTbr = nullptr;
    QFrame* Img_CONTAINER = nullptr;
    QLabel* Img_VIEW = nullptr;
    QScrollBar* VScroll = nullptr;
    QScrollBar* HScroll = nullptr;
    clsPageFeader* objPageFeader = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void BuildScanToolbar();
    void arrangeAtOpening();
    void arrange();
    void setButtons(std::initializer_list<const char*> keys, bool enabled);
    void setPreview(const QPixmap& picture);
    void movePreview();
    QString tempPath() const;
    // Marks a scan as running: the commands that would disturb it rest.
    void beginRun();
    void endRun();
    int askUnsaved();
    void closeSource();

    ScanWindowHost m_host;
    LINK m_link;
    QString m_targetDirectory;
    // The name the program proposed last; one the user typed is theirs.
    QString m_proposed;
    QString m_tempFileName;
    QString m_targetPath;
    double m_vScale = 1;
    double m_hScale = 1;
    // The temporary file holds a finished scan that saving may file.
    bool m_scanReady = false;
    bool m_busy = false;
    bool m_closeRequested = false;
    // A page is being read; Stop cancels it and ends the run.
    bool m_pageBeingRead = false;
    bool m_stopRequested = false;
    QTemporaryDir m_tempDir;
    QPointer<f_dlgSetImgFormat> m_chooser;
};
