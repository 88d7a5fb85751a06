/*
 * Ties the item list to the action files and the endpoint. SetActive turns the tagged items into
 * ActionItems, starts the endpoint and has ActionFiles write them. From then on a request reaches
 * take, which finds the item by its tag and decides path by path through BeforePopup, the item's
 * visibility and the click handler. RemoveAll, which the destructor calls, undoes it.
 */
#include "ShellMenu.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMenuEndpoint)

namespace filemanager {

ShellMenu::ShellMenu(QString sender, QObject* parent)
    : QObject(parent), m_sender(std::move(sender)) {}

ShellMenu::~ShellMenu() {
    RemoveAll();
}

ShellMenuItem* ShellMenu::AddItem(const QString& caption) {
    m_items.push_back(std::make_unique<ShellMenuItem>(caption));
    return m_items.back().get();
}

ShellMenuItem* ShellMenu::Item(int position) {
    if (position < 0 || position >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(position)].get();
}

// The endpoint goes first, so no click can arrive while the items go. Pointers handed out by
// AddItem and Item are invalid afterwards.
void ShellMenu::RemoveAll() {
    m_endpoint.reset();
    m_files.Remove();
    m_items.clear();
    m_active = false;
}

QString ShellMenu::SetActive(bool on) {
    if (!on) {
        m_endpoint.reset();
        m_files.Remove();
        m_active = false;
        return QString();
    }
    std::vector<ActionItem> items;
    for (const auto& item : m_items) {
        if (item->IsSeparator() || item->Tag().isEmpty())
            continue;
        items.push_back({item->Caption(), item->Tag(), item->Targets(), item->BitmapSource(),
                         item->BitmapName()});
    }
    // Listening starts before the files are written, so an item on show has someone to hear it. A
    // second call keeps the running endpoint and only writes the files anew.
    if (!m_endpoint) {
        auto endpoint = std::make_unique<MenuEndpoint>(
            [this](const MenuRequest& request) { return take(request); });
        if (const QString why = endpoint->Listen(); !why.isEmpty())
            return QStringLiteral("the program cannot hear its menu items: ") + why;
        m_endpoint = std::move(endpoint);
    }
    if (const QString why = m_files.Write(m_sender, items); !why.isEmpty()) {
        m_endpoint.reset();
        m_files.Remove();
        return QStringLiteral("the menu items cannot be written: ") + why;
    }
    m_active = true;
    return QString();
}

std::vector<MenuReply> ShellMenu::take(const MenuRequest& request) {
    // Starts with every path refused; only a handler that returns true changes an entry.
    std::vector<MenuReply> replies(static_cast<size_t>(request.paths.size()), MenuReply::Refused);
    ShellMenuItem* item = itemOfTag(request.tag);
    if (!item) {
        qCWarning(lcMenuEndpoint).noquote() << "refused a click of an unknown item" << request.tag;
        return replies;
    }
    QStringList hidden;
    for (qsizetype i = 0; i < request.paths.size(); ++i) {
        const QString& path = request.paths[i];
        const QFileInfo info(path);
        // The root folder "/" has no file name, so its path serves as the name.
        const QString name = info.fileName().isEmpty() ? path : info.fileName();
        emit BeforePopup(name, path);
        // Read after BeforePopup, whose slots may call SetVisible for this path.
        if (!item->Visible()) {
            qCInfo(lcMenuEndpoint).noquote()
                << "item" << request.tag << "is not offered on" << path;
            hidden << path;
            continue;
        }
        if (m_clicked && m_clicked(item, name, info.absolutePath(), path))
            replies[static_cast<size_t>(i)] = MenuReply::Accepted;
    }
    if (!hidden.isEmpty())
        emit NotOffered(item, hidden);
    return replies;
}

ShellMenuItem* ShellMenu::itemOfTag(const QString& tag) const {
    for (const auto& item : m_items)
        if (!item->IsSeparator() && item->Tag() == tag)
            return item.get();
    return nullptr;
}

} // namespace filemanager
