#pragma once

#include "BasisDbTest.h"

#include "app/basis/IBasisListsHost.h"
#include "app/basis/IFieldListReceiver.h"
#include "app/basis/IListDesigner.h"
#include "app/foundation/FormHelpers.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class frm_BasisAddNewField;
class frmGetListSelect;

// A design as the field dialog hands it over: a Text editor with that label.
std::shared_ptr<clsFieldDesign> fieldDesign(const char* name, int type, int16_t length, int role,
                                            const char* label = "");

// A designer as the field dialog sees it: it records what the dialog hands
// over and can refuse a design.
class DesignerDouble : public QWidget, public IListDesigner {
    Q_OBJECT
public:
    std::shared_ptr<clsFieldDesign> key;
    std::shared_ptr<clsFieldDesign> name;
    std::vector<std::shared_ptr<clsFieldDesign>> added;
    std::vector<std::shared_ptr<clsFieldDesign>> updated;
    bool accept = true;
    QString primaryKeyField;
    int32_t increment = 0;

    std::shared_ptr<clsFieldDesign> key_field() override { return key; }
    std::shared_ptr<clsFieldDesign> name_field() override { return name; }
    bool AddField(const std::shared_ptr<clsFieldDesign>& d) override {
        added.push_back(d);
        return accept;
    }
    bool UpdateField(const std::shared_ptr<clsFieldDesign>& d) override {
        updated.push_back(d);
        return accept;
    }
    void setPrimaryKeyField(const QString& f) override { primaryKeyField = f; }
    int32_t PkIncrementType() const override { return increment; }
    void setPkIncrementType(int32_t t) override { increment = t; }
};

// The management window as the designers call it back.
class HostDouble : public QObject, public IBasisListsHost {
    Q_OBJECT
public:
    int reloads = 0;
    QStringList captions; // table=name
    void ReloadBasisLists() override { ++reloads; }
    void UpdateLabelCaption(const QString& table, const QString& name) override {
        captions << table + QLatin1Char('=') + name;
    }
};

// The answer a picker hands back.
class ReceiverDouble : public QObject, public IFieldListReceiver {
    Q_OBJECT
public:
    QStringList answers; // sql|key|text
    void ReceiveFieldListSql(const QString& sql, const QString& k, const QString& t) override {
        answers << sql + QLatin1Char('|') + k + QLatin1Char('|') + t;
    }
};

// The basis database on each engine with the forms of the designers: no
// form or open argument is left behind by a test.
class DesignerTest : public BasisDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the action once a modal form runs its loop.
    static void later(std::function<void()> action);
    static void flushDeletes();
    // The loaded form of that name, as its class.
    template <class Form> static Form* loaded(const char* name);

    // A field dialog over the double, opened as a designer opens it.
    frm_BasisAddNewField* openFieldDialog(const QString& mode, const QString& role,
                                          const std::shared_ptr<clsFieldDesign>& design = {});
    // Sets the dialog's boxes and presses its OK button.
    void fillAndOk(frm_BasisAddNewField& dialog, const QString& name, int type,
                   const QString& length, const QString& sql = QString());
    // The tables that must stay whatever a refused statement asked for.
    QStringList intactTables();
    // The database refuses a new t_field_defs row for that field.
    void refuseFieldRow(const QString& field);
    void allowFieldRows();
    // Rows with truth values written 1 and 0 on each engine.
    QStringList plainRows(const QString& sql, const ado::Params& params = {});
    // Answers the next field dialog with the action; a dialog the action
    // leaves open fails the test and is closed.
    static void answerFieldDialog(std::function<void(frm_BasisAddNewField&)> action);

    DesignerDouble* designer = nullptr;
};

template <class Form> Form* DesignerTest::loaded(const char* name) {
    return qobject_cast<Form*>(LoadedForm(QString::fromLatin1(name)));
}
