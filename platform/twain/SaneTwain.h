#pragma once

#include "PageFiles.h"
#include "SaneApi.h"
#include "ScanOption.h"
#include "TwainLibrary.h"

#include <QString>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace twain {

// The library over SANE. A source is a SANE device; the library is loaded
// with dlopen at the first call (a missing library raises from every call),
// SANE is initialised at the first use of a source, and sources are listed
// and pages read on a worker thread while the caller's thread keeps its
// event loop running.
class SaneTwain : public TwainLibrary {
public:
    static constexpr const char* kDefaultLibrary = "libsane.so.1";
    // The setting that keeps the chosen device (SANE keeps no default source).
    static constexpr const char* kSourceSetting = "ScanSource";

    explicit SaneTwain(QString libraryName = QString::fromLatin1(kDefaultLibrary));
    ~SaneTwain() override;

    // How long listing the devices may take before the list counts as empty.
    void setListLimit(std::chrono::milliseconds limit) { m_listLimit = limit; }

    bool IsAvailable() override;
    QString LastErrorText() override;
    void SetAppTitle(const QString& title) override;
    int SelectImageSource(QWidget* owner) override;
    int OpenDefaultSource() override;
    void SetSaveFormat(int format) override;
    int GetSaveFormat() override;
    void SetHideUI(int flag) override;
    void SetMultiTransfer(int flag) override;
    int SelectFeeder(int flag) override;
    int EnableSource(QWidget* owner) override;
    void SetMultipageFormat(int kind) override;
    int AcquireToFilename(QWidget* owner, const QString& path) override;
    PageHandle Acquire(QWidget* owner) override;
    int BeginMultipageFile(const QString& path) override;
    int DibWritePage(const Page* page) override;
    int EndMultipageFile() override;
    int State() override;
    int DisableSource() override;
    int CloseSource() override;
    int CloseSourceManager(QWidget* owner) override;
    QPixmap ToPicture(const Page* page) override;
    PageHandle LoadNativeFromFilename(const QString& path) override;
    int WriteToJpeg(const Page* page, const QString& path) override;
    void FreeNative(PageHandle& page) override;
    void LogFile(int flag) override;
    void SetFileAppendFlag(int flag) override;
    void SetJpegQuality(int quality) override;
    void SetAutoScan(int flag) override;
    int AcquireMultipageFile(QWidget* owner, const QString& path) override;
    void ReportLastError(const QString& text) override;
    PageHandle LoadPage(const QString& path, int index) override;

    // The well-known settings of the open device, as the source dialog shows them.
    std::vector<ScanOption> sourceOptions();
    // Sets one option of the open device; false when the device refuses it.
    bool setOption(const QString& name, const QVariant& value);

private:
    struct Device {
        QString name;
        QString description;
    };
    void bind();
    bool ensureManager();
    void joinLister();
    std::vector<Device> listDevices();
    int optionIndex(const QString& name);
    QVariant optionValue(int index);
    bool applyFeeder();
    bool runSourceDialog(QWidget* owner);
    PageHandle acquireEnabled(QWidget* owner);
    void endTransfer();
    // True (and the close remembered) while a page is being read.
    bool deferClose(int level);
    PageHandle fail(const QString& text);
    QString storedSource() const;
    void storeSource(const QString& name) const;

    QString m_libraryName;
    SaneApi m_api;
    bool m_initialised = false;
    SANE_Handle m_device = nullptr;
    QString m_deviceName;
    int m_state = 1;
    bool m_hideUI = false;
    bool m_multiTransfer = false;
    bool m_feeder = false;
    bool m_uiShown = false;
    bool m_scanning = false;
    bool m_busy = false;
    // A close asked for while a page was being read, done once it is read:
    // 1 disable, 2 close the source, 3 close the source manager.
    int m_closeAfterRead = 0;
    bool m_autoScan = false;
    bool m_logFailures = false;
    QString m_title;
    PageFiles m_files;
    std::chrono::milliseconds m_listLimit{20000};
    std::thread m_lister;
};

} // namespace twain
