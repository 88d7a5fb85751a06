#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class cLinkList;

// The form that asked for the document card, and the link list whose current
// record the card shows. Set just before a card is shown; the card takes both
// when it loads, and holds the list (owned through a shared pointer) until it
// closes.
extern QPointer<QWidget> gCardCallForm;
extern cLinkList* gCardLinkList;

// Makes the document card for one text direction.
using DocCardFactory = std::function<std::unique_ptr<QWidget>(Qt::LayoutDirection)>;

// The card subsystem registers how the card of each text direction is made;
// an empty factory withdraws it.
void RegisterDocCardForm(Qt::LayoutDirection direction, DocCardFactory factory);
// Shows the card of the direction modeless and without an owner, loading it
// first when it is not loaded; a loaded card is only shown again and keeps
// the caller and list it took when it loaded. False, and nothing shown, when
// no card is registered for the direction.
bool ShowDocCardForm(Qt::LayoutDirection direction);
// The loaded card of the direction, or none.
QWidget* LoadedDocCardForm(Qt::LayoutDirection direction);
// A card of either direction is loaded.
bool IsDocCardLoaded();
// Tells the loaded cards how many more documents wait for the card.
void ShowDocCardWaiting(int count);
// Unloads the cards and forgets the registrations and the two globals.
void ResetDocCardForms();
