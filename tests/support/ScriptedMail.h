#pragma once

#include "platform/office/MailApplication.h"

#include <QImage>
#include <QMap>
#include <QStringList>

#include <memory>
#include <vector>

// Plays the mail program for unit tests: its windows, bars and buttons live
// in plain records the test reads and changes; the user's acts (opening a
// window, a click, quitting) are methods of the program.

// Item classes of windows that do not show a mail.
constexpr int kOlContact = 40;
constexpr int kOlAppointment = 26;

class ScriptedMailItem : public office::IMailItem {
public:
    explicit ScriptedMailItem(QString subject, int itemClass = office::kOlMail,
                              QStringList attachments = {})
        : subject(std::move(subject)), itemClass(itemClass), attachments(std::move(attachments)) {}

    int Class() const override { return itemClass; }
    QString Text() const override { return subject; }
    void SetUserProperty(const QString& name, const QString& value) override;
    void Save() override { ++saves; }
    void SaveAs(const QString& path, int format) override { savedAs << path; }
    int AttachmentCount() const override { return int(attachments.size()); }
    QString AttachmentFileName(int index) const override;
    void AttachmentSaveAsFile(int index, const QString& path) override { savedAs << path; }
    bool HasUserProperty(const QString& name) const override { return properties.contains(name); }
    void AddUserProperty(const QString& name, int) override { properties.insert(name, {}); }
    QString UserPropertyValue(const QString& name) const override { return properties.value(name); }

    QString subject;
    int itemClass;
    QStringList attachments;
    QMap<QString, QString> properties;
    int saves = 0;
    QStringList savedAs;
};

class ScriptedMailProgram;
class ScriptedMailBar;

// Ties an object to the run of the program that made it: once that run has
// ended, every call throws as the mail program's objects do.
struct ScriptedMailLife {
    explicit ScriptedMailLife(ScriptedMailProgram& program);
    void check() const;
    ScriptedMailProgram& program;
    int generation;
};

class ScriptedMailButton : public office::IMailButton {
    Q_OBJECT
public:
    ScriptedMailButton(ScriptedMailProgram& program, ScriptedMailBar* bar, bool temporary)
        : temporary(temporary), m_life(program), m_bar(bar) {}

    QString Parameter() const override;
    void SetParameter(const QString& text) override;
    QString Caption() const override;
    void SetCaption(const QString& text) override;
    int Style() const override;
    void SetStyle(int value) override;
    int FaceId() const override;
    void SetFaceId(int id) override;
    bool Enabled() const override;
    void SetEnabled(bool value) override;
    void SetFace(const QImage& picture) override;
    void Delete() override;

    // Raises Click on this object for a click on `clicked`.
    void raiseClick(IMailButton* clicked) { emit Click(clicked); }

    QString parameter;
    QString caption;
    int style = 0;
    int faceId = 0;
    bool enabled = false;
    QImage face;
    bool temporary;
    bool deleted = false;

private:
    void check() const;
    ScriptedMailLife m_life;
    ScriptedMailBar* m_bar;
};

class ScriptedMailBar : public office::IMailCommandBar {
public:
    ScriptedMailBar(ScriptedMailProgram& program, QString name, bool temporary)
        : name(std::move(name)), temporary(temporary), m_life(program) {}

    QString Name() const override;
    bool Visible() const override;
    void SetVisible(bool value) override;
    int Position() const override;
    void SetPosition(int value) override;
    int ControlCount() const override;
    std::shared_ptr<office::IMailButton> Control(int index) override;
    std::shared_ptr<office::IMailButton> AddControl(int type, bool temporary) override;
    void Delete() override;

    // The bar's buttons with that parameter.
    std::vector<std::shared_ptr<ScriptedMailButton>> buttons(const QString& parameter) const;

    QString name;
    bool temporary;
    bool visible = false;
    int position = 0;
    bool deleted = false;
    std::vector<std::shared_ptr<ScriptedMailButton>> controls;

private:
    friend class ScriptedMailButton;
    void check() const;
    ScriptedMailLife m_life;
};

class ScriptedMailInspector : public office::IMailInspector {
public:
    ScriptedMailInspector(ScriptedMailProgram& program, std::shared_ptr<office::IMailItem> item)
        : item(std::move(item)), m_life(program) {}

    std::shared_ptr<office::IMailItem> CurrentItem() override;
    int CommandBarCount() const override;
    std::shared_ptr<office::IMailCommandBar> CommandBar(int index) override;
    std::shared_ptr<office::IMailCommandBar> AddCommandBar(const QString& name,
                                                           bool temporary) override;

    // The window's bars with that name.
    std::vector<std::shared_ptr<ScriptedMailBar>> bars(const QString& name) const;

    std::shared_ptr<office::IMailItem> item;
    // Bars the window has of its own first (menu, standard, ...).
    std::vector<std::shared_ptr<ScriptedMailBar>> commandBars;

private:
    ScriptedMailLife m_life;
};

class ScriptedMailApplication : public office::IMailApplication {
    Q_OBJECT
public:
    explicit ScriptedMailApplication(ScriptedMailProgram& program) : m_life(program) {}

    int ExplorerCount() override;
    QString Version() override;
    int InspectorCount() override;
    std::shared_ptr<office::IMailInspector> Inspector(int index) override;
    std::shared_ptr<office::IMailInspector> ActiveInspector() override;

    void raiseQuit() { emit Quit(); }
    void raiseStartup() { emit Startup(); }
    void raiseNewInspector(const std::shared_ptr<office::IMailInspector>& i) {
        emit NewInspector(i);
    }

private:
    ScriptedMailLife m_life;
};

class ScriptedMailProgram : public office::IMailConnector {
public:
    // Attaches, or starts the program without a window when it does not run.
    std::shared_ptr<office::IMailApplication> CreateApplication() override;

    // The user's acts.
    // Starts the program with its main window.
    void StartWithWindow();
    // Opens a window showing the item and makes it the active one.
    std::shared_ptr<ScriptedMailInspector> Open(std::shared_ptr<office::IMailItem> item);
    void Activate(const std::shared_ptr<ScriptedMailInspector>& inspector);
    void Close(const std::shared_ptr<ScriptedMailInspector>& inspector);
    // Clicks the first button of the window's bar "name" with that parameter;
    // every button object of that kind hears it. False when there is none.
    bool Click(const std::shared_ptr<ScriptedMailInspector>& inspector, const QString& parameter);
    // Quits: every object of the program stops answering; the temporary
    // bars and buttons go with it.
    void QuitByUser();

    // What the program's objects answer.
    bool running = false;
    int explorers = 0;
    QString version = QStringLiteral("11.0");
    std::vector<std::shared_ptr<ScriptedMailInspector>> inspectors;
    std::shared_ptr<ScriptedMailInspector> active;
    // CreateApplication throws this text while it is not empty.
    QString creationError;
    // The next calls of Inspector() throw while this is above 0.
    int failingInspectorCalls = 0;

    // What happened.
    int startsWithoutWindow = 0;
    int applicationsCreated = 0;
    int barsDeleted = 0;
    // The live application object (the one last created).
    std::shared_ptr<ScriptedMailApplication> application;
    // Bumps on quit: objects of an earlier run throw.
    int generation = 0;

private:
    friend class ScriptedMailButton;
    friend class ScriptedMailBar;
    friend class ScriptedMailInspector;
    friend class ScriptedMailApplication;
    void checkRunning() const;
    std::vector<std::weak_ptr<ScriptedMailApplication>> m_applications;
};
