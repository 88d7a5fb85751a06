/*
 * Lists the desktop's titled top-level windows, and trades paths for numbers that mean something
 * only inside this window. refresh empties the list, sets gTaskRowCounter to 1 and sends each
 * window from the lister through EnumTaskWindowsProc to AddTaskWindowRow, which needs the counter
 * to match the rows present. Enter in either line edit fills the other: a path is stored in
 * m_pidls under a new number, and a number is looked up there. The counter is global, so two such
 * windows would share it.
 */
#include "F_SysActiveTaskEnum.h"

#include "FormHelpers.h"
#include "platform/core/GlobalsReset.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

int16_t gTaskRowCounter = 0;

void ResetTaskRowCounter() {
    gTaskRowCounter = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetTaskRowCounter);

namespace {

QPointer<F_SysActiveTaskEnum> gLoaded_F_SysActiveTaskEnum;

} // namespace

// A skipped window leaves the counter alone too, which keeps it in step with the rows.
int EnumTaskWindowsProc(const desktop::TopLevelWindow& window, QTreeWidget* list) {
    if (!window.title.isEmpty())
        AddTaskWindowRow(window.handle, list, window.title, window.className);
    return 1;
}

// The handle goes into the new row, but class and title go into the row the counter names. With an
// empty list and the counter at 1, the new row is item 0 and 1 - 1 finds it; the counter then
// becomes 2. At 0, as after ResetTaskRowCounter, item -1 does not exist and the row keeps only its
// handle.
void AddTaskWindowRow(quint64 handle, QTreeWidget* list, const QString& title,
                      const QString& className) {
    auto* row = new QTreeWidgetItem(list);
    row->setText(0, QString::number(handle));
    if (QTreeWidgetItem* numbered = list->topLevelItem(gTaskRowCounter - 1)) {
        numbered->setText(1, className);
        numbered->setText(2, title);
    }
    ++gTaskRowCounter;
}

F_SysActiveTaskEnum* F_SysActiveTaskEnum::Load(QWidget* owner) {
    return LoadForm(gLoaded_F_SysActiveTaskEnum, owner);
}

F_SysActiveTaskEnum::F_SysActiveTaskEnum(QWidget* owner)
    : F_SysActiveTaskEnum(owner, desktop::makeWindowLister()) {}

F_SysActiveTaskEnum::F_SysActiveTaskEnum(QWidget* owner,
                                         std::unique_ptr<desktop::WindowLister> lister)
    : QWidget(owner, Qt::Window), m_lister(std::move(lister)) {
    setObjectName(QStringLiteral("F_SysActiveTaskEnum"));
    setWindowTitle(QStringLiteral("System Spy Routines"));
    setStyleSheet(QStringLiteral("F_SysActiveTaskEnum { background: #E0E0E0; }"));
    resize(TwipsToPixels(8715), TwipsToPixels(4785));

    // Made without a parent: the grid set on this window below makes it and the other widgets
    // children of the window.
    lvwParent = new QTreeWidget;
    lvwParent->setObjectName(QStringLiteral("lvwParent"));
    lvwParent->setMinimumHeight(TwipsToPixels(3225));
    btnRefre = new QPushButton(QStringLiteral("Ok"));
    btnRefre->setObjectName(QStringLiteral("btnRefre"));
    txtPath = new QLineEdit;
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPIDL = new QLineEdit;
    txtPIDL->setObjectName(QStringLiteral("txtPIDL"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lvwParent, 0, 0, 1, 4);
    grid->addWidget(btnRefre, 1, 0, 1, 4, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Path:")), 2, 0);
    grid->addWidget(txtPath, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("PIDL:")), 2, 2);
    grid->addWidget(txtPIDL, 2, 3);

    connect(btnRefre, &QPushButton::clicked, this, &F_SysActiveTaskEnum::refresh);
    connect(txtPath, &QLineEdit::returnPressed, this, &F_SysActiveTaskEnum::pathEntered);
    connect(txtPIDL, &QLineEdit::returnPressed, this, &F_SysActiveTaskEnum::pidlEntered);

    InitTaskColumns();
    CenterOnScreen(this);
}

void F_SysActiveTaskEnum::InitTaskColumns() {
    lvwParent->setRootIsDecorated(false);
    lvwParent->setHeaderLabels(
        {QStringLiteral("Handle"), QStringLiteral("Class Name"), QStringLiteral("Text")});
    lvwParent->header()->resizeSection(0, TwipsToPixels(750));
    lvwParent->header()->resizeSection(1, TwipsToPixels(1500));
    lvwParent->header()->resizeSection(2, TwipsToPixels(3000));
    // The list is still empty here; rows come only with a click on btnRefre.
    gTaskRowCounter = 1;
}

void F_SysActiveTaskEnum::refresh() {
    lvwParent->clear();
    // Grid lines between the rows.
    lvwParent->setStyleSheet(
        QStringLiteral("QTreeView::item { border-bottom: 1px solid #C0C0C0; }"));
    // Must go back together with clear(). After five rows the counter is 6, and the first new row
    // would look for item 5 and stay without class and title.
    gTaskRowCounter = 1;
    for (const desktop::TopLevelWindow& window : m_lister->windows())
        EnumTaskWindowsProc(window, lvwParent);
}

void F_SysActiveTaskEnum::pathEntered() {
    const QString path = txtPath->text();
    if (path.isEmpty())
        return;
    // 0 marks a path that does not exist; it is never handed out, since m_nextPidl starts at 1.
    if (!QFileInfo::exists(path)) {
        txtPIDL->setText(QStringLiteral("0"));
        return;
    }
    // The same path entered twice gets two numbers, say 1 and 2, and both lead back to it. A
    // relative path is made absolute now, so a later change of working directory does not alter
    // it.
    const quint64 pidl = m_nextPidl++;
    m_pidls.insert(pidl, QFileInfo(path).absoluteFilePath());
    txtPIDL->setText(QString::number(pidl));
}

void F_SysActiveTaskEnum::pidlEntered() {
    const QString text = txtPIDL->text();
    if (text.isEmpty())
        return;
    // Text that is no number leaves ok false. value() gives an empty string for an unknown key and
    // adds nothing to the table, so 7 yields no path when only 1 and 2 were given out.
    bool ok = false;
    const quint64 pidl = text.trimmed().toULongLong(&ok);
    // A number this window did not hand out names no item: empty path.
    txtPIDL->setText(ok ? m_pidls.value(pidl) : QString());
}

void F_SysActiveTaskEnum::closeEvent(QCloseEvent* e) {
    e->accept();
    UnloadForm(this);
}
