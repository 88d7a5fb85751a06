#pragma once

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QPushButton;
class QRadioButton;

// "chose image format": picks the scan file format, stores it and tells the
// form that opened it the new extension through that form's
// ChangeFileExtension(QString).
class f_dlgSetImgFormat : public QDialog {
    Q_OBJECT
public:
    explicit f_dlgSetImgFormat(QWidget* parent = nullptr);

    // The form that opened the chooser; set right after showing it.
    QPointer<QObject> CallForm;

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option_Bmp = nullptr;
    QRadioButton* Option_Jpg = nullptr;
    QRadioButton* Option_Pdf = nullptr;
    QRadioButton* Option_Tif = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    struct Choice {
        QRadioButton* f_dlgSetImgFormat::*option;
        const char* registryText;
        const char* extension;
        int code;
    };
    // In the order OK tests them.
    static const Choice kChoices[];
};
