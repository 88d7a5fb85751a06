#pragma once

#include "MailItem.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

// The mail program as the program drives it: its running instance, the open
// mail windows (inspectors), their command bars and buttons. Indexes count
// from 1. Every call may throw AppError with the mail program's error number
// and text; a call on an object whose program went away throws too.
namespace office {

// Control type of a button and its style with icon and caption.
constexpr int kMsoControlButton = 1;
constexpr int kMsoButtonIconAndCaption = 3;

class IMailButton : public QObject {
    Q_OBJECT
public:
    ~IMailButton() override = default;

    virtual QString Parameter() const = 0;
    virtual void SetParameter(const QString& text) = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& text) = 0;
    virtual int Style() const = 0;
    virtual void SetStyle(int style) = 0;
    virtual int FaceId() const = 0;
    virtual void SetFaceId(int id) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // A picture as the button's face, handed over directly (never through
    // the clipboard).
    virtual void SetFace(const QImage& picture) = 0;
    virtual void Delete() = 0;

signals:
    // The user clicked this button, or a button of the same kind on another
    // mail window: control is the one clicked.
    void Click(office::IMailButton* control);
};

class IMailCommandBar {
public:
    virtual ~IMailCommandBar() = default;

    virtual QString Name() const = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int ControlCount() const = 0;
    virtual std::shared_ptr<IMailButton> Control(int index) = 0;
    // A new button at the end of the bar.
    virtual std::shared_ptr<IMailButton> AddControl(int type, bool temporary) = 0;
    virtual void Delete() = 0;
};

class IMailInspector {
public:
    virtual ~IMailInspector() = default;

    // The item the window shows; Class() tells a mail from other items.
    virtual std::shared_ptr<IMailItem> CurrentItem() = 0;
    virtual int CommandBarCount() const = 0;
    virtual std::shared_ptr<IMailCommandBar> CommandBar(int index) = 0;
    virtual std::shared_ptr<IMailCommandBar> AddCommandBar(const QString& name, bool temporary) = 0;
};

class IMailApplication : public QObject {
    Q_OBJECT
public:
    ~IMailApplication() override = default;

    virtual int ExplorerCount() = 0;
    virtual QString Version() = 0;
    // The open mail windows.
    virtual int InspectorCount() = 0;
    virtual std::shared_ptr<IMailInspector> Inspector(int index) = 0;
    // The window the user works in; null when none.
    virtual std::shared_ptr<IMailInspector> ActiveInspector() = 0;

signals:
    void Quit();
    void Startup();
    // Raised by the inspectors collection for a window that opened.
    void NewInspector(std::shared_ptr<office::IMailInspector> inspector);
};

// Makes the application object: attaches to the running mail program, or
// starts it without a window where the program allows that. Throws AppError
// when the mail program cannot be reached.
class IMailConnector {
public:
    virtual ~IMailConnector() = default;
    virtual std::shared_ptr<IMailApplication> CreateApplication() = 0;
};

} // namespace office
