/*
 * Keeps up to one current document card for each text direction and shows, finds or notifies these
 * cards. A registered factory makes the card when it is first shown; later calls show the same
 * card until it unloads itself. The slots hold guarded pointers, which turn null when a card is
 * deleted elsewhere.
 */
#include "DocCardForms.h"

#include "app/foundation/FormHelpers.h"
#include "platform/core/GlobalsReset.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <array>

QPointer<QWidget> gCardCallForm;
cLinkList* gCardLinkList = nullptr;

namespace {

struct CardSlot {
    DocCardFactory factory;
    QPointer<QWidget> form; // a card closes itself when it unloads
};

// The loaded cards belong here until they unload themselves.
struct CardSlots {
    std::array<CardSlot, 2> cards;

    ~CardSlots() { unloadAll(); }
    void unloadAll() {
        for (CardSlot& s : cards) {
            // Widgets cannot outlive the application object.
            if (QCoreApplication::instance())
                delete s.form.data();
            s.form.clear();
        }
    }
    CardSlot& of(Qt::LayoutDirection direction) {
        return cards[direction == Qt::RightToLeft ? 1 : 0];
    }
};

// Created on first use, so a factory can be registered even while other globals are still being
// set up.
CardSlots& cardSlots() {
    static CardSlots instance;
    return instance;
}

} // namespace

void RegisterDocCardForm(Qt::LayoutDirection direction, DocCardFactory factory) {
    // A new factory affects the next card to be made; one that is already loaded stays.
    cardSlots().of(direction).factory = std::move(factory);
}

namespace {

// A card that is unloading still exists until the event loop deletes it; it
// must not be shown again.
QWidget* loadedCard(const CardSlot& slot) {
    return slot.form && !IsUnloaded(slot.form) ? slot.form.data() : nullptr;
}

} // namespace

bool ShowDocCardForm(Qt::LayoutDirection direction) {
    CardSlot& slot = cardSlots().of(direction);
    if (!loadedCard(slot)) {
        if (!slot.factory)
            return false;
        std::unique_ptr<QWidget> form = slot.factory(direction);
        if (!form)
            return false;
        // The slot takes over ownership. A former card that is still unloading is dropped from the
        // slot and left to the event loop to delete.
        slot.form = form.release();
    }
    slot.form->show();
    slot.form->raise();
    slot.form->activateWindow();
    return true;
}

QWidget* LoadedDocCardForm(Qt::LayoutDirection direction) {
    return loadedCard(cardSlots().of(direction));
}

bool IsDocCardLoaded() {
    return LoadedDocCardForm(Qt::LeftToRight) || LoadedDocCardForm(Qt::RightToLeft);
}

void ShowDocCardWaiting(int count) {
    // The method is looked up by name, so cards need no common base class, and one without
    // SetWaitingCount(int) is passed over. The direct connection makes the call finish before this
    // returns.
    for (const CardSlot& slot : cardSlots().cards)
        if (QWidget* card = loadedCard(slot);
            card && card->metaObject()->indexOfMethod("SetWaitingCount(int)") >= 0)
            QMetaObject::invokeMethod(card, "SetWaitingCount", Qt::DirectConnection,
                                      Q_ARG(int, count));
}

// After this, ShowDocCardForm returns false until a factory is registered again.
void ResetDocCardForms() {
    CardSlots& s = cardSlots();
    s.unloadAll();
    for (CardSlot& slot : s.cards)
        slot.factory = nullptr;
    gCardCallForm.clear();
    gCardLinkList = nullptr;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetDocCardForms);
