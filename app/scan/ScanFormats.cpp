/*
 * Holds the fixed table of scan formats and finds rows by text or code; results point into that
 * static table, so callers must not delete them.
 */
#include "ScanFormats.h"

const std::vector<ScanFormat>& ScanFormatTable() {
    static const std::vector<ScanFormat> table = {
        {0, QStringLiteral("TIF"), QStringLiteral("tif")},
        {2, QStringLiteral("BMP"), QStringLiteral("bmp")},
        {4, QStringLiteral("JPG"), QStringLiteral("jpg")},
        {99, QStringLiteral("PDF"), QStringLiteral("pdf")},
    };
    return table;
}

const ScanFormat* FindScanFormatByText(const QString& text) {
    for (const ScanFormat& f : ScanFormatTable())
        if (f.registryText.compare(text, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const ScanFormat* FindScanFormatByCode(int32_t code) {
    for (const ScanFormat& f : ScanFormatTable())
        if (f.code == code)
            return &f;
    return nullptr;
}

// Dereferences without a check, so the table must keep its row with code 2.
const ScanFormat& FallbackScanFormat() {
    return *FindScanFormatByCode(2);
}
