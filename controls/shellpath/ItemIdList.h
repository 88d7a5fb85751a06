#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace shellpath {

// The places of the namespace that are not folders of the file system, and
// the route an item was reached by.
enum class ShellRoot : uint8_t {
    None,
    Desktop,
    Internet,
    ControlPanel,
    Printers,
    RecycleBin,
    Computer,
    Network,
};

// Names one item of the shell's namespace: a virtual root, optionally
// followed by an absolute file-system path below it. {Computer, ""} is the
// computer itself, {Computer, "/home/a"} a folder reached through it,
// {Network, "/net/host"} another computer under the share root. The null list
// (root None) names nothing. A value: copies are independent.
class ItemIdList {
public:
    ItemIdList() = default;
    ItemIdList(ShellRoot root, const QString& path = QString());

    ShellRoot root() const { return m_root; }
    // The file-system path; empty for a virtual root and the null list.
    const QString& path() const { return m_path; }
    bool isNull() const { return m_root == ShellRoot::None; }
    bool isVirtual() const { return !isNull() && m_path.isEmpty(); }
    // The path's components after "/": "/home/a" gives {"home", "a"}.
    QStringList components() const;

    // "computer:/home/a", "desktop:", "" for the null list. Round-trips
    // through fromText.
    QString toText() const;
    // Nothing for a text that names no root or carries a relative path.
    static std::optional<ItemIdList> fromText(const QString& text);

    bool operator==(const ItemIdList& other) const = default;

private:
    ShellRoot m_root = ShellRoot::None;
    QString m_path;
};

// The token of a root in the text form ("computer"); empty for None.
QString RootToken(ShellRoot root);

} // namespace shellpath
