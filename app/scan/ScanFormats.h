#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The scan file formats: the library's save-format code, the text kept in
// the setting "ScanImgFormat" and the file extension.
struct ScanFormat {
    int32_t code;
    QString registryText;
    QString extension;
};

const std::vector<ScanFormat>& ScanFormatTable();
// The row of a registry text (any letter case); null when there is none.
const ScanFormat* FindScanFormatByText(const QString& text);
// The row of a code; null when there is none.
const ScanFormat* FindScanFormatByCode(int32_t code);
// BMP: what an unknown format counts as.
const ScanFormat& FallbackScanFormat();
