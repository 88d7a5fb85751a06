#include "ReportHelpers.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ui/Twips.h"

#include <QWidget>

clsConnect ConnectActivePlug() {
    if (!gActivePlug)
        gActivePlug = std::make_shared<clsConnectPlug>();
    clsConnect cn;
    cn.Connect(*gActivePlug);
    return cn;
}

QString ReportText(const ado::Recordset& rs, const char* name) {
    return NzString(rs[name].Value());
}

int32_t ReportWhole(const ado::Recordset& rs, const char* name) {
    const Variant v = rs[name].Value();
    return v.isNumeric() ? v.toInt() : 0;
}

void PlaceTwips(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(ui::RectFromTwips(left, top, width, height));
}
