#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// A recipient as the address book hands it back.
struct MapiRecip {
    int32_t Reserved = 0;
    int32_t RecipClass = 0;
    QString Name;
    QString Address;
    int32_t EIDSize = 0;
    QString EntryID;
};

// The address book's result when the user closes it without a choice.
constexpr long kMapiUserAbort = 1;

// Lets the user pick recipients; on success RecipCount and Recips hold the
// choice. The desktop offers no address book to a program (the user picks
// recipients in the mail client's compose window), so this answers as a
// cancelled address book does: kMapiUserAbort, the count and the list as
// they were.
long MapiChooseRecipients(int32_t Session, int32_t hWndParent, const QString& caption,
                          int32_t editFields, const QString& label, int32_t& RecipCount,
                          std::vector<MapiRecip>& Recips, int32_t flags, int32_t reserved);
