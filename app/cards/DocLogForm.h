#pragma once

#include "platform/ado/SqlCondition.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class cDocLog;
class ListItem;
class ListViewCtl;
class QLabel;
class QLineEdit;
class QPushButton;
class SlideCalendar;

// The opening log viewer: a filter bar (dates with the slide calendar, user,
// path), the list of the log rows, the floating Find button and the export.
// The two reading directions are its twins F_DocLogLeft and F_DocLogRight;
// this class is what they share. Modeless; closing unloads it.
class DocLogForm : public QWidget {
    Q_OBJECT
public:
    enum class Direction { LeftToRight, RightToLeft };

    static constexpr const char* kNotADate = "\"%1\" is not a date.";
    static constexpr const char* kExportSheet = "Tallybook Opening Log";

    // The texts and places of a twin.
    struct Twin {
        Direction direction;
        const char* dateFromLabel;
        const char* dateToLabel;
        const char* userLabel;
        const char* fileDialogTitle;
        // The calendar's left edge (twips from the side the reading starts
        // at) while it serves each box.
        int calendarLeftFrom;
        int calendarLeftTo;
    };

    ~DocLogForm() override;

    // The filter of the boxes' texts: the From day from its midnight on, up
    // to the end of the To day, the user's name as stored (letter case
    // ignored) and a part of the path, each typed character taken as itself.
    // Error 13 for a date box that holds no date.
    static ado::SqlCondition BuildLogFilter(const QString& dateFrom, const QString& dateTo,
                                            const QString& user, const QString& pathPart);

    QWidget* Frame_Tool1;
    QLabel* Lbl_DateFr;
    QLineEdit* DATE_FR;
    QPushButton* Butt_SetDateFr;
    QLabel* Lbl_DateTo;
    QLineEdit* DATE_TO;
    QPushButton* Butt_SetDateTo;
    QLabel* Lbl_User;
    QLineEdit* LogUser;
    QLabel* Lbl_Path;
    QLineEdit* LogPath;
    QPushButton* Butt_LogPath;
    QPushButton* Butt_Export;
    SlideCalendar* Calendar1;
    ListViewCtl* Listv_DocLog;
    QWidget* FrameButFind;
    QPushButton* ButFind;

    void ListvDocLog_Define();

    // Handlers.
    void Butt_LogPath_Click();
    void ButFind_Click();
    void Butt_Export_Click();
    // Opens the document of the row with the desktop's application and logs
    // the opening; a missing file is only reported.
    void Listv_DocLog_DblClick(ListItem* row);
    void Listv_DocLog_Click();

protected:
    // The log object is the main window's and outlives the form. With
    // restrictBrowsing the path's browse button is disabled.
    DocLogForm(cDocLog& docLog, bool restrictBrowsing, const Twin& twin);

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void LayoutLogWindow();
    void placeControls();
    void boxChanged(QLineEdit* box);
    void boxValidate(QLineEdit* box);
    void boxEnter(QLineEdit* box);
    QString tagOf(const QLineEdit* box) const;

    cDocLog& m_docLog;
    Twin m_twin;
    bool m_restrictBrowsing;
};
