#pragma once

namespace twain {

// Save formats of single-image files.
enum SaveFormat : int {
    kFormatTiff = 0,
    kFormatBmp = 2,
    kFormatJpeg = 4,
    kFormatPdf = 99,
};

// Kinds of multipage files.
enum MultipageKind : int {
    kMultipageTiff = 0,
    kMultipagePdf = 1,
};

// Results of the file and acquisition calls: 0 success; the rest say why not.
enum Result : int {
    kOk = 0,
    kNoImage = -1,      // cancelled, no documents, device error
    kWriteFailed = -2,  // the file could not be written
    kIncompatible = -3, // the image does not fit the save format
    kNotReady = -4,     // no source open, no multipage file begun
    kEmptyFile = -5,    // a multipage file ended without a page
    kBadFormat = -6,    // not one of the formats above
    kBusy = -7,         // refused: a scan runs or the scanners are being listed
};

// TWAIN's states as the layer emulates them.
enum State : int {
    kStateLoaded = 2,
    kStateManagerOpen = 3,
    kStateSourceOpen = 4,
    kStateEnabled = 5,
    kStateTransferReady = 6,
    kStateTransferring = 7,
};

} // namespace twain
