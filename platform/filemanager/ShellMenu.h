#pragma once

#include "ActionFiles.h"
#include "MenuEndpoint.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace filemanager {

// One item of the program's file-manager menu.
class ShellMenuItem {
public:
    explicit ShellMenuItem(QString caption) : m_caption(std::move(caption)) {}
    QString Caption() const { return m_caption; }
    // "-" is a separator: never written, never clicked.
    bool IsSeparator() const { return m_caption == QLatin1String("-"); }
    void SetBitmap(const QString& sourceFile, const QString& name) {
        m_iconSource = sourceFile;
        m_iconName = name;
    }
    QString BitmapName() const { return m_iconName; }
    QString BitmapSource() const { return m_iconSource; }
    void SetTag(const QString& tag) { m_tag = tag; }
    QString Tag() const { return m_tag; }
    // Shown for the target of the menu that opens now.
    void SetVisible(bool visible) { m_visible = visible; }
    bool Visible() const { return m_visible; }
    // What the file managers offer it on.
    void SetTargets(ItemTargets targets) { m_targets = targets; }
    ItemTargets Targets() const { return m_targets; }

private:
    QString m_caption;
    QString m_iconSource;
    QString m_iconName;
    QString m_tag;
    bool m_visible = true;
    ItemTargets m_targets = ItemTargets::FilesAndFolders;
};

// The program's items in the file managers' context menus. While active,
// the items are in the per-user action files and the object listens for
// their clicks. Each path of a click is told as BeforePopup for its target,
// then, when the item found by its tag is still visible, handed to the click
// handler; the sender learns for each path whether it was taken. The files
// go and the listening stops when the items are removed or the object is
// dropped.
class ShellMenu : public QObject {
    Q_OBJECT
public:
    // Runs while the sender waits for its answer, so it must not wait for the
    // user: it takes the click (true) or says why not itself and refuses it.
    using ClickHandler = std::function<bool(ShellMenuItem* Item, const QString& Name,
                                            const QString& Directory, const QString& Targets)>;

    // `sender`: the program each item runs.
    explicit ShellMenu(QString sender, QObject* parent = nullptr);
    ~ShellMenu() override;

    // The new item comes back; positions count from 0 in the order added.
    ShellMenuItem* AddItem(const QString& caption);
    ShellMenuItem* Item(int position);
    int Count() const { return static_cast<int>(m_items.size()); }
    // Drops every item, deletes the files and stops listening.
    void RemoveAll();

    // On: writes the files for the items so far and listens (again after
    // more items were added). Why it could not, else empty.
    QString SetActive(bool on);
    bool IsActive() const { return m_active; }
    QStringList WrittenFiles() const { return m_files.WrittenFiles(); }
    void SetClickHandler(ClickHandler handler) { m_clicked = std::move(handler); }

signals:
    // Before the item of a click is looked at: the target's display name and
    // its path.
    void BeforePopup(const QString& Name, const QString& Targets);
    // The paths of one request whose item was hidden for them: refused.
    void NotOffered(filemanager::ShellMenuItem* Item, const QStringList& Targets);

private:
    std::vector<MenuReply> take(const MenuRequest& request);
    ShellMenuItem* itemOfTag(const QString& tag) const;

    QString m_sender;
    ClickHandler m_clicked;
    std::vector<std::unique_ptr<ShellMenuItem>> m_items;
    ActionFiles m_files;
    std::unique_ptr<MenuEndpoint> m_endpoint;
    bool m_active = false;
};

} // namespace filemanager
