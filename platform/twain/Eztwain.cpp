/*
 * Gives the program plain functions for scanning and page files, each of which passes its
 * arguments unchanged to the object that twain::library() returns and hands back that call's
 * result. No state is held here and no argument is checked, so result codes and settings belong to
 * the library object. Page pointers are passed on as borrowed, while a returned PageHandle makes
 * the caller the owner.
 */
#include "Eztwain.h"

#include "TwainLibrary.h"

using twain::library;

void TWAIN_SetAppTitle(const QString& title) {
    library().SetAppTitle(title);
}
int TWAIN_SelectImageSource(QWidget* owner) {
    return library().SelectImageSource(owner);
}
int TWAIN_OpenDefaultSource() {
    return library().OpenDefaultSource();
}
void TWAIN_SetSaveFormat(int format) {
    library().SetSaveFormat(format);
}
int TWAIN_GetSaveFormat() {
    return library().GetSaveFormat();
}
void TWAIN_SetHideUI(int flag) {
    library().SetHideUI(flag);
}
void TWAIN_SetMultiTransfer(int flag) {
    library().SetMultiTransfer(flag);
}
int TWAIN_SelectFeeder(int flag) {
    return library().SelectFeeder(flag);
}
int TWAIN_EnableSource(QWidget* owner) {
    return library().EnableSource(owner);
}
// These kinds are not the save format codes: PDF is 1 here but 99 in TWAIN_SetSaveFormat.
void TWAIN_SetMultipageFormat(int kind) {
    library().SetMultipageFormat(kind);
}
int TWAIN_AcquireToFilename(QWidget* owner, const QString& path) {
    return library().AcquireToFilename(owner, path);
}
// Ownership moves to the caller with the returned handle.
PageHandle TWAIN_TakeUnwrittenPage() {
    return library().TakeUnwrittenPage();
}
int DIB_WriteToFilename(const twain::Page* page, const QString& path) {
    return library().WriteToFilename(page, path);
}
PageHandle TWAIN_Acquire(QWidget* owner) {
    return library().Acquire(owner);
}
// A multipage file takes this call first, then TWAIN_DibWritePage for each page, then
// TWAIN_EndMultipageFile.
int TWAIN_BeginMultipageFile(const QString& path) {
    return library().BeginMultipageFile(path);
}
int TWAIN_DibWritePage(const twain::Page* page) {
    return library().DibWritePage(page);
}
int TWAIN_EndMultipageFile() {
    return library().EndMultipageFile();
}
int TWAIN_State() {
    return library().State();
}
int TWAIN_DisableSource() {
    return library().DisableSource();
}
int TWAIN_CloseSource() {
    return library().CloseSource();
}
int TWAIN_CloseSourceManager(QWidget* owner) {
    return library().CloseSourceManager(owner);
}
QPixmap DIB_ToPicture(const twain::Page* page) {
    return library().ToPicture(page);
}
PageHandle TWAIN_LoadNativeFromFilename(const QString& path) {
    return library().LoadNativeFromFilename(path);
}
int DIB_WriteToJpeg(const twain::Page* page, const QString& path) {
    return library().WriteToJpeg(page, path);
}
// The handle comes by reference so that the callee can act on the caller's own handle, not on a
// copy.
void TWAIN_FreeNative(PageHandle& page) {
    library().FreeNative(page);
}
void TWAIN_LogFile(int flag) {
    library().LogFile(flag);
}
void TWAIN_SetFileAppendFlag(int flag) {
    library().SetFileAppendFlag(flag);
}
void TWAIN_SetJpegQuality(int quality) {
    library().SetJpegQuality(quality);
}
void TWAIN_SetAutoScan(int flag) {
    library().SetAutoScan(flag);
}
int TWAIN_AcquireMultipageFile(QWidget* owner, const QString& path) {
    return library().AcquireMultipageFile(owner, path);
}
void TWAIN_ReportLastError(const QString& text) {
    library().ReportLastError(text);
}
// The index goes through as given, counted from 1; twain::LoadImageFile counts from 0.
PageHandle DIB_LoadPage(const QString& path, int index) {
    return library().LoadPage(path, index);
}
void DIB_Free(PageHandle& page) {
    library().FreeNative(page);
}
