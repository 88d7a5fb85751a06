// The target check of the rows and the page rows of multipage documents.

#include "cLinkList.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/NetworkPaths.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/core/AppError.h"

#include <QCoreApplication>

namespace {

const QString kUrl = QStringLiteral("URL");

// The icon the check gives a row; current is the icon the load gave it.
Variant checkedIcon(bool checkFiles, const QString& target, const TargetProbeResult& found,
                    const Variant& current) {
    const bool urlFile = IsUrlFile(Variant(target));
    const bool web = urlFile || IsWebAddress(Variant(target));
    if (checkFiles) {
        if (found.isFile)
            return urlFile ? Variant(kUrl) : current;
        if (found.isFolder)
            return Variant(QStringLiteral("FoldOpen"));
        return Variant(web ? kUrl : QStringLiteral("STOP"));
    }
    return web ? Variant(kUrl) : current;
}

} // namespace

void cLinkList::LoadLinkPages(ListItem* HeadItmX) {
    if (!HeadItmX)
        return;
    const QString headKey = HeadItmX->Key();
    const Variant headId = ListItemKeyToId(headKey);
    if (!HasValue(headId))
        return;
    lvPwCtl& list = lv();
    QPointer<lvPwCtl> guard = lvLinks;
    try {
        list.setSorted(false);
        const std::vector<LinkRecord> pages = ReadPageRows(headId);
        int32_t n = 0;
        for (const LinkRecord& row : pages) {
            ++n;
            // Adding a row pumps events, which may change the list: the head is
            // looked up afresh for every page.
            if (!guard)
                break;
            const int headIndex = guard->ListItems().Item(Variant(headKey))->Index();
            const QString key = QStringLiteral("L") + row.linkId.toString();
            guard->AddChildItem(headIndex, Variant(n), QString(), key);
            ListItem* page = guard ? guard->ListItems().Find(key) : nullptr;
            if (!page)
                break;
            fillRow(page, row.name, row.path, row.dateOpen, row.userName, row.machine);
            page->setSubItems(1, QString());
            page->setSmallIcon(Variant(QStringLiteral("Page")));
        }
    } catch (const AppError& e) {
        showError(e);
    }
}

void cLinkList::CheckMarkLinkExistance() {
    const uint64_t generation = ++m_checkGeneration;
    const std::weak_ptr<int> alive = m_alive;
    // True when this check has to end at once: the list object went away or
    // a newer check took over while events were pumped.
    const auto overtaken = [&] { return alive.expired() || generation != m_checkGeneration; };

    FinishLinkCheck = false;
    StopLinkCheck = false;
    try {
        lv().Refresh();
        // A sort the list has posted is done first, so rows keep their places
        // while they are walked.
        QCoreApplication::processEvents();
        if (overtaken())
            return;
        const QPointer<lvPwCtl> list = lvLinks;
        // Read once for all rows; a setting changed meanwhile counts from the
        // next check.
        const auto share = std::make_shared<const NetworkPaths>(NetworkPaths::Read());
        for (int i = 1; list && i <= list->ListItems().Count(); ++i) {
            ListItem* item = itemAt(i);
            const QString key = item->Key();
            const QString target = item->SubItems(2);
            const QString computer = item->SubItems(5);
            const bool checkFiles = gCheckBrokenLinks;
            TargetProbeResult found;
            if (checkFiles) {
                found = probeTarget(target, computer, share);
                if (overtaken())
                    return;
                // The row is found again: the list may have changed meanwhile.
                item = !list           ? nullptr
                       : key.isEmpty() ? (i <= list->ListItems().Count() ? itemAt(i) : nullptr)
                                       : list->ListItems().Find(key);
            }
            if (item)
                item->setSmallIcon(checkedIcon(checkFiles, target, found, item->SmallIcon()));
            if (StopLinkCheck) {
                StopLinkCheck = false;
                break;
            }
            QCoreApplication::processEvents();
            if (overtaken())
                return;
        }
    } catch (const AppError& e) {
        showError(e);
        if (overtaken())
            return;
    }
    FinishLinkCheck = true;
}
