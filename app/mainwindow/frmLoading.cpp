/*
 * Builds the splash window in its constructor, sizes and centres it, and puts it on top whenever
 * it is shown. Both steps end by running pending events, so that the window can paint while its
 * caller is busy loading.
 */
#include "frmLoading.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/frmAbout_E.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

frmLoading::frmLoading(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("frmLoading"));
    SessionScope::KeepAcrossSessions(this);
    setWindowTitle(QStringLiteral("Loading lists ..."));
    auto* layout = new QVBoxLayout(this);
    picture = new QLabel(this);
    picture->setPixmap(F_ACTIVEX::instance().picTallybookIcon);
    picture->setAlignment(Qt::AlignCenter);
    lblMain = new QLabel(QStringLiteral("Tallybook - ") + gVersionText, this);
    QFont big = lblMain->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblMain->setFont(big);
    lblMain->setAlignment(Qt::AlignCenter);
    lblLoading = new QLabel(QStringLiteral("Loading Lists for Document Card ..."), this);
    lblSystem = new QLabel(QStringLiteral("Document Management System"), this);
    // This list sets the order from top to bottom: lblSystem stands above lblLoading, though it is
    // made after it.
    for (QLabel* l : {picture, lblMain, lblSystem, lblLoading})
        layout->addWidget(l);
    // The window takes its size from the labels before it is centred.
    adjustSize();
    CenterOnScreen(this);
    QApplication::processEvents();
}

void frmLoading::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SetWindowTopmost(this, true);
    QApplication::processEvents();
}
