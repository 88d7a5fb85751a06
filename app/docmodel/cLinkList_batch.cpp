// Adding many links at once: one transaction, one report.

#include "cLinkList.h"

#include "ItemNames.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

namespace {

const QString kLinks = QStringLiteral("T_LINKS");

// Why a text does not fit its column, in the words a user can act on.
QString tooLong(const QString& what, const QString& text, const ado::Field& column) {
    const long room = column.DefinedSize();
    if (room <= 0 || text.size() <= room)
        return {};
    return QStringLiteral("the %1 is %2 characters long; at most %3 can be stored")
        .arg(what)
        .arg(text.size())
        .arg(room);
}

} // namespace

LinkBatchReport cLinkList::AddLinks(const std::vector<NewLinkFile>& files,
                                    const std::function<bool(int)>& progress) {
    LinkBatchReport report;
    report.total = static_cast<int>(files.size());
    if (files.empty())
        return report;
    if (IsMissingValue(FOLDER_ID)) {
        MsgBox(LangText(115), vbCritical);
        report.failure = LangText(115);
        report.failureShown = true;
        return report;
    }
    if (!HasValue(MACHINE))
        MACHINE = GetMachineName();

    struct Stored {
        Variant id;
        const NewLinkFile* file;
        int32_t no;
    };
    std::vector<Stored> stored;
    cDbConnect db;
    const QString* current = nullptr;
    try {
        // A connection that cannot be made reports why itself.
        if (!HasValue(db.Connect(gDbPath)) || db.CNJET.State() != ado::adStateOpen) {
            report.failure = QStringLiteral("the database cannot be reached");
            report.failureShown = true;
            return report;
        }
        ado::Recordset rs = db.OpenTABLE(kLinks, Variant(QStringLiteral("1=0")), ado::adOpenKeyset);
        if (rs.State() != ado::adStateOpen) {
            report.failure = QStringLiteral("the links table cannot be opened");
            report.failureShown = true;
            db.CloseConnection();
            return report;
        }
        ado::Transaction transaction(db.CNJET);
        // Another program adding to the folder at once waits for this batch,
        // so its duplicate test sees these links.
        if (!AddSameLinkToSameFolder)
            LockFolderForNewLinks(db.CNJET, FOLDER_ID);
        // New numbers are counted here: rows of this batch are not committed
        // and another connection would not see them.
        const bool identity = gDbKind == 2;
        int32_t nextId = 0;
        if (!identity) {
            ado::Recordset largest =
                db.OpenSQLRS(QStringLiteral("SELECT Max(LINK_ID) AS MAX_ID FROM T_LINKS;"),
                             ado::adOpenForwardOnly);
            const Variant max = largest["MAX_ID"].Value();
            nextId = HasValue(max) ? static_cast<int32_t>(max.toLongLong()) + 1 : 1;
        }
        int32_t no = MaxNO();
        for (size_t i = 0; i < files.size(); ++i) {
            if (progress && !progress(static_cast<int>(i))) {
                report.cancelled = true;
                db.CloseConnection();
                return report;
            }
            const NewLinkFile& file = files[i];
            QString why = file.problem;
            if (why.isEmpty())
                why = tooLong(QStringLiteral("path"), file.path, rs["PATH"]);
            if (why.isEmpty())
                why = tooLong(QStringLiteral("name"), file.name, rs["NAME"]);
            if (why.isEmpty())
                why = InvalidItemNameReason(file.name);
            if (why.isEmpty() && !AddSameLinkToSameFolder && HasLinkInFolder(db.CNJET, file.path))
                why = QStringLiteral("the folder has a link to it already");
            if (!why.isEmpty()) {
                report.refused << file.path + QStringLiteral(": ") + why;
                continue;
            }
            current = &file.path;
            ++no;
            rs.AddNew();
            if (!identity)
                rs["LINK_ID"] = Variant(nextId++);
            writeNewRow(rs, Variant(no), Variant(file.path), Variant(file.name));
            rs.Update();
            stored.push_back({rs["LINK_ID"].Value(), &file, no});
            current = nullptr;
        }
        if (progress && !progress(report.total)) {
            report.cancelled = true;
            db.CloseConnection();
            return report;
        }
        transaction.Commit();
    } catch (const AppError& e) {
        report.failure = e.Description();
        if (current)
            report.failedFile = *current;
        db.CloseConnection();
        return report;
    }
    db.CloseConnection();
    report.added = static_cast<int>(stored.size());
    if (lvLinks) {
        for (const Stored& s : stored) {
            LINK_ID = s.id;
            path = Variant(s.file->path);
            Name = Variant(s.file->name);
            No = Variant(s.no);
            listNewRecord();
        }
    }
    return report;
}
