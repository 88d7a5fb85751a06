#include "LibreOfficeWord.h"

#include "platform/core/AppError.h"

#include <QFile>

namespace office {

namespace {

class NoOffice : public IWordConnector {
public:
    std::shared_ptr<IWordApplication> GetRunningApplication() override { return nullptr; }
    bool MainWindowExists() override { return false; }
    void NudgeMainWindow() override {}
    bool MacroSupportInstalled(const QString&) override { return false; }
    void CopyAddInTemplate(const QString& source, const QString& target) override {
        if (!QFile::copy(source, target))
            throw AppError(53, QStringLiteral("File not found"));
    }
};

} // namespace

std::shared_ptr<IWordConnector> DefaultWordConnector() {
    return std::make_shared<NoOffice>();
}

} // namespace office
