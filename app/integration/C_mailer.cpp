#include "C_mailer.h"

#include "app/foundation/ShellLauncher.h"
#include "app/foundation/ShellRoutines.h"
#include "platform/ui/MsgBox.h"

#include <QStringList>

namespace {

void reportMailFailure(const QString& description) {
    MsgBox(QStringLiteral("Error trying communicate mailing program ") + description,
           vbExclamation | vbOKOnly);
}

} // namespace

void C_mailer::SendToDefaultMailProgram(const QString& path) {
    if (!FileExists(path)) {
        reportMailFailure(QStringLiteral("the file to attach does not exist: ") + path);
        return;
    }
    const QString name = GetFileNameFromPath(Variant(path));
    const QStringList arguments = {QStringLiteral("--subject"), QStringLiteral("Document ") + name,
                                   QStringLiteral("--body"),    QStringLiteral("Message"),
                                   QStringLiteral("--attach"),  path};
    if (!shellLauncher().startProgram(QStringLiteral("xdg-email"), arguments))
        reportMailFailure(
            QStringLiteral("xdg-email could not be started (is xdg-utils installed?)"));
}
