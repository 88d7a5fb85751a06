#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// A developer's window: shows the small icon of a file and saves it as a
// bitmap in the program's temporary folder.
class F_IconAdd : public QWidget {
    Q_OBJECT
public:
    static F_IconAdd* Load(QWidget* owner = nullptr);
    explicit F_IconAdd(QWidget* owner);

    QLabel* Picture1;
    QPushButton* Command1;
    QLabel* Image1;
    QFrame* OLE1;
    QFrame* OLE2;

    // The file whose icon "Command1" shows.
    QString IconSourcePath;
    // Where "Command1" saves the bitmap.
    static QString OutputPath();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void saveIcon();
    QPixmap m_keptPicture;
};
