#pragma once

#include "PageFiles.h"
#include "SaneApi.h"
#include "ScanOption.h"
#include "TwainLibrary.h"

#include <QString>

class QTimer;

#include <chrono>
#include <memory>
#include <vector>

namespace twain {

// The library over SANE. A source is a SANE device; the library is loaded
// with dlopen at the first call (a missing library raises from every call),
// SANE is initialised at the first use of a source, and sources are listed
// and pages read on a worker thread while the caller's thread keeps its
// event loop running. While a worker is inside SANE nothing else calls
// SANE, except the cancel that a close sends to a page being read.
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
    PageHandle TakeUnwrittenPage() override;
    int WriteToFilename(const Page* page, const QString& path) override;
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
    template <typename T> class PumpedJob;
    class ReadCancel;

    void bind();
    bool ensureManager();
    // True while a listing that outran its time is still inside SANE; once it
    // is back, does the close asked for meanwhile.
    bool lateListingRunning();
    bool workerInSane() const;
    // True (with the reason as the last error) while a scan or a listing is
    // under way.
    bool refuseWhileBusy();
    // False (with the reason as the last error) when SANE could not be asked.
    bool listDevices(std::vector<Device>* devices);
    int optionIndex(const QString& name);
    QVariant optionValue(int index);
    // Puts the open device on its feeder, remembering the source it had.
    bool selectFeederSource();
    void restoreSource();
    bool runSourceDialog(QWidget* owner);
    PageHandle acquireEnabled(QWidget* owner);
    void endTransfer();
    // True (and the close remembered) while a scan or a listing is under
    // way; a page being read is cancelled.
    bool deferClose(int level);
    // Does a close remembered meanwhile; true when there was one. Ends the
    // acquisition under way.
    bool closeAsked(QWidget* owner);
    void closeAskedWhileListing();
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
    // An acquisition is under way: from opening the source to the page.
    bool m_acquiring = false;
    // Its source's dialog or its read is under way.
    bool m_busy = false;
    // A worker thread is inside SANE: reading a page (with the way to cancel
    // it), or listing the scanners.
    std::shared_ptr<ReadCancel> m_reading;
    bool m_listing = false;
    // The last listing ran out of its time (set by it, cleared by a scan).
    bool m_listingLate = false;
    // A close asked for during a scan or a listing, done once it is over:
    // 1 disable, 2 close the source, 3 close the source manager.
    int m_closeAfterRead = 0;
    // The source a feeder run replaced, put back when the run ends.
    QString m_sourceBeforeFeeder;
    bool m_autoScan = false;
    bool m_logFailures = false;
    QString m_title;
    PageFiles m_files;
    PageHandle m_unwritten;
    std::chrono::milliseconds m_listLimit{20000};
    // A listing that outran its time, until it comes back.
    std::unique_ptr<PumpedJob<std::vector<Device>>> m_lateLister;
    // Looks for the late listing's return.
    std::unique_ptr<QTimer> m_lateWatch;
};

} // namespace twain
