#pragma once

#include "platform/desktop/TopLevelWindows.h"

#include <QHash>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLineEdit;
class QPushButton;
class QTreeWidget;

// The number of the next row of the window list (1 for the first).
extern int16_t gTaskRowCounter;
void ResetTaskRowCounter();

// Adds the window's row when it has a title; windows without one are
// skipped. Returns 1 so that a listing goes on.
int EnumTaskWindowsProc(const desktop::TopLevelWindow& window, QTreeWidget* list);
void AddTaskWindowRow(quint64 handle, QTreeWidget* list, const QString& title,
                      const QString& className);

// A developer's window: the titled top-level windows of the desktop, and a
// path turned into an item-list number and back.
class F_SysActiveTaskEnum : public QWidget {
    Q_OBJECT
public:
    static F_SysActiveTaskEnum* Load(QWidget* owner = nullptr);
    // Loads a new instance; Load keeps the form single.
    explicit F_SysActiveTaskEnum(QWidget* owner);
    // Loads the window with the lister of its choice (tests).
    explicit F_SysActiveTaskEnum(QWidget* owner, std::unique_ptr<desktop::WindowLister> lister);

    QTreeWidget* lvwParent;
    QPushButton* btnRefre;
    QLineEdit* txtPath;
    QLineEdit* txtPIDL;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void InitTaskColumns();
    void refresh();
    void pathEntered();
    void pidlEntered();

    std::unique_ptr<desktop::WindowLister> m_lister;
    // Item lists are numbers this window handed out for existing paths; only
    // those numbers turn back into paths.
    QHash<quint64, QString> m_pidls;
    quint64 m_nextPidl = 1;
};
