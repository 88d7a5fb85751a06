#include "ThunderbirdMail.h"

#include "app/foundation/SystemHelpers.h"
#include "platform/office/MimeMailItem.h"
#include "platform/office/ThunderbirdConnector.h"
#include "platform/office/ThunderbirdMailApplication.h"

#include <QCoreApplication>

namespace {

// Hands out the one connector while keeping the interface's ownership simple.
class SharedConnector : public office::IMailConnector {
public:
    std::shared_ptr<office::IMailApplication> CreateApplication() override {
        // Lives as long as the application object, whose events it serves.
        static auto* connector = [] {
            auto* made = new office::ThunderbirdConnector(
                [](const QByteArray& raw) -> std::shared_ptr<office::IMailItem> {
                    return office::MimeMailItem::Open(raw);
                });
            made->setParent(QCoreApplication::instance());
            return made;
        }();
        return connector->CreateApplication();
    }
};

} // namespace

std::shared_ptr<office::IMailConnector> ThunderbirdMailConnector() {
    return std::make_shared<SharedConnector>();
}

void InstallThunderbirdVersionSource() {
    if (office::ThunderbirdInstalled())
        SetOutlookVersionSource([] { return office::kThunderbirdObjectModelVersion; });
}
