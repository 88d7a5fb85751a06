/*
 * Takes text out of the WM_COPYDATA messages of a hooked window and hands it to a settable intake
 * function. Once HookIeButtonMessages has installed the link, IeButtonWindowProc decodes a fitting
 * record, calls the intake and passes the message on down the chain. The link, the intake and the
 * busy flag sit in one shared state. A callback registered during static initialisation gives the
 * messenger a reason when a record was not taken in.
 */
#include "mIeButtonSupport.h"

#include "controls/interproc/MessengerEndpoint.h"
#include "controls/msghook/ChainLink.h"
#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/WindowProcedure.h"

#include <QLoggingCategory>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcIeButton, "tallybook.browser", QtWarningMsg)

namespace mIeButtonSupport {

namespace {

class ButtonProcedure : public msghook::WindowProcedure {
public:
    intptr_t operator()(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) override {
        return IeButtonWindowProc(hWnd, uMsg, wParam, lParam);
    }
};

struct ModuleState {
    ButtonProcedure procedure;
    // Holds the address of procedure, which is therefore declared first: members are built in
    // order and destroyed in reverse.
    msghook::ChainLink link{&procedure};
    // Set while one message is being taken in: the intake may pump messages.
    bool busy = false;
    DocPathIntake intake;
};

ModuleState& state() {
    static ModuleState s;
    return s;
}

void takeIn(const msghook::CopyDataRecord* record) {
    auto& s = state();
    if (!record || !s.intake)
        return;
    QString text;
    if (!DecodeCopyDataText(record->lpData, record->cbData, &text)) {
        qCWarning(lcIeButton) << "did not take in a copy-data text of" << record->cbData
                              << "bytes that is not UTF-8";
        return;
    }
    // Marked before the intake runs, so the mark says that the text was decoded and handed over,
    // not that the intake finished its work.
    record->takenIn = true;
    s.intake(text, false, 0);
}

// The browser's button sends its address with the number 0, which only this
// receiver takes in: one it did not take is answered with the reason, so that
// the button does not report a success.
QString notTakenReason(const msghook::CopyDataRecord& record) {
    // An empty answer means there is nothing to explain: the record has another number or was
    // taken in.
    if (record.dwData != 0 || record.takenIn)
        return {};
    if (!state().link.Active())
        return QStringLiteral("Tallybook takes no addresses from the browser's button: \"Create "
                              "Tallybook Toolbar Button in Internet Explorer\" is off in its "
                              "options.");
    if (state().busy)
        return QStringLiteral("Tallybook is busy taking in the browser's last address; click the "
                              "button again in a moment.");
    return QStringLiteral("Tallybook did not take the address in: it is not UTF-8 text.");
}

// The constant exists for its initialiser, which registers the callback without any call from
// outside.
const bool kExplained = [] {
    interproc::MessengerEndpoint::ExplainCopyData(&notTakenReason);
    return true;
}();

} // namespace

void SetDocPathIntake(DocPathIntake intake) {
    state().intake = std::move(intake);
}

bool DecodeCopyDataText(const char* data, uint32_t size, QString* text) {
    // No bytes count as a valid, empty text.
    if (size == 0 || !data) {
        text->clear();
        return true;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(data, static_cast<qsizetype>(size)));
    // The output is assigned only after this test, so on failure the caller's text stays as it
    // was.
    if (utf8.hasError())
        return false;
    *text = std::move(decoded);
    return true;
}

intptr_t IeButtonWindowProc(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    auto& s = state();
    const auto* record = uMsg == msghook::WM_COPYDATA
                             ? reinterpret_cast<const msghook::CopyDataRecord*>(lParam)
                             : nullptr;
    // Numbers 0 and 2 are taken in here, 1 is not. A record that arrives while the intake runs
    // skips this block but is still passed on.
    if (!s.busy && s.link.Active() && record && record->dwData != kQueuedCardRequest) {
        s.busy = true;
        takeIn(record);
        s.busy = false;
    }
    return s.link.PassOn(hWnd, uMsg, wParam, lParam);
}

void HookIeButtonMessages(int32_t hWnd) {
    state().link.Install(hWnd);
}

void UnhookIeButtonMessages(int32_t hWnd) {
    state().link.Remove(hWnd);
}

bool IsHooked() {
    return state().link.Active();
}

bool IsInChain() {
    return state().link.InChain();
}

} // namespace mIeButtonSupport
