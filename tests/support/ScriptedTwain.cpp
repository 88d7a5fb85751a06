/*
 * Imitates the scanning library without a device. Calls are noted in calls, except LastErrorText,
 * and then answered from the scripted results or passed to m_files, which does the work on files
 * and holds the last error. Acquire and AcquireToFilename both draw from pages through nextPage.
 * Opening, enabling, transferring and closing also move state, so later calls depend on the order
 * in which the caller drives the library.
 */
#include "ScriptedTwain.h"

#include "platform/twain/TwainCodes.h"

#include <cstring>

using twain::PageHandle;

PageHandle ScriptedTwain::makePage(const PageSpec& spec) {
    QImage::Format format = spec.depth == 1    ? QImage::Format_Mono
                            : spec.depth == 24 ? QImage::Format_RGB888
                                               : QImage::Format_Grayscale8;
    QImage image(spec.width, spec.height, format);
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < spec.height; ++y) {
        // A gradient row has its own number as gray value, starting again at 0 after 255. At depth
        // 1 values below 128 turn black, so of 160 rows the first 128 are black and the last 32
        // white.
        int value = spec.content == PageSpec::Content::White   ? 255
                    : spec.content == PageSpec::Content::Black ? 0
                                                               : y % 256;
        if (format == QImage::Format_Mono)
            value = value < 128 ? 0xff : 0x00; // set bits are black
        // One byte fills the whole row; in RGB888 the three channels are thus equal, which gives
        // gray.
        std::memset(image.scanLine(y), value, size_t(image.bytesPerLine()));
    }
    return std::make_unique<twain::Page>(std::move(image), spec.dpi);
}

void ScriptedTwain::feed(const PageSpec& spec, int count) {
    for (int i = 0; i < count; ++i)
        pages.push_back(spec);
}

