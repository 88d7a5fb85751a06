// Following renamed files and folders, and the rename log.

#include "cLinkList.h"

#include "LinkListStore.h"

#include "app/foundation/ShellRoutines.h"
#include "app/foundation/ValueConversions.h"

// Passes folder moves, item renames and rename log entries on to LinkListStore; a missing or empty
// path ends the call before the store is reached.
void cLinkList::UpdateOnChangePath(Variant& Path_FR, Variant& Path_TO) {
    if (IsMissingValue(Path_FR) || IsMissingValue(Path_TO))
        return;
    // Both parameters are references, so the caller's own variables keep the final separator
    // afterwards.
    Path_FR = Variant(AddBackslash(Path_FR));
    Path_TO = Variant(AddBackslash(Path_TO));
    LinkListStore::MoveLinkPaths(Path_FR.toString(), Path_TO.toString());
}

// Takes the paths as given, with no separator added; false can mean a missing argument as well as
// the store's own answer.
bool cLinkList::UpdateOnChangeItem(const Variant& ITEM_FR, const Variant& ITEM_TO) {
    if (IsMissingValue(ITEM_FR) || IsMissingValue(ITEM_TO))
        return false;
    return LinkListStore::RenameLinkPath(ITEM_FR.toString(), ITEM_TO);
}

// Changes the caller's strings too, but leaves both untouched when either is empty.
void cLinkList::WriteRenamingEvent(QString& PathBef, QString& PathAft) {
    if (PathBef.isEmpty() || PathAft.isEmpty())
        return;
    // Logged with a final separator, files as well as folders.
    PathBef = AddBackslash(Variant(PathBef));
    PathAft = AddBackslash(Variant(PathAft));
    LinkListStore::LogRename(PathBef, PathAft);
}

QStringList cLinkList::FollowedLinkPaths() {
    return LinkListStore::FollowedLinkPaths();
}
