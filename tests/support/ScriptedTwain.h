#pragma once

#include "platform/twain/PageFiles.h"
#include "platform/twain/TwainLibrary.h"

#include <QStringList>

#include <deque>
#include <optional>

// The scanning library as a script: pages of a given size, depth and
// content come from the "feeder"; each call can be made to fail with a
// code; every call is recorded with its arguments ("TWAIN_SetHideUI 1").
// Files are written for real unless a code is scripted for the call.
class ScriptedTwain : public twain::TwainLibrary {
public:
    struct PageSpec {
        enum class Content { Gradient, White, Black };
        int width = 120;
        int height = 160;
        int depth = 8; // 1, 8 or 24
        int dpi = 100;
        Content content = Content::Gradient;
        bool cancelled = false; // the user cancels instead of this page
    };

    // The page an acquisition gives for a spec.
    static twain::PageHandle makePage(const PageSpec& spec);

    bool available = true;
    int openResult = 1;
    int enableResult = 1;
    std::deque<PageSpec> pages;
    // Puts count pages of one spec into the feeder.
    void feed(const PageSpec& spec, int count);
    std::optional<int> acquireToFilenameResult;
    std::optional<int> beginResult;
    std::optional<int> writeResult;
    std::optional<int> endResult;
    QStringList calls;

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
    twain::PageHandle TakeUnwrittenPage() override;
    int WriteToFilename(const twain::Page* page, const QString& path) override;
    twain::PageHandle Acquire(QWidget* owner) override;
    int BeginMultipageFile(const QString& path) override;
    int DibWritePage(const twain::Page* page) override;
    int EndMultipageFile() override;
    int State() override;
    int DisableSource() override;
    int CloseSource() override;
    int CloseSourceManager(QWidget* owner) override;
    QPixmap ToPicture(const twain::Page* page) override;
    twain::PageHandle LoadNativeFromFilename(const QString& path) override;
    int WriteToJpeg(const twain::Page* page, const QString& path) override;
    void FreeNative(twain::PageHandle& page) override;
    void LogFile(int flag) override;
    void SetFileAppendFlag(int flag) override;
    void SetJpegQuality(int quality) override;
    void SetAutoScan(int flag) override;
    int AcquireMultipageFile(QWidget* owner, const QString& path) override;
    void ReportLastError(const QString& text) override;
    twain::PageHandle LoadPage(const QString& path, int index) override;

    int state = 3;

private:
    void record(const QString& call) { calls << call; }
    twain::PageHandle nextPage();
    twain::PageFiles m_files;
    twain::PageHandle m_unwritten;
    bool m_multiTransfer = false;
};

// Installs a scripted library for the life of the object; the one it
// replaced comes back afterwards.
class ScriptedTwainInstalled {
public:
    ScriptedTwainInstalled();
    ~ScriptedTwainInstalled();
    ScriptedTwainInstalled(const ScriptedTwainInstalled&) = delete;
    ScriptedTwainInstalled& operator=(const ScriptedTwainInstalled&) = delete;
    ScriptedTwain& operator*() const { return *m_lib; }
    ScriptedTwain* operator->() const { return m_lib; }

private:
    ScriptedTwain* m_lib;
    std::unique_ptr<twain::TwainLibrary> m_previous;
};
