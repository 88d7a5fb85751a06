#pragma once

#include "app/docmodel/LINK.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class C_Scan;
class PictureBox;
class QAction;
class QTimer;
class QToolBar;
class Splitter;
class ViewerPane;

// What the scan-buffer window needs of the window that opens it.
struct ScanBufferHost {
    // Files the file (full path) as a new link of link.FOLDER_ID at
    // link.path; true when the link was stored.
    std::function<bool(const QString& tempFile, LINK& link)> AddScannedImage;
};

// One toolbar button of the scan-buffer window; a placeholder has no
// picture and no command.
struct ScanBufferToolbarButton {
    const char* key;
    const char* imageKey;
    const char* tooltip;
    bool placeholder;
};
const std::vector<ScanBufferToolbarButton>& ScanBufferToolbarButtons();

// Scans pages into the scan buffer, shows the buffer as thumbnails with a
// preview of the selected page, and files a chosen page as a link of the
// folder in gScanLink under a name the user picks. Pages not filed stay in
// the buffer and show again at the next opening.
class f_Scan2 : public QWidget {
    Q_OBJECT
public:
    explicit f_Scan2(ScanBufferHost host, QWidget* parent = nullptr);
    ~f_Scan2() override;

    static constexpr const char* kCaption = "Scan with images buffer";
    static constexpr const char* kSaveTitle = "Provide path and file name to save scanned image";
    static constexpr const char* kNothingSelected = "Please chose image to save";
    // The per-user setting of the thumbnails' size.
    static constexpr const char* kSizeKey = "Tallybook\\Settings";
    static constexpr const char* kSizeValue = "size";
    // The buffer files the viewer lists.
    static constexpr const char* kBufferPattern = "*.jpg;*.gif;*.bmp";
    static constexpr uint32_t kSplitterColor = 0xFFC0C0;
    // The system colour for grey text.
    static constexpr uint32_t kViewerBackColor = 0x80000011;

    void TbrMain_ButtonClick(const QString& key);
    void ScanNewImage();
    void SelectSource();
    void SaveSelectedImage();
    // The set-up finished one second after loading.
    void Timer1_Timer();

    QAction* ToolbarButton(const QString& key) const;
    bool Loaded() const { return m_loaded; }
    // In twips.
    int32_t FitLength() const { return m_fitLength; }
    const QString& SelectedPath() const { return m_selectedPath; }
    // The folder of the converted JPEG.
    QString TempFolder() const { return m_tempDir.path(); }

    QToolBar* TbrMain = nullptr;
    Splitter* VSplitter = nullptr;
    PictureBox* PicPreview = nullptr;
    ViewerPane* ctlThumbView = nullptr;
    QTimer* Timer1 = nullptr;
    C_Scan* ObjScan = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolbar();
    void setScanCommandsEnabled(bool enabled);
    void arrangeAtOpening();
    void arrange();
    void ctlThumbView_SelectionChange(bool ItemSelected);
    void VSplitter_SplitComplete();
    void ObjScan_SingleScanComplete(const QString& path);
    void DrawPreview(bool selected);
    int32_t previewInnerWidthTwips() const;

    ScanBufferHost m_host;
    int32_t m_fitLength = 0;
    bool m_loaded = false;
    // A page is being scanned: the window waits for it before it closes.
    bool m_scanning = false;
    bool m_closeRequested = false;
    QString m_selectedPath;
    QTemporaryDir m_tempDir;
};
