#pragma once

#include "C_Authors.h"

#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// The authors that cards offer: a list by name, edited in place (a double
// click or F2 starts editing the name), with buttons to add and delete.
// Every change is stored at once through C_Authors; after a failure the
// list shows again what is stored.
class frmAuthors : public QWidget {
    Q_OBJECT
public:
    // The loaded form, or a new one.
    static frmAuthors* Load(QWidget* owner = nullptr);
    explicit frmAuthors(QWidget* owner = nullptr);

    QListWidget* lstAuthors;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnClose;

    // Reads the authors again, keeping the selected one when it is there.
    void LoadAuthors();
    // Adds an author under the next default name and starts editing it.
    void AddAuthor();
    void DeleteSelected();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void itemRenamed(QListWidgetItem* item);
    QListWidgetItem* itemOf(int32_t id) const;

    C_Authors m_authors;
    bool m_filling = false;
};
