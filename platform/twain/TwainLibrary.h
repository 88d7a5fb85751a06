#pragma once

#include "Page.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace twain {

// The scanning library as the program calls it: an owner window stands for
// a window handle, an owned Page for a bitmap handle. One real
// implementation over SANE (SaneTwain); tests install a scripted one.
class TwainLibrary {
public:
    virtual ~TwainLibrary() = default;

    // True when the library can be bound (nothing raised).
    virtual bool IsAvailable() = 0;
    // The text of the last failure of an acquisition ("" after success).
    virtual QString LastErrorText() = 0;

    virtual void SetAppTitle(const QString& title) = 0;
    virtual int SelectImageSource(QWidget* owner) = 0;
    virtual int OpenDefaultSource() = 0;
    virtual void SetSaveFormat(int format) = 0;
    virtual int GetSaveFormat() = 0;
    virtual void SetHideUI(int flag) = 0;
    virtual void SetMultiTransfer(int flag) = 0;
    virtual int SelectFeeder(int flag) = 0;
    virtual int EnableSource(QWidget* owner) = 0;
    virtual void SetMultipageFormat(int kind) = 0;
    virtual int AcquireToFilename(QWidget* owner, const QString& path) = 0;
    // The page the last AcquireToFilename got but could not write to its
    // file (null when there is none); taking it clears it.
    virtual PageHandle TakeUnwrittenPage() = 0;
    // A page into a file of the save format: 0 stored, else the reason.
    virtual int WriteToFilename(const Page* page, const QString& path) = 0;
    virtual PageHandle Acquire(QWidget* owner) = 0;
    virtual int BeginMultipageFile(const QString& path) = 0;
    virtual int DibWritePage(const Page* page) = 0;
    virtual int EndMultipageFile() = 0;
    virtual int State() = 0;
    virtual int DisableSource() = 0;
    virtual int CloseSource() = 0;
    virtual int CloseSourceManager(QWidget* owner) = 0;
    virtual QPixmap ToPicture(const Page* page) = 0;
    virtual PageHandle LoadNativeFromFilename(const QString& path) = 0;
    virtual int WriteToJpeg(const Page* page, const QString& path) = 0;
    virtual void FreeNative(PageHandle& page) = 0;

    // Used only by the scan services no command starts.
    virtual void LogFile(int flag) = 0;
    virtual void SetFileAppendFlag(int flag) = 0;
    virtual void SetJpegQuality(int quality) = 0;
    virtual void SetAutoScan(int flag) = 0;
    virtual int AcquireMultipageFile(QWidget* owner, const QString& path) = 0;
    virtual void ReportLastError(const QString& text) = 0;
    virtual PageHandle LoadPage(const QString& path, int index) = 0;
};

// Installs a library and returns the one it replaces (null: the default, a
// SaneTwain on the system's SANE library, made at first use).
std::unique_ptr<TwainLibrary> setLibrary(std::unique_ptr<TwainLibrary> library);
TwainLibrary& library();

// Shows the layer's dialogs (source choice, source options) and returns the
// dialog's result. The program's runner runs them modally; tests install
// one that answers from a script.
using DialogRunner = std::function<int(QDialog&)>;
DialogRunner setDialogRunner(DialogRunner runner);
int runDialog(QDialog& dialog);

} // namespace twain
