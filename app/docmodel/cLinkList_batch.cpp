// Adding many links at once: one transaction, one report.

#include "cLinkList.h"

#include "LinkListStore.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

LinkBatchReport cLinkList::AddLinks(const std::vector<NewLinkFile>& files,
                                    const std::function<bool(int)>& progress) {
    LinkBatchReport report;
    report.total = static_cast<int>(files.size());
    // An empty batch ends here with a total of 0, before the folder check can open a message box.
    if (files.empty())
        return report;
    if (IsMissingValue(FOLDER_ID)) {
        MsgBox(LangText(115), vbCritical);
        report.failure = LangText(115);
        report.failureShown = true;
        return report;
    }
    // Filled in before recordRow() copies the record, so every stored row carries it; the value
    // stays in the record afterwards.
    if (!HasValue(MACHINE))
        MACHINE = GetMachineName();

    std::vector<BatchLink> stored;
    int32_t shownLargest = 0;
    try {
        shownLargest = MaxNO();
        // Replaces the whole report. If the call throws, the assignment never happens and the
        // total set above survives.
        report = LinkListStore::AddLinks(recordRow(), files, shownLargest, !AddSameLinkToSameFolder,
                                         gDbKind == 2, progress, stored);
    } catch (const AppError& e) {
        report.failure = e.Description();
        return report;
    }
    if (lvLinks) {
        for (const BatchLink& s : stored) {
            // The record is overwritten for each link because listNewRecord() reads from it; after
            // the loop it holds the last link stored.
            LINK_ID = s.id;
            path = Variant(files[s.file].path);
            Name = Variant(files[s.file].name);
            No = Variant(s.no);
            listNewRecord();
        }
        // The numbers between the list's last and this batch's first went
        // to links another program added meanwhile.
        if (!stored.empty() && IsMissingValue(HeadPage)) {
            try {
                // With 7 as the largest number shown and 10 as the batch's first, this reads in 8
                // and 9; with 8 as the first, the range is empty.
                listRowsAddedMeanwhile(shownLargest + 1, stored.front().no);
            } catch (const AppError& e) {
                // The batch is already stored, so this error is only shown and the report stays as
                // it was.
                showError(e);
            }
        }
    }
    return report;
}
