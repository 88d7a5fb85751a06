#pragma once

#include "platform/core/Variant.h"

#include <QPixmap>
#include <QString>

#include <cstdint>

class QWidget;

// The scan services every scan window shares, over the scanning library.

// The current scan format code (0 TIFF, 2 BMP, 4 JPEG, 99 PDF), kept equal to
// the library's save format.
extern int32_t gScanFormat;
void ResetScanGlobals();

// True when the scanning library can be loaded.
bool IsTwainAvailable();
// The format from the setting "ScanImgFormat"; an unknown or missing one
// stores "BMP".
void LoadScanImageFormat();
// Stores a format by name ("TIF", "BMP", "JPG", "PDF"; anything else is BMP).
void SaveScanImageFormat(const QString& formatName);
// The extension of the current format.
QString GetScanFileExtension();
// The library's dialog that chooses the scanner.
void SelectTwainSource(QWidget* owner);
// The next "temp<N>.<extension>" in the scan buffer folder; raises when the
// folder cannot be made.
QString GetNextScanBufferFileName(const QString& extension);
// One page through the scanner's dialog into the next buffer file: its
// path, or "" when nothing was stored.
QString AcquireToBufferFile(QWidget* owner);
// The folder's scan directory when it exists, else the "Scan To Folder"
// directory when it exists, else Empty. A database error raises.
Variant GetFolderScanDirectory(const Variant& folderId);
// Whether a scanned file may be written there (asks before overwriting).
bool CheckScanTargetPath(const Variant& directory, const Variant& fileName);
bool CheckScanTargetFile(const QString& fullPath);
// The source image as a JPEG file; false after a message when it could not be.
bool ConvertImageFileToJpeg(const QString& source, const QString& target);
// Pages from the scanner until it has no more, into one multipage file.
void AcquireMultipageFileWithAutoScan(QWidget* owner, const QString& path);
// The first page of an image file as a picture; a null one after a message.
QPixmap LoadScannedPagePicture(const QString& path);
// Ends a run into a multipage file: multi-transfer, dialog flag and feeder
// off, the source closed, disabled and closed again, the manager closed.
void CloseMultipageRun(QWidget* owner);
// "Scan failed with result code " and the code, a blank before one that is
// not negative.
QString ScanFailedText(int result);
