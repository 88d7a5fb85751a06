#include "DecimalRound.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ado {

double roundToScale(double value, int scale) {
    if (!std::isfinite(value) || scale < 0)
        return value;
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc())
        return value;
    std::string text(buf, end);
    const size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= size_t(scale))
        return value;
    const bool up = text[point + 1 + size_t(scale)] >= '5';
    text.resize(scale == 0 ? point : point + 1 + size_t(scale));
    if (up) {
        // Adds one unit of the last kept digit, carrying leftwards.
        size_t i = text.size();
        while (i-- > 0) {
            if (text[i] == '.')
                continue;
            if (text[i] == '-') {
                text.insert(i + 1, 1, '1');
                break;
            }
            if (text[i] != '9') {
                ++text[i];
                break;
            }
            text[i] = '0';
            if (i == 0)
                text.insert(0, 1, '1');
        }
    }
    double out = value;
    std::from_chars(text.data(), text.data() + text.size(), out);
    // No negative zero: -0.001 at scale 2 reads 0 as on the server.
    return out == 0.0 ? 0.0 : out;
}

} // namespace ado