bool ScriptedTwain::IsAvailable() {
    record(QStringLiteral("IsAvailable"));
    return available;
}
QString ScriptedTwain::LastErrorText() {
    return m_files.lastError();
}
void ScriptedTwain::SetAppTitle(const QString& title) {
    record(QStringLiteral("TWAIN_SetAppTitle ") + title);
}
int ScriptedTwain::SelectImageSource(QWidget*) {
    record(QStringLiteral("TWAIN_SelectImageSource"));
    return 1;
}
int ScriptedTwain::OpenDefaultSource() {
    record(QStringLiteral("TWAIN_OpenDefaultSource"));
    // Only 1 counts as opened; another result leaves state as it was and sets the error text.
    if (openResult == 1)
        state = twain::kStateSourceOpen;
    else
        m_files.setLastError(QStringLiteral("The scanner cannot be opened"));
    return openResult;
}
void ScriptedTwain::SetSaveFormat(int format) {
    record(QStringLiteral("TWAIN_SetSaveFormat %1").arg(format));
    m_files.SetSaveFormat(format);
}
int ScriptedTwain::GetSaveFormat() {
    record(QStringLiteral("TWAIN_GetSaveFormat"));
    return m_files.GetSaveFormat();
}
void ScriptedTwain::SetHideUI(int flag) {
    record(QStringLiteral("TWAIN_SetHideUI %1").arg(flag));
}
void ScriptedTwain::SetMultiTransfer(int flag) {
    record(QStringLiteral("TWAIN_SetMultiTransfer %1").arg(flag));
    m_multiTransfer = flag != 0;
}
int ScriptedTwain::SelectFeeder(int flag) {
    record(QStringLiteral("TWAIN_SelectFeeder %1").arg(flag));
    return 1;
}
int ScriptedTwain::EnableSource(QWidget*) {
    record(QStringLiteral("TWAIN_EnableSource"));
    if (enableResult == 1 && state >= twain::kStateSourceOpen)
        state = twain::kStateEnabled;
    // enableResult is returned only in an enabled state. Without an open source, or when
    // enableResult is not 1 and the source was not enabled before, the answer is 0.
    return state >= twain::kStateEnabled ? enableResult : 0;
}
void ScriptedTwain::SetMultipageFormat(int kind) {
    record(QStringLiteral("TWAIN_SetMultipageFormat %1").arg(kind));
    m_files.SetMultipageFormat(kind);
}
PageHandle ScriptedTwain::nextPage() {
    if (pages.empty()) {
        m_files.setLastError(QStringLiteral("No more documents in the feeder"));
        // Taking the minimum lowers the state to source open but does not raise one that is
        // already lower.
        state = std::min(state, int(twain::kStateSourceOpen));
        return nullptr;
    }
    // Copied, because pop_front destroys the entry. A cancelled entry is used up too, so the next
    // acquisition goes on with the page behind it.
    const PageSpec spec = pages.front();
    pages.pop_front();
    if (spec.cancelled) {
        m_files.setLastError(QStringLiteral("Scanning was cancelled"));
        state = std::min(state, int(twain::kStateSourceOpen));
        return nullptr;
    }
    // With multi-transfer the source stays ready even after the last page, and the next call finds
    // the feeder empty. Without it, an open source falls back to source open after each page.
    if (state >= twain::kStateSourceOpen)
        state = m_multiTransfer ? twain::kStateTransferReady : twain::kStateSourceOpen;
    return makePage(spec);
}
int ScriptedTwain::AcquireToFilename(QWidget*, const QString& path) {
    record(QStringLiteral("TWAIN_AcquireToFilename ") + path);
    // A scripted code returns before a page is taken, so the feeder and a page left unwritten
    // earlier stay as they are.
    if (acquireToFilenameResult)
        return *acquireToFilenameResult;
    m_unwritten.reset();
    PageHandle page = nextPage();
    if (!page)
        return twain::kNoImage;
    const int written = m_files.WriteFile(page.get(), path);
    // After a failed write the page is kept for TakeUnwrittenPage, which moves it to the caller,
    // so that a second take gives null.
    if (written == twain::kWriteFailed)
        m_unwritten = std::move(page);
    return written;
}
PageHandle ScriptedTwain::TakeUnwrittenPage() {
    record(QStringLiteral("TWAIN_TakeUnwrittenPage"));
    return std::move(m_unwritten);
}
int ScriptedTwain::WriteToFilename(const twain::Page* page, const QString& path) {
    record(QStringLiteral("DIB_WriteToFilename ") + path);
    return m_files.WriteFile(page, path);
}
PageHandle ScriptedTwain::Acquire(QWidget*) {
    record(QStringLiteral("TWAIN_Acquire"));
    return nextPage();
}
int ScriptedTwain::BeginMultipageFile(const QString& path) {
    record(QStringLiteral("TWAIN_BeginMultipageFile ") + path);
    // The test is whether a code is set, not its value, so a scripted 0 counts too. It replaces
    // the work of m_files, and no file is begun; DibWritePage and EndMultipageFile do likewise.
    return beginResult ? *beginResult : m_files.BeginMultipageFile(path);
}
int ScriptedTwain::DibWritePage(const twain::Page* page) {
    record(QStringLiteral("TWAIN_DibWritePage"));
    return writeResult ? *writeResult : m_files.DibWritePage(page);
}
int ScriptedTwain::EndMultipageFile() {
    record(QStringLiteral("TWAIN_EndMultipageFile"));
    return endResult ? *endResult : m_files.EndMultipageFile();
}
int ScriptedTwain::State() {
    record(QStringLiteral("TWAIN_State"));
    return state;
}
int ScriptedTwain::DisableSource() {
    record(QStringLiteral("TWAIN_DisableSource"));
    state = std::min(state, int(twain::kStateSourceOpen));
    return 1;
}
int ScriptedTwain::CloseSource() {
    record(QStringLiteral("TWAIN_CloseSource"));
    state = std::min(state, int(twain::kStateManagerOpen));
    return 1;
}
int ScriptedTwain::CloseSourceManager(QWidget*) {
    record(QStringLiteral("TWAIN_CloseSourceManager"));
    state = twain::kStateLoaded;
    return 1;
}
QPixmap ScriptedTwain::ToPicture(const twain::Page* page) {
    record(QStringLiteral("DIB_ToPicture"));
    return m_files.ToPicture(page);
}
PageHandle ScriptedTwain::LoadNativeFromFilename(const QString& path) {
    record(QStringLiteral("TWAIN_LoadNativeFromFilename ") + path);
    return m_files.Load(path, 0);
}
int ScriptedTwain::WriteToJpeg(const twain::Page* page, const QString& path) {
    record(QStringLiteral("DIB_WriteToJpeg ") + path);
    return m_files.WriteToJpeg(page, path);
}
void ScriptedTwain::FreeNative(PageHandle& page) {
    record(QStringLiteral("TWAIN_FreeNative"));
    page.reset();
}
void ScriptedTwain::LogFile(int flag) {
    record(QStringLiteral("TWAIN_LogFile %1").arg(flag));
}
void ScriptedTwain::SetFileAppendFlag(int flag) {
    record(QStringLiteral("TWAIN_SetFileAppendFlag %1").arg(flag));
}
void ScriptedTwain::SetJpegQuality(int quality) {
    record(QStringLiteral("TWAIN_SetJpegQuality %1").arg(quality));
    m_files.SetJpegQuality(quality);
}
void ScriptedTwain::SetAutoScan(int flag) {
    record(QStringLiteral("TWAIN_SetAutoScan %1").arg(flag));
}
int ScriptedTwain::AcquireMultipageFile(QWidget*, const QString& path) {
    record(QStringLiteral("TWAIN_AcquireMultipageFile ") + path);
    return twain::kOk;
}
void ScriptedTwain::ReportLastError(const QString& text) {
    record(QStringLiteral("TWAIN_ReportLastError ") + text);
}
PageHandle ScriptedTwain::LoadPage(const QString& path, int index) {
    record(QStringLiteral("DIB_LoadPage %1").arg(index));
    // Pages count from 1 here and from 0 in Load: 3 becomes 2, while 0 and 1 both give the first
    // page.
    return m_files.Load(path, std::max(0, index - 1));
}

ScriptedTwainInstalled::ScriptedTwainInstalled() {
    auto lib = std::make_unique<ScriptedTwain>();
    // The plain pointer has to be taken before the move, which empties lib; the operators use it
    // while this object lives.
    m_lib = lib.get();
    m_previous = twain::setLibrary(std::move(lib));
}

ScriptedTwainInstalled::~ScriptedTwainInstalled() {
    // With nested objects the inner one has to go first, or the wrong library is put back.
    twain::setLibrary(std::move(m_previous));
}
