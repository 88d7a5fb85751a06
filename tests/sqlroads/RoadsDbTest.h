#pragma once

#include "ProgramDatabaseTest.h"

#include "app/basis/IFieldListReceiver.h"
#include "app/basis/IListDesigner.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

// A fresh, upgraded main database on each engine with a few rows to lose:
// t_victim (ids 1 to 3), t_ident (an identity key, two rows), the seeded
// professions 1 Baker and 2 Clerk, one author, one link. No form is left
// behind by a test.
class RoadsDbTest : public ProgramDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Everything a refused statement or command must leave as it was: the
    // rows of the small tables and of the metadata, the tables, the columns
    // of the links and, on the server, the sequence of t_ident's key.
    QStringList state();
    // Deletes the top-level windows a road opened.
    static void closeWindows();
};

// A field design as the field dialog hands it over: a Text editor labelled
// with the name; role 1 key, 2 name, 0 additional.
std::shared_ptr<clsFieldDesign> design(const QString& name, int type, int16_t length, int role);

// A list designer as the field dialog sees it: it takes every design.
class DesignerDouble : public QWidget, public IListDesigner {
public:
    std::vector<std::shared_ptr<clsFieldDesign>> added;
    std::shared_ptr<clsFieldDesign> key_field() override { return nullptr; }
    std::shared_ptr<clsFieldDesign> name_field() override { return nullptr; }
    bool AddField(const std::shared_ptr<clsFieldDesign>& d) override {
        added.push_back(d);
        return true;
    }
    bool UpdateField(const std::shared_ptr<clsFieldDesign>&) override { return true; }
    void setPrimaryKeyField(const QString&) override {}
    int32_t PkIncrementType() const override { return 0; }
    void setPkIncrementType(int32_t) override {}
};

class frm_BasisAddNewField;

// The field dialog of the designer in add mode, a number field's name and
// its value list's statement typed in; the caller clicks Ok and deletes it.
frm_BasisAddNewField* fieldDialogWith(DesignerDouble& designer, const QString& name,
                                      const QString& sql);

// The form a list query picker answers.
class ReceiverDouble : public QObject, public IFieldListReceiver {
public:
    QStringList answers;
    void ReceiveFieldListSql(const QString& sql, const QString&, const QString&) override {
        answers << sql;
    }
};
