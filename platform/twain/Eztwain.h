#pragma once

#include "Page.h"

#include <QPixmap>
#include <QString>

class QWidget;

// The scanning library's functions under the names the program calls them
// by; each goes to the installed library (twain::library()). While the
// library cannot be loaded, every call raises an AppError.
using twain::PageHandle;

void TWAIN_SetAppTitle(const QString& title);
int TWAIN_SelectImageSource(QWidget* owner);
// 1 = open.
int TWAIN_OpenDefaultSource();
// 0 TIFF, 2 BMP, 4 JPEG, 99 PDF.
void TWAIN_SetSaveFormat(int format);
int TWAIN_GetSaveFormat();
// 0 shows the source's dialog at the next acquisition, 1 hides it.
void TWAIN_SetHideUI(int flag);
void TWAIN_SetMultiTransfer(int flag);
// 1 takes pages from the document feeder, 0 from the flatbed.
int TWAIN_SelectFeeder(int flag);
// 1 = enabled.
int TWAIN_EnableSource(QWidget* owner);
// 0 TIFF, 1 PDF.
void TWAIN_SetMultipageFormat(int kind);
// 0 = stored, -3 = the image does not fit the save format, other = nothing stored.
int TWAIN_AcquireToFilename(QWidget* owner, const QString& path);
// The page the last acquisition into a file got but could not write; null
// when there is none.
PageHandle TWAIN_TakeUnwrittenPage();
// A page into a file of the save format: 0 = stored.
int DIB_WriteToFilename(const twain::Page* page, const QString& path);
// Null = no image.
PageHandle TWAIN_Acquire(QWidget* owner);
// 0 = success.
int TWAIN_BeginMultipageFile(const QString& path);
int TWAIN_DibWritePage(const twain::Page* page);
int TWAIN_EndMultipageFile();
// 4 open, 5 enabled, 6 transfer ready, 7 transferring.
int TWAIN_State();
int TWAIN_DisableSource();
int TWAIN_CloseSource();
int TWAIN_CloseSourceManager(QWidget* owner);
QPixmap DIB_ToPicture(const twain::Page* page);
PageHandle TWAIN_LoadNativeFromFilename(const QString& path);
int DIB_WriteToJpeg(const twain::Page* page, const QString& path);
// Ends the page's life now (it would end with its owner anyway).
void TWAIN_FreeNative(PageHandle& page);

void TWAIN_LogFile(int flag);
void TWAIN_SetFileAppendFlag(int flag);
void TWAIN_SetJpegQuality(int quality);
void TWAIN_SetAutoScan(int flag);
int TWAIN_AcquireMultipageFile(QWidget* owner, const QString& path);
void TWAIN_ReportLastError(const QString& text);
// Page `index` (from 1) of an image file.
PageHandle DIB_LoadPage(const QString& path, int index);
void DIB_Free(PageHandle& page);
