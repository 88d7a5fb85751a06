#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace excel {

// Colours are the spreadsheet's colour numbers: red + 256 * green + 65536 * blue.
using Color = uint32_t;

// The same colour as 0xRRGGBB.
constexpr uint32_t rgbFromColor(Color c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };

// Everything a cell shows beyond its value. A border side is drawn as a thin
// line in the colour it holds.
struct CellStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool outline = false;
    int size = 0; // points; 0 is the workbook's default size
    std::optional<Color> fontColor;
    std::optional<Color> fill;
    std::optional<Color> borderTop;
    std::optional<Color> borderBottom;
    std::optional<Color> borderLeft;
    std::optional<Color> borderRight;
    HAlign align = HAlign::General;
    bool wrap = false;
    std::string numberFormat; // empty: General

    auto operator<=>(const CellStyle&) const = default;
    bool operator==(const CellStyle&) const = default;
    bool isDefault() const { return *this == CellStyle{}; }
};

// The workbook's default font size.
constexpr int kDefaultFontSize = 11;

} // namespace excel
