#pragma once

#include "UsersStore.h"

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

class ImageList;
class TreeCtl;

// The program's own users in T_USERS: ids, default names, adding, saving,
// renaming, deleting, the users tree and the login check. Role assignments
// follow a user by name (T_UserPermits) through renames and deletes.
//
// Passwords are kept as salted hashes; PWD carries the typed password into
// Add and Save. After LoadData it holds the stored hash, never the password,
// and a Save that finds it unchanged keeps that hash. An empty password is
// stored as Null.
class C_Users {
public:
    // Width of UserPwd: a hash string of the password library fits.
    static constexpr int16_t kPasswordColumnSize = UsersStore::kPasswordColumnSize;

    C_Users();

    Variant USER_ID;
    Variant User;
    Variant PWD;
    Variant EMAIL;
    QString Img_TreeRootFold;
    QString Img_TreeFoldOpen;
    QString Img_TreeFoldClos;
    QString msg_NoUserIdError;
    QString msg_UserNameEmpty;
    QString msg_LoginNoUsName;
    // Reason of the last failed Login, or the database's description of
    // the last Add or Save that failed on it (those two show no box).
    QString ErrMessage;

    // Creates T_USERS when it is missing; widens an older UserPwd for hashes.
    void ValidateDataTables();
    // "New User", else "New User(1)", "New User(2)" ...: the first free one,
    // also put into User; the empty text after an error.
    QString GetNewUserName();
    bool Add();
    // Writes the password and the e-mail address of USER_ID; never the name.
    bool Save();
    // Renames USER_ID to User unless another user has that name; the role
    // assignments of the old name move along.
    bool UpdateName();
    // Deletes USER_ID and the role assignments of its name.
    bool Del();
    bool LoadData(const Variant& userId);
    void DefineTree(TreeCtl* tree, const ImageList* images);
    // The root "Users" and one node per user by name; false with no users.
    bool LoadToTree(TreeCtl* tree);
    bool IsNoUsersDefined();
    // True when a user has that name and password; the current-user globals
    // then name that user. An unknown name and a wrong password fail alike,
    // in the same time whatever the stored password is; each failure is
    // logged and counts for the name in gLoginThrottle, which refuses a try
    // that comes too soon without looking at the password.
    bool Login(const QString& userName, const QString& password);
};
