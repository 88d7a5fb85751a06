#include "ShellMenu.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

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

bool ShellMenu::take(const MenuRequest& request) {
    const bool known = std::any_of(m_items.begin(), m_items.end(), [&](const auto& item) {
        return !item->IsSeparator() && item->Tag() == request.tag;
    });
    if (!known) {
        qCWarning(lcMenuEndpoint).noquote() << "refused a click of an unknown item" << request.tag;
        return false;
    }
    // The sender is answered first; the click may open windows and wait.
    QPointer<ShellMenu> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, request] {
            if (self)
                self->deliver(request);
        },
        Qt::QueuedConnection);
    return true;
}

void ShellMenu::deliver(const MenuRequest& request) {
    const QFileInfo info(request.path);
    const QString name = info.fileName().isEmpty() ? request.path : info.fileName();
    const QString directory = info.absolutePath();
    emit BeforePopup(name, request.path);
    // The items may have gone while the menu was asked.
    for (const auto& item : m_items) {
        if (item->IsSeparator() || item->Tag() != request.tag)
            continue;
        if (!item->Visible()) {
            qCInfo(lcMenuEndpoint).noquote()
                << "item" << request.tag << "is not offered on" << request.path;
            return;
        }
        emit Click(item.get(), name, directory, request.path);
        return;
    }
}

} // namespace filemanager
