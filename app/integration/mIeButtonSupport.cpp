#include "mIeButtonSupport.h"

#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/WindowProcedure.h"
#include "controls/msghook/Windows.h"

#include <QLoggingCategory>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcIeButton, "tallybook.browser")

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
    int32_t hWnd = 0;
    // The procedure replaced at installation; null while not in the chain.
    msghook::WindowProcedure* saved = nullptr;
    bool hooked = false;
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
    s.intake(text, false, 0);
}

} // namespace

void SetDocPathIntake(DocPathIntake intake) {
    state().intake = std::move(intake);
}

bool DecodeCopyDataText(const char* data, uint32_t size, QString* text) {
    if (size == 0 || !data) {
        text->clear();
        return true;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (utf8.hasError())
        return false;
    *text = std::move(decoded);
    return true;
}

intptr_t IeButtonWindowProc(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    auto& s = state();
    if (!s.busy && s.hooked && s.saved && uMsg == msghook::WM_COPYDATA) {
        s.busy = true;
        takeIn(reinterpret_cast<const msghook::CopyDataRecord*>(lParam));
        s.busy = false;
    }
    msghook::WindowProcedure* saved = s.saved;
    if (uMsg == msghook::WM_DESTROY && hWnd == s.hWnd) {
        // The chain goes with the window.
        s.saved = nullptr;
        s.hooked = false;
        s.hWnd = 0;
    }
    return msghook::CallWindowProc(saved, hWnd, uMsg, wParam, lParam);
}

void HookIeButtonMessages(int32_t hWnd) {
    auto& s = state();
    if (s.saved) {
        // Still in the chain (active, or left inactive below another handler).
        s.hooked = true;
        return;
    }
    if (!msghook::IsWindow(hWnd))
        return;
    s.saved = msghook::SetWindowProc(hWnd, &s.procedure);
    s.hWnd = hWnd;
    s.hooked = true;
}

void UnhookIeButtonMessages(int32_t hWnd) {
    auto& s = state();
    if (!s.saved || hWnd != s.hWnd)
        return;
    if (msghook::GetWindowProc(hWnd) == &s.procedure) {
        msghook::SetWindowProc(hWnd, s.saved);
        s.saved = nullptr;
        s.hWnd = 0;
        s.hooked = false;
        return;
    }
    // Another handler lies above: cutting this one out would cut that one's
    // saved procedure loose, so it stays and only passes messages on.
    s.hooked = false;
}

bool IsHooked() {
    return state().saved != nullptr && state().hooked;
}

bool IsInChain() {
    return state().saved != nullptr;
}

} // namespace mIeButtonSupport
