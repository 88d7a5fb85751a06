#include "DesignerFixture.h"

#include "app/basis/frm_BasisAddNewField.h"
#include "app/controls/ComboCtl.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/Module1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

void DesignerTest::SetUp() {
    BasisDbTest::SetUp();
    ResetOpenArgs();
    exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (1, 1, 'one', "
                        "'/tmp/one')"));
    designer = new DesignerDouble;
}

void DesignerTest::TearDown() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (!w->parent() && w->objectName() != QLatin1String("F_ACTIVEX"))
            w->deleteLater();
    flushDeletes();
    designer = nullptr;
    ResetOpenArgs();
    F_ACTIVEX::Unload();
    BasisDbTest::TearDown();
}

void DesignerTest::later(std::function<void()> action) {
    QTimer::singleShot(0, qApp, std::move(action));
}

void DesignerTest::flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

frm_BasisAddNewField* DesignerTest::openFieldDialog(const QString& mode, const QString& role,
                                                    const std::shared_ptr<clsFieldDesign>& design) {
    const auto post = [](const char* arg, const Variant& value) {
        QueueOpenArg(std::make_shared<clsOpenArgItem>(clsOpenArgItem{
            QStringLiteral("frm_BasisAddNewField"), QString::fromLatin1(arg), value, false}));
    };
    post("BaseListForm", Variant(static_cast<QObject*>(designer)));
    if (!role.isEmpty())
        post("FieldRole", Variant(role));
    if (design)
        post("FldX", Variant(new FieldDesignRef(design, designer)));
    if (!mode.isEmpty())
        post("DataFormMode", Variant(mode));
    return new frm_BasisAddNewField(designer);
}

void DesignerTest::fillAndOk(frm_BasisAddNewField& dialog, const QString& name, int type,
                             const QString& length, const QString& sql) {
    dialog.txt_field_name->setText(name);
    dialog.cb_field_type->setId(Variant(int32_t(type)));
    dialog.txt_field_len->setText(length);
    dialog.txt_list_sql->setPlainText(sql);
    dialog.cmdOk->click();
}

QStringList DesignerTest::intactTables() {
    return rows(QStringLiteral("SELECT COUNT(*) FROM t_profession")) +
           rows(QStringLiteral("SELECT COUNT(*) FROM T_LINKS")) +
           db().tables().filter(QStringLiteral("t_x"), Qt::CaseInsensitive);
}
