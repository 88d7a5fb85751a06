/*
 * Converts an item of the shell namespace to and from its text form, a root token, a colon and an
 * optional absolute path. Both directions use the one table kTokens, so a root added there can be
 * written and read alike.
 */
#include "ItemIdList.h"

#include <array>
#include <utility>

namespace shellpath {

namespace {

constexpr std::array<std::pair<ShellRoot, const char*>, 7> kTokens{{
    {ShellRoot::Desktop, "desktop"},
    {ShellRoot::Internet, "internet"},
    {ShellRoot::ControlPanel, "controls"},
    {ShellRoot::Printers, "printers"},
    {ShellRoot::RecycleBin, "trash"},
    {ShellRoot::Computer, "computer"},
    {ShellRoot::Network, "network"},
}};

} // namespace

// Without a root the path is dropped, so all null lists compare equal.
ItemIdList::ItemIdList(ShellRoot root, const QString& path)
    : m_root(root), m_path(root == ShellRoot::None ? QString() : path) {}

QStringList ItemIdList::components() const {
    return m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString RootToken(ShellRoot root) {
    for (const auto& [r, token] : kTokens) {
        if (r == root)
            return QString::fromLatin1(token);
    }
    return QString();
}

QString ItemIdList::toText() const {
    if (isNull())
        return QString();
    return RootToken(m_root) + QLatin1Char(':') + m_path;
}

std::optional<ItemIdList> ItemIdList::fromText(const QString& text) {
    if (text.isEmpty())
        return ItemIdList();
    // Only the first colon separates: "computer:/a:b" gives the token "computer" and the path
    // "/a:b".
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QString token = text.left(colon);
    const QString path = text.mid(colon + 1);
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    if (path.contains(QChar(0)))
        return std::nullopt;
    for (const auto& [root, name] : kTokens) {
        if (token == QLatin1String(name))
            return ItemIdList(root, path);
    }
    // ShellRoot::None has no token, so ":/home/a" ends here too.
    return std::nullopt;
}

} // namespace shellpath
