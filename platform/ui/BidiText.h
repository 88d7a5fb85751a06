#pragma once

#include <QString>
#include <Qt>

namespace ui {

// Text that reads left to right (a path or a web address, whatever the
// names in it; other text whose first strong character reads left to right),
// as an isolated left-to-right run for showing in a right-to-left place,
// where "/tmp/docs" would otherwise show its slash at the wrong end. Other
// text, and empty text, come back unchanged. For display only: never store
// the result.
QString IsolateLeftToRight(const QString& text);

// The right or the left side itself. A plain Qt::AlignRight names the end
// of the reading direction, which a right-to-left form draws on the left.
inline Qt::Alignment SideAlignment(bool rightSide) {
    return Qt::AlignAbsolute | (rightSide ? Qt::AlignRight : Qt::AlignLeft);
}

} // namespace ui
